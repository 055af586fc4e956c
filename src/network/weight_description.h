#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace jvx {

// What a weight is for. A file may hold any other number too.
enum class WeightUsage : uint32_t {
  kCost = 0,
  kHierarchy = 1,
  kRestriction = 2,
  kDescriptor = 3,
  kUnspecified = 99,
};

// A bit of the usage: the weight is the "FT_" or the "TF_" half of one that differs by direction.
inline constexpr uint32_t kDirectionalUsageBit = 128;

constexpr bool IsDirectional(WeightUsage usage) {
  return (static_cast<uint32_t>(usage) & kDirectionalUsageBit) != 0;
}
constexpr WeightUsage WithDirectional(WeightUsage usage, bool directional) {
  const uint32_t plain = static_cast<uint32_t>(usage) & ~kDirectionalUsageBit;
  return static_cast<WeightUsage>(directional ? plain | kDirectionalUsageBit : plain);
}

// What a source of weights says about one of them.
struct WeightDescription {
  std::u16string name = {};
  WeightUsage usage = WeightUsage::kUnspecified;
  bool flag = false;      // it is used by default
  double resolution = 1;  // the step between its values
  std::optional<double> extra_value = {};
};

}  // namespace jvx
