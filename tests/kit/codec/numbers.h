#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "kit/codec/num_len.h"

namespace kit {

struct FloatRule {
  std::optional<int> decimals = {};  // may be negative; by default the field's, or else 0
  std::optional<double> null_marker = {};
  bool delta = false;  // relative to the previous value instead of `base`
  double base = 0;
};

// Values are rounded to the rule's decimals, and must then fit 32 bits.
std::unique_ptr<Encoder> MakeFloatEncoder(Format format, const std::vector<double>& values,
                                          const FloatRule& rule,
                                          const std::optional<NumLenRule>& numbers = kBestRule);

// The very double that comes back for a value that was coded with so many decimals.
double AsDecoded(double value, int decimals);

struct Num2StreamRule {
  bool delta = false;  // relative to the previous value instead of `base`
  uint32_t base = 0;
  int group_bits = 5;
};

// Plain varints; format 1 only.
std::unique_ptr<Encoder> MakeNum2StreamEncoder(const Numbers& values,
                                               const Num2StreamRule& rule = {});

// From and to on one side of a street, then from and to on the other.
using StreetRange = std::array<int64_t, 4>;

struct StreetRangeRule {
  std::optional<int64_t> empty = {};  // both ends of a missing range; 0 when none is stored
  bool runs = true;                   // records without ranges are counted in runs
  std::optional<NumLenRule> lengths = kBestRule;
};

std::unique_ptr<Encoder> MakeStreetRangeEncoder(
    Format format, const std::vector<StreetRange>& values, const StreetRangeRule& rule = {},
    const std::optional<NumLenRule>& numbers = kBestRule);

}  // namespace kit
