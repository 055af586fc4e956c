#pragma once

#include <cstdint>
#include <optional>

namespace jvx {

// Usage types that the engine itself gives or looks at. The others are only passed on.
constexpr uint32_t kRestrictionUsage = 2;
constexpr uint32_t kUnspecifiedUsage = 99;
// A bit of the usage type: the weight is the "FT_" or the "TF_" half of a pair.
constexpr uint32_t kDirectionalUsage = 128;

// What a source of weights tells about one of them.
struct WeightProperties {
  uint32_t usage_type = kUnspecifiedUsage;
  bool flag = false;      // the host uses the weight by default
  double resolution = 0;  // the step between its values
  std::optional<double> extra_value = {};

  bool operator==(const WeightProperties&) const = default;
};

}  // namespace jvx
