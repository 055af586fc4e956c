#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace jvx {

// What a weight is for. A file may hold any other number too.
enum class WeightUsage : uint32_t {
  kCost = 0,
  kDescriptor = 1,
  kRestriction = 2,
  kHierarchy = 3,
  kUnspecified = 99,
};

// What a source of weights says about one of them.
struct WeightDescription {
  std::u16string name = {};
  WeightUsage usage = WeightUsage::kUnspecified;
  bool flag = false;      // it is used by default
  double resolution = 1;  // the step between its values
  std::optional<double> extra_value = {};
};

}  // namespace jvx
