#pragma once

#include <cstdint>

namespace jvx {

// Answers whether barriers block a stretch of a directed edge.
class CPassableI {
 public:
  virtual ~CPassableI() = default;

  // True when no barrier lies between the two positions, both included.
  virtual bool IsPassable(uint32_t edge, float from, float to) const = 0;
};

}  // namespace jvx
