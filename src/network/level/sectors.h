// Turns are priced by the clock positions, or sectors, in which their two edges lie as seen from
// the junction: 12 is east, and the numbers rise towards north.

#pragma once

#include <cstdint>
#include <optional>

#include "network/description/turn_weights.h"
#include "network/weights/wrappers.h"

namespace jvx {

using Sector = int32_t;
inline constexpr Sector kUnknownSector = 0;
inline constexpr Sector kSectorCount = 12;

// Throws kCheckFailed for an azimuth that is far out of range.
inline Sector SectorOfAzimuth(std::optional<double> azimuth) {
  if (!azimuth) return kUnknownSector;
  constexpr int32_t kFullCircle = 360;
  constexpr int32_t kDegreesPerSector = kFullCircle / kSectorCount;
  constexpr Sector kSectorOfAzimuthZero = 3;
  const auto degrees = WeightToInteger<int32_t>(*azimuth);
  const int32_t twelfth = (degrees < 0 ? degrees + kFullCircle : degrees) / kDegreesPerSector;
  const Sector sector = twelfth < kSectorOfAzimuthZero
                            ? kSectorOfAzimuthZero - twelfth
                            : kSectorOfAzimuthZero + kSectorCount - twelfth;
  ThrowIMExceptionIfFalse(sector >= 0 && sector <= kSectorCount);
  return sector;
}

constexpr TurnKind TurnKindBetween(Sector in, Sector out) {
  if (in == kUnknownSector || out == kUnknownSector) return TurnKind::kUnknown;
  const int32_t steps = (out - in + kSectorCount) % kSectorCount;
  if (steps == 0) return TurnKind::kUTurn;
  return steps < 5 ? TurnKind::kRight : steps < 8 ? TurnKind::kStraight : TurnKind::kLeft;
}

}  // namespace jvx
