#pragma once

#include <cstdint>

#include "network/level/level.h"

namespace jvx {

// The part that an edge may play in turns.
enum class TurnParticipation : uint32_t {
  kNone = 0,
  kInterior = 1,  // between the first edge and the last
  kExterior = 2,  // the first edge or the last
};

// The part of an edge in either direction. On a level that does not say, any edge may be exterior.
inline TurnParticipation QueryEdgeDirectionState(CNetworkLevelI& level, DirectedEdge edge) {
  constexpr auto kExteriorCode = static_cast<uint32_t>(TurnParticipation::kExterior);
  if (!level.HasTurnParticipation()) return TurnParticipation::kExterior;
  const auto [code, opposite] = level.GetTurnParticipationOfBoth(edge);
  if (code == kExteriorCode || opposite == kExteriorCode) return TurnParticipation::kExterior;
  return code == 0 && opposite == 0 ? TurnParticipation::kNone : TurnParticipation::kInterior;
}

}  // namespace jvx
