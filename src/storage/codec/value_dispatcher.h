#pragma once

#include <cstdint>
#include <span>
#include <type_traits>

#include "storage/codec/dispatcher.h"
#include "storage/codec/rule_fields.h"

namespace jvx {

// A decoded text. It belongs to its decompressor and lasts until that decodes another.
using ByteString = std::span<const uint8_t>;

// The dispatcher of a decompressor. Decompressors nest in each other without virtual calls, so that
// a whole group is decoded in one inlined loop. A decompressor has
//
//   using Value = ...;                        // a number, an array of numbers, or ByteString
//   void Init(CCompStream&, RuleGeneration);  // reads rule and tables, and forgets earlier values
//   Value Next(BitReader&);
//   void Skip(BitReader&);
//   void SkipValues(BitReader&, uint64_t count);  // if it has one: as many Skips, but faster
//   void DecodeInto(BitReader&, uint8_t* slots, size_t count, size_t stride);  // the same for Next
//   bool IsNull(Value) const;                 // only if its rule can have a null marker
//
// Decoding outside Init and Done, or after a failed Init, throws ErrorCode::kCheckFailed.
template <typename Decompressor>
class ValueDispatcher : public CDecompDispatcher {
 public:
  using Value = typename Decompressor::Value;

  explicit ValueDispatcher(RuleGeneration generation) : generation_(generation) {}

  void Init() final {
    ready_ = false;
    decompressor_.Init(stream(), generation_);
    ready_ = true;
  }
  void Decode(SDecodedValue& target) final {
    const Value value = Next();
    target.Assign(BytesOf(value));
    if constexpr (requires { decompressor_.IsNull(value); }) {
      target.is_null = decompressor_.IsNull(value);
    }
  }
  void Skip() final { decompressor_.Skip(bits()); }
  void SkipRecords(uint32_t count) final {
    if (count == 0) return;
    LocalBitReader local(bits());
    if constexpr (requires { decompressor_.SkipValues(local, count); }) {
      decompressor_.SkipValues(local, count);
    } else {
      for (; count > 0; --count) decompressor_.Skip(local);
    }
  }
  bool Done() final {
    ready_ = false;
    return true;
  }

  // Decode, for a caller that knows the coding.
  Value Next() { return decompressor_.Next(bits()); }

 private:
  static ByteString BytesOf(const Value& value) {
    if constexpr (std::is_same_v<Value, ByteString>) {
      return value;
    } else {
      return {reinterpret_cast<const uint8_t*>(&value), sizeof value};
    }
  }

  BitReader& bits() const {
    ThrowIMExceptionIfFalse(ready_);
    return stream().bits();
  }

  void DecodeFixed(uint8_t* slots, size_t count, size_t length) final {
    LocalBitReader local(bits());
    if constexpr (requires { decompressor_.DecodeInto(local, slots, count, length); }) {
      if (length >= sizeof(Value)) return decompressor_.DecodeInto(local, slots, count, length);
    }
    for (; count > 0; --count, slots += length) {
      SDecodedValue{{slots, length}}.Assign(BytesOf(decompressor_.Next(local)));
    }
  }

  void DecodeVariable(DecodedArray<uint8_t>& bytes, std::span<uint32_t> ends,
                      size_t max_length) final {
    LocalBitReader local(bits());
    for (uint32_t& end : ends) {
      const Value value = decompressor_.Next(local);
      const size_t length = std::min(BytesOf(value).size(), max_length);
      SDecodedValue{{bytes.Extend(length), length}}.Assign(BytesOf(value));
      end = static_cast<uint32_t>(bytes.size());
    }
  }

  RuleGeneration generation_;
  bool ready_ = false;
  Decompressor decompressor_;
};

template <typename Decompressor>
using Dispatcher1 = Configured<ValueDispatcher<Decompressor>, RuleGeneration::k1>;
template <typename Decompressor>
using Dispatcher2 = Configured<ValueDispatcher<Decompressor>, RuleGeneration::k2>;

}  // namespace jvx
