// The interface through which coded values are read.

#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <span>
#include <type_traits>
#include <vector>

#include "base/exception.h"
#include "storage/codec/limits.h"
#include "storage/stream/comp_stream.h"

namespace jvx {

// The slot that one value is decoded into. A value that does not fit raises CArchiveException
// before anything is written.
struct SDecodedValue {
  std::span<uint8_t> data;  // the caller's storage
  uint32_t bits = 0;
  bool is_null = false;  // the value is its rule's null marker; codings without one leave this

  std::span<const uint8_t> bytes() const { return data.first(bits / 8); }

  void Assign(std::span<const uint8_t> value) {
    ThrowArchiveBadIndexIfFalse(value.size() <= data.size());
    if (!value.empty()) std::memcpy(data.data(), value.data(), value.size());
    bits = static_cast<uint32_t>(8 * value.size());
  }
};

// How the records of a group are laid out once decoded.
struct GroupLayout {
  uint32_t record_count = 0;
  uint32_t record_length = 0;  // in a variable group, the largest
  bool variable = false;
};

// The decoded records of one group of one block.
struct DecodedGroup {
  std::vector<uint8_t> data;
  std::vector<uint32_t> offsets;  // variable groups only: where each record starts, then the end
  uint32_t record_length = 0;

  // In a fixed group a short value is followed by zeros. `index` is not checked.
  std::span<const uint8_t> Record(uint32_t index) const {
    if (offsets.empty()) return {data.data() + size_t{index} * record_length, record_length};
    return {data.data() + offsets[index], offsets[index + 1] - offsets[index]};
  }
};

// Decodes the values of one coding: SetStream, Init at the start of the coded data, one decode or
// Skip for each record in order, Done. It may then be used again, also after a failure, and keeps
// its memory for that: hold one for each group rather than make one for each block.
//
// Bad data raises the engine's exceptions. The stream is borrowed, and others may read from it
// between two values. For one thread at a time.
class CDecompDispatcher {
 public:
  CDecompDispatcher(const CDecompDispatcher&) = delete;
  CDecompDispatcher& operator=(const CDecompDispatcher&) = delete;
  virtual ~CDecompDispatcher() = default;

  void SetStream(CCompStream& stream) { stream_ = &stream; }
  // Reads the rule and the decode tables.
  virtual void Init() = 0;
  virtual void Decode(SDecodedValue& value) = 0;
  virtual void Skip() = 0;
  // The same for the next `count` records.
  virtual void SkipRecords(uint32_t count) {
    for (; count > 0; --count) Skip();
  }
  virtual bool Done() = 0;

  // The next value as a number, or a struct or array of numbers. A shorter value is zero-extended.
  template <typename T>
  T DecodeAs() {
    T value{};
    SDecodedValue slot{BytesOf(std::span(&value, 1))};
    Decode(slot);
    return value;
  }
  // The same for many values, and much faster than one at a time.
  template <typename T>
  void DecodeArray(std::span<T> values) {
    std::fill(values.begin(), values.end(), T{});
    DecodeFixed(BytesOf(values).data(), values.size(), sizeof(T));
  }
  // The next `record_count` values, between Init and Done. Throws CArchiveException for a value
  // longer than the record length, and for a group beyond kMaxDecodedBytes.
  DecodedGroup DecodeGroup(const GroupLayout& layout);
  // The same into `group`, whose room serves again where it does not exceed what the group takes
  // (FitTo): the records at the record length, or in a variable group the bytes of its values.
  // After a throw `group` holds nothing of use.
  void DecodeGroup(const GroupLayout& layout, DecodedGroup& group);

 protected:
  CDecompDispatcher() = default;

  CCompStream& stream() const {
    assert(stream_);
    return *stream_;
  }

  // Decodes `count` values into zeroed slots of `length` bytes.
  virtual void DecodeFixed(uint8_t* slots, size_t count, size_t length);
  // Appends a value of at most `max_length` bytes for each of `ends`, which gets the size so far.
  virtual void DecodeVariable(DecodedArray<uint8_t>& bytes, std::span<uint32_t> ends,
                              size_t max_length);

 private:
  template <typename T>
  static std::span<uint8_t> BytesOf(std::span<T> values) {
    static_assert(std::is_trivially_copyable_v<T>);
    return {reinterpret_cast<uint8_t*>(values.data()), values.size_bytes()};
  }

  CCompStream* stream_ = nullptr;
  DecodedArray<uint8_t> variable_bytes_;
};

// Names a class together with the arguments of its constructor.
template <typename Base, auto... kArguments>
class Configured final : public Base {
 public:
  Configured() : Base(kArguments...) {}
};

}  // namespace jvx
