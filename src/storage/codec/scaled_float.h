// Float coding: decimal numbers as scaled integers, each a NumLen-coded distance from a base or
// from the value before.

#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "base/checked.h"
#include "storage/codec/num_len.h"

namespace jvx {

struct SFloatCompRule {
  int32_t decimals = 0;  // may be negative
  std::optional<double> null_marker;
  std::optional<double> base = 0;  // without one, each value is relative to the last

  void Read(CCompStream& stream);
  void Write(CCompStream& stream) const;
};

// A base that does not scale to a 32-bit integer throws CArchiveException.
class FloatDecompressor {
 public:
  using Value = double;

  void Init(CCompStream& stream, RuleGeneration generation);

  [[gnu::always_inline]] double Next(BitReader& bits) {
    const uint32_t distance = distances_.Next(bits);
    if (!origin_scaled_) [[unlikely]] {
      origin_units_ = ToUnits(origin_);
      origin_scaled_ = units_exact_;
    }
    const auto units = static_cast<int32_t>(distance + origin_units_);
    // Dividing by the power of ten would round differently, and null markers are compared exactly.
    const double value = units * unit_;
    if (!rule_.base) {
      origin_ = value;
      origin_units_ = static_cast<uint32_t>(units);
    }
    return value;
  }
  void Skip(BitReader& bits);
  void SkipValues(BitReader& bits, uint64_t count);
  // Decodes `count` values into slots `stride` bytes apart, each at least a double long.
  void DecodeInto(BitReader& bits, uint8_t* slots, size_t count, size_t stride);
  bool IsNull(double value) const { return rule_.null_marker == value; }

 private:
  uint32_t ToUnits(double value) const {
    const double units = units_in_one_ * value;
    const std::optional<int32_t> rounded =
        TruncateToInteger<int32_t>(units + std::copysign(0.5, units));
    if (!rounded) ThrowArchiveException();
    return static_cast<uint32_t>(*rounded);
  }

  SFloatCompRule rule_;
  double unit_ = 1;
  double units_in_one_ = 1;
  double origin_ = 0;  // what the next value is measured from
  // origin_ in units. Where the powers of ten are exact enough, a value scales back to the units it
  // was made from, so that a chain of values stays in integers; elsewhere it is scaled each time.
  uint32_t origin_units_ = 0;
  bool origin_scaled_ = false;
  bool units_exact_ = false;
  CNumLenDecompressor distances_;
};

using CFloatDecompDispatcher = Dispatcher1<FloatDecompressor>;
using CFloatDecompDispatcher2 = Dispatcher2<FloatDecompressor>;

}  // namespace jvx
