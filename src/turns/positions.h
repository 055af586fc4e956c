// Positions along an edge, as the turns file stores them and as turns compare them.

#pragma once

#include <cmath>
#include <cstdint>

namespace jvx {

// Positions closer than this are one; the comparisons are those of 32-bit floats.
inline constexpr float kTurnTolerance = 0.0001f;
inline constexpr float kTurnEdgeEnd = 100.0f;

// A stored position: a signed number of 1e-5 percent.
inline float DecodeTurnPosition(uint32_t stored) {
  return static_cast<float>(static_cast<int32_t>(stored)) / 100000.0f;
}

inline bool IsNearPosition(float a, float b) { return std::fabs(a - b) <= kTurnTolerance; }
// Strictly within the tolerance, in double precision.
inline bool IsAtStart(double position) {
  return std::fabs(position) < static_cast<double>(kTurnTolerance);
}
inline bool IsAtEnd(double position) {
  return std::fabs(static_cast<double>(kTurnEdgeEnd) - position) <
         static_cast<double>(kTurnTolerance);
}

}  // namespace jvx
