// The junction and edge sources of an open network, over turns that a test scripts, and a walk
// through all that they answer.

#pragma once

#include <string>
#include <vector>

#include "base/counted.h"
#include "network/network.h"
#include "network/services/edge_source.h"
#include "network/services/junction_source.h"
#include "network/services/level_mapper.h"
#include "network/services/scripted_turns.h"

namespace jvx {

struct Sources {
  explicit Sources(Counted<CStreetsNetDataSourceI> network,
                   TurnSourceState state = TurnSourceState::kCurrent);

  CJvxMacroJunctionService& service() const { return mapper->junction_service().junctions(); }
  MacroJunction At(uint32_t level, JunctionId junction) const {
    return service().MakeMacroJunction(level, junction);
  }

  Counted<CLevelMapper> mapper;
  Counted<ScriptedTurns> turns;
  Counted<CJunctionSourceI> junctions;
  std::vector<std::u16string> time_weights = {u"Time"};
  std::vector<Counted<CEdgeSourceI>> edges;
};

// Every step of every adjacency, on every level, leads to the end of its edge, has an id that leads
// back to it, and takes as long at a time as the level says when its values do not change. Clears
// `consistent` where that fails, and throws what the sources throw.
void Survey(Sources& sources, bool& consistent);

}  // namespace jvx
