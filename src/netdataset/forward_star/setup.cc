// What a new star holds: the dataset's sources, empty sets of closed elements, no restrictions,
// and adjustment tables for every attribute that the dataset has.

#include <algorithm>
#include <cstdint>
#include <exception>
#include <span>
#include <utility>
#include <vector>

#include "netdataset/edge_attribute_evaluator.h"
#include "netdataset/forward_star/star.h"
#include "network/services/edge_source.h"
#include "platform/com/calls.h"

namespace jvx {
namespace {

// One past the largest junction EID, so a largest of 41 gives 42 and covers 0 to 41. A standard
// exception from the source counts as no junctions and lets the setup go on.
uint32_t EIDLimitOfJunctions(CJunctionSourceI& junctions) {
  try {
    return junctions.GetMaxJunctionEID() + 1;
  } catch (const std::exception&) {
    return 0;  // a network without junctions
  }
}

uint32_t EIDLimitOfTurns(CTurnSourceI& turns) {
  try {
    const int32_t largest = turns.GetMaxEID();
    // The cast comes before the addition, so that the largest int32_t, 2147483647, gives
    // 2147483648 and not a signed overflow. A negative largest means no turns.
    return largest < 0 ? 0 : static_cast<uint32_t>(largest) + 1;
  } catch (const std::exception&) {
    return 0;  // a legacy source numbers no turns
  }
}

// One past the largest attribute id of the dataset: the attribute slots of an adjustment table.
uint32_t AttributeLimit(IJVXNetworkHelper& helper) {
  ComPtr<INetworkDataset> dataset;
  ThrowIfFailed(helper.QueryInterface(INetworkDataset::kIid, dataset.PutVoid()));
  // Starting at -1 makes a dataset without attributes give 0. Ids may have gaps: 1, 4 and 7 give
  // 8, not 3.
  int32_t largest = -1;
  const uint32_t attributes = Ask(dataset, &INetworkDataset::GetAttributeCount);
  for (uint32_t i = 0; i < attributes; ++i) {
    const auto attribute = Ask(dataset, &INetworkDataset::GetAttribute, static_cast<int32_t>(i));
    largest = std::max(largest, Ask(attribute, &INetworkAttribute::GetID));
  }
  return static_cast<uint32_t>(largest + 1);
}

}  // namespace

void JVXNetworkForwardStar::SetupForwardStar(IJVXNetworkHelper& helper, IUnknown* settings,
                                             uint32_t limit) {
  helper_ = ComPtr<IJVXNetworkHelper>(&helper);
  settings_ = ComPtr<IUnknown>(settings);
  // Has no effect until a hierarchy attribute is put.
  hierarchy_limit_ = limit;
  backtrack_ = BacktrackPolicy::kAlways;
  forward_ = VARIANT_TRUE;

  // The context made at the end shares this very collection, so later changes must be made in it;
  // a new collection put in its place would leave the context with the old one.
  restrictions_ = MakeCounted<CAttributesCollection>();
  edge_barriers_.emplace(ListNonTraversableLevels(helper));
  ThrowIfFailed(helper.GetJunctionSource(&junctions_));
  ThrowIfFailed(helper.GetTurnSource(&turns_));
  // Each limit is read once and sizes both the closed set and the adjustment table, so that the
  // two cover the same EIDs.
  const uint32_t junction_limit = EIDLimitOfJunctions(*junctions_);
  const uint32_t turn_limit = EIDLimitOfTurns(*turns_);
  closed_junctions_.emplace(junction_limit);
  closed_turns_.emplace(turn_limit);

  const uint32_t attribute_limit = AttributeLimit(helper);
  // Filed under kJunctionSourceId, the id by which CanNoRestrictionHoldForAJunction looks it up;
  // if it found nothing there, each junction would be tested on its own while restrictions are in
  // use.
  auto junction_adjustments = MakeCounted<ElementAdjustmentsContainer>(
      attribute_limit, AdjustmentSource{kJunctionSourceId, junction_limit});
  auto turn_adjustments = MakeCounted<ElementAdjustmentsContainer>(
      attribute_limit, AdjustmentSource{kTurnSourceFlag, turn_limit});
  std::vector<AdjustmentSource> levels;
  std::vector<RestrictionMemo::Source> memo_levels;
  uint32_t level_count = 0;
  ThrowIfFailed(helper.GetNetworkLevelCount(&level_count));
  for (uint32_t i = 0; i < level_count; ++i) {
    // The index i is only a position in the list; the level number read here is what edges are
    // looked up by later.
    uint32_t level = 0;
    ThrowIfFailed(helper.GetLevelNumber(static_cast<int32_t>(i), &level));
    Counted<CEdgeSourceI> edges;
    ThrowIfFailed(helper.GetEdgeSource(level, &edges));
    levels.push_back({level, edges->GetDirectedEdgeCount()});
    // Takes the count of directed edges, which Source halves itself: 10 directed edges ask for 6
    // slots.
    memo_levels.emplace_back(level, edges->GetDirectedEdgeCount());
  }
  // From here on the memo exists, which the queries rely on: they dereference it without a test.
  verdict_memo_.emplace(std::move(memo_levels));
  auto edge_adjustments = MakeCounted<EdgeAdjustmentsContainer>(attribute_limit, std::span(levels));
  auto evaluator = MakeCounted<CEdgeAttributeEvaluator>();
  // Initialized before the context takes it, as the context gets it as const.
  evaluator->Initialize(helper);
  context_ = MakeCounted<CForwardStarAdjustmentsContainer>(
      Counted<const CAttributesCollection>(restrictions_), junction_adjustments, turn_adjustments,
      edge_adjustments, Counted<const CEdgeAttributeEvaluator>(evaluator));
}

ComPtr<IUnknown> MakeForwardStar(IJVXNetworkHelper& helper, IUnknown* settings,
                                 uint32_t hierarchy_limit) {
  auto star = MakeCom<JVXNetworkForwardStar>();
  // Must run before the star is handed out, as its methods use the helper, the sets and the
  // context without testing for them. A failure thrown here means that no star is returned.
  star->SetupForwardStar(helper, settings, hierarchy_limit);
  return star.As<IUnknown>();
}

}  // namespace jvx
