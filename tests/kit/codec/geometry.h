#pragma once

#include <algorithm>
#include <cstdint>
#include <limits>
#include <utility>
#include <vector>

namespace kit {

// In the integer grid of the file.
struct Point {
  int32_t x = 0;
  int32_t y = 0;

  friend bool operator==(const Point&, const Point&) = default;
};

// A shape without parts is null. A point, and a multipoint, is one part.
struct Shape {
  std::vector<std::vector<Point>> parts;

  friend bool operator==(const Shape&, const Shape&) = default;
};

// A shape of one part: Line({{0, 0}, {5, -3}}).
inline Shape Line(std::vector<Point> points) {
  Shape shape;
  shape.parts.push_back(std::move(points));
  return shape;
}

// The smallest and largest coordinates of what has been added.
struct Box {
  Point min = {std::numeric_limits<int32_t>::max(), std::numeric_limits<int32_t>::max()};
  Point max = {std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::min()};

  bool empty() const { return min.x > max.x; }

  void Add(const Box& other) {
    min = {std::min(min.x, other.min.x), std::min(min.y, other.min.y)};
    max = {std::max(max.x, other.max.x), std::max(max.y, other.max.y)};
  }

  void Add(const Shape& shape) {
    for (const auto& part : shape.parts) {
      for (const Point point : part) Add(Box{point, point});
    }
  }
};

}  // namespace kit
