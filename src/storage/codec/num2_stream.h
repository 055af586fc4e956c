// Num2Stream coding: plain variable-length integers, each a distance from a base or from the value
// before. Only generation 1 has it.

#pragma once

#include <cstdint>
#include <optional>

#include "storage/codec/value_dispatcher.h"

namespace jvx {

struct SNum2StreamCompRule {
  std::optional<uint32_t> base;  // without one, each value is relative to the last

  void Read(CCompStream& stream) { base = ReadOptionalNumber(stream); }
  void Write(CCompStream& stream) const { WriteOptionalNumber(stream, base); }
};

class CNum2StreamDecompressor {
 public:
  using Value = uint32_t;

  void Init(CCompStream& stream, RuleGeneration) {
    rule_.Read(stream);
    width_ = ReadRuleNumber(stream);
    ThrowArchiveBadIndexIfFalse(width_ <= 32);
    last_ = 0;
  }
  [[gnu::always_inline]] uint32_t Next(BitReader& bits) {
    last_ = rule_.base.value_or(last_) + bits.ReadVarLength(width_);
    return last_;
  }
  void Skip(BitReader& bits) { Next(bits); }

 private:
  SNum2StreamCompRule rule_;
  uint32_t width_ = 0;
  uint32_t last_ = 0;
};

using CNum2StreamDecompDispatcher = Dispatcher1<CNum2StreamDecompressor>;

}  // namespace jvx
