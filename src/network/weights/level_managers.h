// Which sources of weights a level has, and in what order.

#pragma once

#include <string>
#include <vector>

#include "base/counted.h"
#include "network/tables/network_tables.h"
#include "network/weights/managers/editable.h"

namespace jvx {

class CRouteDataCache;

// The stored weights, then those of the description, then the built-in ones. `configured` are the
// weight names of a profile's level.
Counted<CEditWeightsI> BuildLevelWeightsManager(const Counted<CRouteDataCache>& cache,
                                                NetworkDatasetKind kind,
                                                const std::vector<std::u16string>& configured);

// The stored turn weights and the constant "TurnRestriction", as far as the level has them.
Counted<CWeightsManagerI> BuildTurnWeightsManager(const Counted<CRouteDataCache>& cache);

}  // namespace jvx
