/*
 * Turns the coded numbers of one attribute into 32-bit values. Start finds the entry for a
 * RuleKind in a table, and the decoder made there reads its rule at once, so the stream must
 * already stand at it. Decode then takes one code from the stream for each entry of `values`, and
 * can be called again to go on with the next ones.
 */
#include "network/files/weights/attribute_decoder.h"

#include <optional>
#include <type_traits>

#include "network/files/coded_values.h"
#include "storage/codec/number_pair.h"
#include "storage/codec/shape_dispatcher.h"

namespace jvx {
namespace {

template <typename Decompressor>
class NumberDecoder final : public AttributeDecoder {
 public:
  explicit NumberDecoder(CCompStream& stream) : stream_(stream) {
    StartDecoding(stream, decompressor_);
  }

  void Decode(std::span<uint32_t> values, uint32_t* partners) override {
    LocalBitReader bits(stream_.bits());
    for (uint32_t& value : values) {
      const auto next = decompressor_.Next(bits);
      // Settled at compile time for each Decompressor, so only the pair coding touches `partners`.
      // It writes there once per entry of `values`; the other codings may be given null.
      if constexpr (std::is_same_v<Decompressor, NumberPairDecompressor>) {
        value = next[0];
        *partners++ = next[1];
      } else if constexpr (std::is_same_v<typename Decompressor::Value, ByteString>) {
        value = NumberOf(next);
      } else {
        value = next;
      }
    }
  }

 private:
  CCompStream& stream_;
  Decompressor decompressor_;
};

class PointDecoder final : public AttributeDecoder {
 public:
  explicit PointDecoder(CCompStream& stream) {
    points_.SetStream(stream);
    points_.Init();
  }

  void Decode(std::span<uint32_t> values, uint32_t* partners) override {
    for (uint32_t& value : values) {
      const std::optional<Point32> point = points_.DecodePoint();
      ThrowNotSupportedIfFalse(point.has_value());
      // The bits are kept as they are. A block marks kPoint columns as unsigned, so a stored
      // 0xFFFFFFFF scales as 4294967295 and not as -1.
      value = static_cast<uint32_t>(point->x);
      *partners++ = static_cast<uint32_t>(point->y);
    }
  }

 private:
  CShpPointDecompDispatcher points_;
};

template <typename Decoder>
std::unique_ptr<AttributeDecoder> Make(CCompStream& stream) {
  return std::make_unique<Decoder>(stream);
}

struct Coding {
  RuleKind kind;
  std::unique_ptr<AttributeDecoder> (*start)(CCompStream&);
};

// Supports and Start both search this table, so a kind is accepted exactly when a decoder can be
// made for it.
constexpr Coding kCodings[] = {
    {RuleKind::kNumLen, Make<NumberDecoder<CNumLenDecompressor>>},
    {RuleKind::kWord, Make<NumberDecoder<CWordDecompressor>>},
    {RuleKind::kRleNumLen, Make<NumberDecoder<NumberRuns>>},
    {RuleKind::kRleWord, Make<NumberDecoder<WordRuns>>},
    {RuleKind::kNumberPair, Make<NumberDecoder<NumberPairDecompressor>>},
    {RuleKind::kPoint, Make<PointDecoder>},
};

const Coding* FindCoding(RuleKind kind) {
  for (const Coding& coding : kCodings) {
    if (coding.kind == kind) return &coding;
  }
  return nullptr;
}

}  // namespace

bool AttributeDecoder::Supports(RuleKind kind) { return FindCoding(kind) != nullptr; }

std::unique_ptr<AttributeDecoder> AttributeDecoder::Start(RuleKind kind, CCompStream& stream) {
  const Coding* coding = FindCoding(kind);
  if (!coding) ThrowNotSupportedException();
  return coding->start(stream);
}

}  // namespace jvx
