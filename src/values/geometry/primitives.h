// Points and rectangles, as stored (32-bit integers) and in real units (doubles).

#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <span>

#include "base/checked.h"

namespace jvx {

struct Point32 {
  int32_t x = 0;
  int32_t y = 0;

  bool operator==(const Point32&) const = default;
};

// The ends lie one past the largest coordinates, but for one held at the largest coordinate of
// all (WithEndsPast).
struct Extent32 {
  int32_t x_min = 0;
  int32_t y_min = 0;
  int32_t x_end = 0;
  int32_t y_end = 0;

  bool operator==(const Extent32&) const = default;
};

// How an end past the largest coordinate is made and read, by every reader and index.
//
// The extent whose ends lie one past those of `extent`, so from an extent that ends at its largest
// coordinates the one that ends past them. Past the largest coordinate of all there is no end in
// 32 bits, so that end is held at the coordinate itself, which EndReaches counts as reached.
constexpr Extent32 WithEndsPast(const Extent32& extent) {
  constexpr int32_t kLargest = std::numeric_limits<int32_t>::max();
  const auto past = [](int32_t end) { return end == kLargest ? end : end + 1; };
  return {extent.x_min, extent.y_min, past(extent.x_end), past(extent.y_end)};
}

// Says that a file keeps an extent with its ends one past the largest coordinates in 32 bits that
// wrap, so that past the largest coordinate of all an end reads as the smallest.
struct WrappedEnds {};

// The extent that such a file means.
constexpr Extent32 WithEndsPast(const Extent32& stored, WrappedEnds /*form*/) {
  const auto largest = [](int32_t end) {
    return static_cast<int32_t>(static_cast<uint32_t>(end) - 1);
  };
  return WithEndsPast({stored.x_min, stored.y_min, largest(stored.x_end), largest(stored.y_end)});
}

// The largest coordinate that an extent ending at `end` reaches: the one before it, or the end
// itself where it is held at the largest coordinate of all. Before the smallest end it lies outside
// 32 bits, as for an extent that holds nothing.
constexpr int64_t LargestReached(int32_t end) {
  return end == std::numeric_limits<int32_t>::max() ? end : int64_t{end} - 1;
}

// Whether an extent that ends at `end` reaches `coordinate`: the end lies past it, or is held at
// the largest coordinate of all, which the extent then reaches.
constexpr bool EndReaches(int32_t end, int32_t coordinate) {
  return end > coordinate || end == std::numeric_limits<int32_t>::max();
}

struct PointF64 {
  double x = 0;
  double y = 0;

  bool operator==(const PointF64&) const = default;
};

// Includes its boundary; y grows upwards. A new rectangle is the empty one.
struct RectF64 {
  double left = 1;
  double top = 0;
  double right = 0;
  double bottom = 1;

  bool IsEmpty() const { return left > right || bottom > top; }
  bool Contains(PointF64 point) const {
    return left <= point.x && point.x <= right && bottom <= point.y && point.y <= top;
  }
  // Every rectangle contains an empty one.
  bool Contains(const RectF64& other) const {
    return other.IsEmpty() || (other.left >= left && other.right <= right && other.top <= top &&
                               other.bottom >= bottom);
  }
  // Touching counts.
  bool Intersects(const RectF64& other) const {
    return std::max(left, other.left) <= std::min(right, other.right) &&
           std::max(bottom, other.bottom) <= std::min(top, other.top);
  }

  bool operator==(const RectF64&) const = default;
};

// How stored coordinates become real units.
struct CoordinateScale {
  double scale = 1;
  PointF64 origin = {};

  PointF64 ToReal(double x, double y) const { return {x * scale + origin.x, y * scale + origin.y}; }

  // The stored cells to search for the points that lie in `rect`. Each bound goes down to a whole
  // cell, toward minus infinity: the real coordinate of a stored point divides back to a hair on
  // either side of its cell, and a bound on it must keep that cell, below the origin too. The ends
  // lie one cell past the last cells, and a search counts a point on them as inside, since a point
  // on the larger bound can divide back to a hair below its cell. Saturates at the 32-bit range.
  // Empty for an empty rectangle, one with a NaN, and a scale that is 0 or not finite.
  std::optional<Extent32> CellsToSearch(const RectF64& rect) const {
    if (!(rect.left <= rect.right && rect.bottom <= rect.top) || scale == 0 ||
        !std::isfinite(scale)) {
      return std::nullopt;
    }
    const auto cell = [&](double real, double from) {
      return SaturateToInteger<int32_t>(std::floor((real - from) / scale));
    };
    // A negative scale turns the rectangle over.
    const auto [x_min, x_max] =
        std::minmax({cell(rect.left, origin.x), cell(rect.right, origin.x)});
    const auto [y_min, y_max] =
        std::minmax({cell(rect.bottom, origin.y), cell(rect.top, origin.y)});
    return WithEndsPast({x_min, y_min, x_max, y_max});
  }
};

inline void ExtendRectByPoints(RectF64& rect, std::span<const PointF64> points) {
  if (points.empty()) return;
  if (rect.IsEmpty()) rect = {points[0].x, points[0].y, points[0].x, points[0].y};
  for (const PointF64& point : points) {
    rect = {std::min(rect.left, point.x), std::max(rect.top, point.y),
            std::max(rect.right, point.x), std::min(rect.bottom, point.y)};
  }
}

inline RectF64 ExtentOf(std::span<const PointF64> points) {
  RectF64 extent;
  ExtendRectByPoints(extent, points);
  return extent;
}

}  // namespace jvx
