// Whether the restrictions in use close an element: each element's own test, the one test of the
// edges of a whole star where the dataset can make it, and the verdicts kept from one query to the
// next while the restrictions and their stored values stay the same.

#include <cstdint>
#include <optional>
#include <span>
#include <utility>

#include "netdataset/attribute_calculators.h"
#include "netdataset/forward_star/star.h"
#include "platform/com/calls.h"

namespace jvx {
namespace {

// The dataset's attribute of an id; null for one that it lacks. Not a failure: the queries that
// read the restriction report it, and the call that put it in use leaves nothing for the host to
// read as its own.
ComPtr<INetworkAttribute> AttributeOfDataset(IJVXNetworkHelper& helper, int32_t id) {
  ComPtr<INetworkDataset> dataset;
  uint32_t count = 0;
  if (FAILED(helper.QueryInterface(INetworkDataset::kIid, dataset.PutVoid())) ||
      FAILED(dataset->GetAttributeCount(&count))) {
    return nullptr;
  }
  for (uint32_t i = 0; i < count; ++i) {
    ComPtr<INetworkAttribute> attribute;
    int32_t found = -1;
    if (SUCCEEDED(dataset->GetAttribute(static_cast<int32_t>(i), attribute.Put())) &&
        SUCCEEDED(attribute->GetID(&found)) && found == id) {
      return attribute;
    }
  }
  return nullptr;
}

}  // namespace

HRESULT JVXNetworkForwardStar::TestRestrictions(ForwardStarTable::Called, INetworkElement* element,
                                                VARIANT_BOOL* out) {
  if (!element || !out) return ChainedAs(kStar, E_INVALIDARG);
  return AtBoundary(kStar, [&] {
    CheckElementEIDSet<IJVXNetworkElement>(element);
    FollowRestrictionTypes();
    bool open = true;
    if (const auto edge = BindingOf<IJVXNetworkEdge>(element)) {
      const auto [source_id, directed] = EngineIdsOf(*edge);
      open = IsEdgeTraversable(source_id, directed);
    } else if (const auto junction = BindingOf<IJVXNetworkJunction>(element)) {
      open = IsJunctionTraversable(EngineIdsOf(*junction).id);
    } else if (const auto turn = BindingOf<IJVXNetworkTurn>(element)) {
      open = IsTurnTraversable(EngineIdsOf(*turn).id);
    } else {
      return E_INVALIDARG;
    }
    return HandOut(out, ToVariantBool(!open));
  });
}
// The Ex table's test is the star's, reported as the Ex table's.
HRESULT JVXNetworkForwardStar::TestRestrictions(ForwardStarExTable::Called,
                                                INetworkElement* element, VARIANT_BOOL* out) {
  return ChainedAs(kEx, TestRestrictions(ForwardStarTable::Called{}, element, out));
}

bool JVXNetworkForwardStar::IsEdgeRestricted(uint32_t source_id, DirectedEdge edge) {
  if (restrictions_->GetCount() == 0) return false;
  CEdgeBaseAttrCalculator calculator(*helper_, context_.get());
  calculator.SetElement(source_id, edge);
  return IsRestrictedByAttributes(calculator, *restrictions_);
}

bool JVXNetworkForwardStar::IsJunctionTraversable(uint32_t eid) {
  if (!closed_junctions_->all_traversable() && closed_junctions_->IsClosed(eid)) return false;
  if (CanNoRestrictionHoldForAJunction()) return true;
  CJunctionAdjustmentsCalculator calculator(*helper_, context_->junction_adjustments().get());
  calculator.SetElement(kJunctionSourceId, eid, junctions_->GetJunctionFromEID(eid));
  return !IsRestrictedByAttributes(calculator, *restrictions_);
}

// Whether every junction passes without a look at it: none is closed, and no restriction can hold
// for one. Nothing of it changes during a query.
bool JVXNetworkForwardStar::AreJunctionsOpen() {
  return closed_junctions_->all_traversable() && CanNoRestrictionHoldForAJunction();
}

// A junction holds the zero of each attribute's type until it is adjusted: no boolean restriction
// holds for it then.
bool JVXNetworkForwardStar::CanNoRestrictionHoldForAJunction() {
  if (restrictions_->GetCount() == 0) return true;
  const CSourceAdjustmentsT<CElementAdjustment>* adjusted =
      context_->junction_adjustments()->FindSource(kJunctionSourceId);
  return adjusted && adjusted->empty() && boolean_restrictions_;
}

bool JVXNetworkForwardStar::IsTurnTraversable(uint32_t eid) {
  if (eid != TurnRecord::kNone && !closed_turns_->all_traversable() &&
      closed_turns_->IsClosed(eid)) {
    return false;
  }
  if (restrictions_->GetCount() == 0) return true;
  const TurnRecord turn =
      eid == TurnRecord::kNone ? TurnRecord{} : turns_->GetRecord(static_cast<int32_t>(eid));
  CTurnBaseAttrCalculator calculator(
      *helper_, eid == TurnRecord::kNone ? nullptr : context_->turn_adjustments().get());
  calculator.SetElement(kTurnSourceFlag, eid, turn);
  return !IsRestrictedByAttributes(calculator, *restrictions_);
}

// Tests the restrictions of the edges of all steps of the stacks, in their order, with one call
// to the dataset where it can answer so and the steps lie on one source: the answer holds 1 for
// a restricted edge and 0 for an open one, until the next query. Empty where each edge is to be
// tested on its own. A closed edge is tested with the others, which a plain restriction lets
// pass unnoticed. `count` is that of the steps.
std::span<const uint8_t> JVXNetworkForwardStar::TestRestrictionsOfStacks(
    std::span<const CEdgeStack> stacks, size_t count) {
  if (restrictions_->GetCount() == 0 || stacks.empty() || stacks[0].steps.empty()) return {};
  const uint32_t source_id = stacks[0].steps[0].level;
  CEdgeBaseAttrCalculator calculator(*helper_, context_.get());
  calculator.SetElement(source_id, 0);
  if (calculator.MayBeAdjusted()) return {};
  // Only grown, as every verdict is written.
  if (verdicts_.size() < count) verdicts_.resize(count);
  const std::span<uint8_t> verdicts(verdicts_.data(), count);
  // The dataset is asked only for the edges whose verdicts are not kept.
  ForgetVerdictsOfOldValues();
  RestrictionMemo::Source* memo = verdict_memo_->Find(source_id);
  unknown_edges_.clear();
  unknown_at_.clear();
  size_t at = 0;
  for (const CEdgeStack& stack : stacks) {
    for (const EdgeStep& step : stack.steps) {
      if (step.level != source_id) return {};
      const std::optional<uint8_t> known = memo ? memo->Find(step.edge.edge) : std::nullopt;
      if (known) {
        verdicts[at] = *known;
      } else {
        unknown_edges_.push_back(step.edge.edge);
        unknown_at_.push_back(at);
      }
      ++at;
    }
  }
  if (unknown_edges_.empty()) return verdicts;
  if (unknown_verdicts_.size() < unknown_edges_.size()) {
    unknown_verdicts_.resize(unknown_edges_.size());
  }
  const std::span<uint8_t> found(unknown_verdicts_.data(), unknown_edges_.size());
  bool stored = false;
  if (!calculator.AreRestrictedByAny(unknown_edges_, restrictions_->ids(), found, &stored)) {
    return {};
  }
  for (size_t i = 0; i < found.size(); ++i) {
    verdicts[unknown_at_[i]] = found[i];
    if (stored && memo) memo->Learn(unknown_edges_[i], found[i]);
  }
  return verdicts;
}

// The stored values behind the kept verdicts may have changed since they were kept.
void JVXNetworkForwardStar::ForgetVerdictsOfOldValues() {
  uint32_t version = 0;
  if (FAILED(helper_->GetStoredValuesVersion(&version)) || version != verdicts_version_) {
    verdict_memo_->Clear();
    verdicts_version_ = version;
  }
}

// The restrictions in use have changed.
void JVXNetworkForwardStar::ForgetRestrictions() {
  restrictions_in_use_.clear();
  for (const int32_t id : restrictions_->ids()) {
    restrictions_in_use_.push_back({AttributeOfDataset(*helper_, id), std::nullopt});
  }
  ReadRestrictionTypes();
  if (verdict_memo_) verdict_memo_->Clear();
}

// The host may set the data type of an attribute at any time, and the dataset gives its values
// in the type set when they are asked for: what was found under other types no longer holds.
void JVXNetworkForwardStar::FollowRestrictionTypes() {
  if (ReadRestrictionTypes()) verdict_memo_->Clear();
}

// Whether every restriction in use is a known attribute whose values are booleans, as their types
// are now. True when a type differs from the last reading.
bool JVXNetworkForwardStar::ReadRestrictionTypes() {
  bool changed = false;
  bool boolean = true;
  for (RestrictionInUse& restriction : restrictions_in_use_) {
    std::optional<NetworkAttributeDataType> type;
    NetworkAttributeDataType read{};
    if (restriction.attribute && SUCCEEDED(restriction.attribute->GetDataType(&read))) type = read;
    changed |= type != restriction.type;
    restriction.type = type;
    boolean &= type == NetworkAttributeDataType::kBoolean;
  }
  boolean_restrictions_ = boolean;
  return changed;
}

}  // namespace jvx
