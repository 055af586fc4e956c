#pragma once

#include <optional>

#include "values/geometry/primitives.h"

namespace jvx {

// Finds where a ring passes from one side of a horizontal line to the other. A vertex or a run of
// edges on the line counts once when the ring goes on, and not at all when it turns back.
class RingScanner {
 public:
  enum class Direction { kUp, kDown, kHorizontal };

  struct Crossing {
    double x;
    Direction direction;
  };

  explicit RingScanner(double y) : y_(y) {}

  bool Reaches(PointF64 a, PointF64 b) const {
    return !(a.y > y_ && b.y > y_) && !(a.y < y_ && b.y < y_);
  }
  // For an edge that reaches the line and does not lie on it.
  double ContactX(PointF64 a, PointF64 b) const {
    if (a.y == y_) return a.x;
    if (b.y == y_) return b.x;
    return a.x + (y_ - a.y) / (b.y - a.y) * (b.x - a.x);
  }

  // Takes the edges of one ring in order.
  std::optional<Crossing> NextEdge(PointF64 a, PointF64 b, bool is_last) {
    using enum Direction;
    const Direction direction = b.y > a.y ? kUp : b.y < a.y ? kDown : kHorizontal;
    const Direction before = heading_;
    if (direction != kHorizontal) heading_ = direction;

    if (!Reaches(a, b)) return std::nullopt;
    if (b.y == y_) {
      // The next edge decides. After the last one, that is the first to have left the line.
      return is_last && pending_.direction == heading_ && heading_ != kHorizontal
                 ? std::optional(pending_)
                 : std::nullopt;
    }
    const Crossing crossing{ContactX(a, b), direction};
    if (a.y != y_ || before == direction) return crossing;
    if (before == kHorizontal) pending_ = crossing;
    return std::nullopt;
  }

 private:
  double y_;
  Direction heading_ = Direction::kHorizontal;      // of the last edge that was not horizontal
  Crossing pending_ = {0, Direction::kHorizontal};  // where a ring that began on the line left it
};

}  // namespace jvx
