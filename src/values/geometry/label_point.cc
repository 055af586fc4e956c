/*
 * Chooses label positions from a shape's extent, its middle vertex or a grid scan of its interior.
 * For a polygon, ScanGrid cuts the rings with horizontal lines, then runs again with x and y
 * swapped to get vertical ones. Each crossing of a row and a column that lies inside both spans is
 * a candidate, and the one with the most room wins.
 */
#include "values/geometry/label_point.h"

#include <algorithm>
#include <array>
#include <utility>
#include <vector>

#include "values/geometry/ring_scanner.h"

namespace jvx {
namespace {

constexpr int kGridLines = 50;
// A closed triangle repeats its first vertex and so has 4 points; anything smaller encloses no
// area.
constexpr size_t kSmallestRing = 4;

using Ring = std::vector<PointF64>;
using Crossing = RingScanner::Crossing;

// A stretch of a grid line that lies inside the polygon.
struct Span {
  double level;
  double from;
  double to;

  // Not above 0 unless `position` lies strictly inside.
  double Clearance(double position) const { return std::min(position - from, to - position); }
};

std::optional<std::vector<Ring>> ReadRings(const CShapeF64I& shape) {
  std::vector<Ring> rings;
  uint32_t start = 0;
  for (uint32_t part = 0; part < shape.GetPartCount(); ++part) {
    const std::optional<uint32_t> count = shape.GetPartPointCount(part);
    if (!count) return std::nullopt;
    if (*count >= kSmallestRing && !shape.ReadExactly(start, rings.emplace_back(*count))) {
      return std::nullopt;
    }
    // Skipped rings advance the start as well, or the later rings would be read from the wrong
    // points.
    start += *count;
  }
  return rings;
}

std::vector<Crossing> SortedCrossings(const std::vector<Ring>& rings, double y) {
  std::vector<Crossing> crossings;
  for (const Ring& ring : rings) {
    RingScanner scanner(y);
    // Only neighbouring points form edges. The last point is not joined to the first, which is why
    // rings must arrive closed.
    for (size_t i = 1; i < ring.size(); ++i) {
      const auto crossing = scanner.NextEdge(ring[i - 1], ring[i], i + 1 == ring.size());
      if (crossing) crossings.push_back(*crossing);
    }
  }
  // Where rings touch, the order of equal crossings decides whether their spans join. Labels stay
  // where they have always been only with the order that a selection sort gives.
  const auto by_x = [](const Crossing& a, const Crossing& b) { return a.x < b.x; };
  for (auto next = crossings.begin(); next != crossings.end(); ++next) {
    std::iter_swap(next, std::min_element(next, crossings.end(), by_x));
  }
  return crossings;
}

// The spans of all horizontal grid lines, from the bottom up and from left to right.
std::vector<Span> ScanGrid(const std::vector<Ring>& rings, double bottom, double top) {
  std::vector<Span> spans;
  const double step = (top - bottom) / kGridLines;
  // Starting half a step in keeps the lines off the extent's edges: from 0 to 100 they lie at 1, 3
  // and so on up to 99.
  double y = bottom + step / 2;
  for (int line = 0; line < kGridLines; ++line, y += step) {
    const std::vector<Crossing> crossings = SortedCrossings(rings, y);
    int64_t depth = 0;
    double from = 0;
    for (const Crossing& crossing : crossings) {
      // The leftmost crossing defines which direction enters, so the scan works for either winding
      // and after the swap of axes. An outer ring from 0 to 10 with a hole from 4 to 6 gives the
      // spans 0 to 4 and 6 to 10.
      if (crossing.direction == crossings.front().direction) {
        if (depth++ == 0) from = crossing.x;
      } else if (depth-- == 1) {
        spans.push_back({y, from, crossing.x});
      }
    }
  }
  return spans;
}

}  // namespace

std::optional<PointF64> ExtentCentreLabelPoint(const CShapeF64I& shape) {
  const std::optional<RectF64> extent = shape.GetExtent();
  if (!extent) return std::nullopt;
  return PointF64{(extent->left + extent->right) / 2, (extent->top + extent->bottom) / 2};
}

std::optional<PointF64> LineLabelPoint(const CShapeF64I& shape) {
  uint32_t start = 0;
  uint32_t count = 0;
  for (uint32_t part = 0; part <= shape.GetPartCount() / 2; ++part) {
    const std::optional<uint32_t> part_count = shape.GetPartPointCount(part);
    if (!part_count) return std::nullopt;
    // Adds the size of the previous part, so the loop ends with the start and size of the middle
    // part. Sizes 3, 4 and 5 give start 3 and count 4, and points 4 and 5 are then read.
    start += std::exchange(count, *part_count);
  }
  const bool is_odd = count % 2 == 1;
  std::array<PointF64, 2> middle;
  if (count == 0 ||
      !shape.ReadExactly(start + (count - 1) / 2, std::span(middle).first(is_odd ? 1 : 2))) {
    return std::nullopt;
  }
  if (is_odd) return middle[0];
  return PointF64{(middle[0].x + middle[1].x) / 2, (middle[0].y + middle[1].y) / 2};
}

std::optional<PointF64> ComputePolygonPoint(const CShapeF64I& shape) {
  if (shape.GetPointCount() == 0) return std::nullopt;
  std::optional<std::vector<Ring>> rings = ReadRings(shape);
  const std::optional<RectF64> extent = shape.GetExtent();
  if (!rings || !extent) return std::nullopt;

  // The rows must be scanned before the rings are swapped in place below.
  const std::vector<Span> rows = ScanGrid(*rings, extent->bottom, extent->top);
  for (Ring& ring : *rings) {
    for (PointF64& point : ring) std::swap(point.x, point.y);
  }
  PointF64 best;
  double best_clearance = 0;
  for (const Span& column : ScanGrid(*rings, extent->left, extent->right)) {
    for (const Span& row : rows) {
      // The distance to the nearest boundary among left, right, down and up.
      const double clearance = std::min(row.Clearance(column.level), column.Clearance(row.level));
      // Strictly greater, so the first of equal candidates stays, and a point on the boundary
      // never wins.
      if (clearance > best_clearance) {
        best_clearance = clearance;
        best = {column.level, row.level};
      }
    }
  }
  return best;
}

}  // namespace jvx
