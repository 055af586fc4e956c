#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace jvx {

// The road groups that driving directions tell apart.
enum class RoadClass : uint32_t {
  kRamp = 0,
  kFerry = 1,
  kHighway = 2,
  kOther = 3,  // what no filter selects
  kRoundabout = 4,
  kMajorRoad = 6,
};

class CRoadGroupFilterGetI {
 public:
  virtual ~CRoadGroupFilterGetI() = default;

  // The text of the condition that selects the roads of a class, if there is one.
  virtual std::optional<std::u16string_view> GetFilter(RoadClass road_class) const = 0;
};

}  // namespace jvx
