#pragma once

#include <algorithm>
#include <cstdint>
#include <optional>
#include <span>

#include "storage/codec/shape_dispatcher.h"
#include "values/geometry/primitives.h"

namespace jvx {

// The parts of one shape, as a view into arrays that may hold many.
struct ShapeParts {
  const Point32* points = nullptr;
  const uint32_t* starts = nullptr;  // into `points`: the first of each part, then the end
  uint32_t count = 0;

  static ShapeParts Of(const ShapeArrays& shapes, uint32_t first_part, uint32_t count) {
    return {shapes.points.items().data(), shapes.part_starts.items().data() + first_part, count};
  }

  std::optional<uint32_t> GetPartPointCount(uint32_t part) const {
    if (part >= count) return std::nullopt;
    return starts[part + 1] - starts[part];
  }
  std::span<const Point32> Points(uint32_t part) const {
    if (part >= count) return {};
    return {points + starts[part], starts[part + 1] - starts[part]};
  }
  bool GetPointsAt(uint32_t part, uint32_t start, std::span<Point32> out) const {
    if (out.empty() || start + out.size() > GetPartPointCount(part).value_or(0)) return false;
    std::copy_n(points + starts[part] + start, out.size(), out.begin());
    return true;
  }
};

// Rounds towards zero.
inline Point32 CentreOf(const Extent32& extent) {
  return {static_cast<int32_t>((int64_t{extent.x_min} + extent.x_end) / 2),
          static_cast<int32_t>((int64_t{extent.y_min} + extent.y_end) / 2)};
}

}  // namespace jvx
