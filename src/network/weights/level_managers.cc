/*
 * Assembles the weight sources of a level by stacking managers inside a CMSWeightsManager. Order
 * matters, since indexes run through the sources as they were added and a name lookup stops at the
 * first match.
 */
#include "network/weights/level_managers.h"

#include "network/weights/managers/configured.h"
#include "network/weights/managers/constant.h"
#include "network/weights/managers/described.h"
#include "network/weights/managers/formula.h"
#include "network/weights/managers/multi_source.h"
#include "network/weights/managers/stored.h"

namespace jvx {
namespace {

// A profile's manager refuses each Edit, so described weights can be added only to a level of
// another kind, where formulas sit in front of the table fields.
Counted<CEditWeightsI> SelectWeightsManager(const Counted<CRouteDataCache>& cache,
                                            NetworkDatasetKind kind,
                                            const std::vector<std::u16string>& configured) {
  if (kind == NetworkDatasetKind::kProfile) {
    return MakeCounted<CQuorvelWeightsManager>(cache, configured);
  }
  return MakeCounted<CMathWeightsManager>(MakeCounted<CNetWeightsManager>(cache));
}

}  // namespace

Counted<CEditWeightsI> BuildLevelWeightsManager(const Counted<CRouteDataCache>& cache,
                                                NetworkDatasetKind kind,
                                                const std::vector<std::u16string>& configured) {
  auto manager = MakeCounted<CMSWeightsManager>();
  manager->AddWeightsSource(MakeCounted<CSystemWeightsManager>(cache, WeightsKind::kEdges));
  // A weight added here later moves up the indexes of the source that follows.
  manager->AddEditableSource(SelectWeightsManager(cache, kind, configured));
  manager->AddWeightsSource(MakeCounted<CQuorvelWeightsManager>(cache, configured));
  return manager;
}

Counted<CWeightsManagerI> BuildTurnWeightsManager(const Counted<CRouteDataCache>& cache) {
  auto manager = MakeCounted<CMSWeightsManager>();
  // The stored manager throws when the file is absent, so the file is tested first.
  if (cache->provider().GetWeightsFile(WeightsKind::kTurns)) {
    manager->AddWeightsSource(MakeCounted<CSystemWeightsManager>(cache, WeightsKind::kTurns));
  }
  if (cache->provider().HasTurnRestriction()) {
    const auto constants = MakeCounted<CConstantWeightsManager>();
    constants->AddConstantWeight(u"TurnRestriction", WeightUsage::kRestriction, 1);
    manager->AddWeightsSource(constants);
  }
  // With neither source the manager is still returned, with a count of zero.
  return manager;
}

}  // namespace jvx
