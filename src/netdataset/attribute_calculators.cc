/*
 * Reads attribute values of edges, junctions and turns from the dataset helper and lays a forward
 * star's adjustments over them. Edges leave the adjusting to the context's evaluator, while
 * junctions and turns replace, scale and add here. RestrictionWaitMinutes asks an element for its
 * restrictions at one time after another until it finds a free moment, and TimeAwareCalculator
 * puts that wait on top of a cost. SetElement must come before a question to an element, and
 * SetAttribute before TimeAwareCalculator::Value. Times are in days and waits in minutes, until
 * they are converted to the attribute's unit.
 */
#include "netdataset/attribute_calculators.h"

#include <algorithm>
#include <limits>

#include "host/api/errors.h"
#include "platform/com/calls.h"
#include "platform/com/com_error.h"
#include "values/units.h"

namespace jvx {
namespace {

constexpr double kSecond = 1.0 / 86400;
constexpr double kMinutesPerDay = 24 * 60;
constexpr int kMaxWaitRounds = 128;

double AsDouble(const VARIANT& value) { return Variant(value).ToDouble(); }

template <typename T>
const CSourceAdjustmentsT<T>& SourceOf(const CAdjustmentsContainerT<T>& container,
                                       uint32_t source_id) {
  const CSourceAdjustmentsT<T>* source = container.FindSource(source_id);
  if (!source) ThrowComError(kErrorBadSourceId);
  return *source;
}

// The adjustment of an element's attribute; null without adjustments, or for no attribute.
const CElementAdjustment* FindAdjustment(const ElementAdjustmentsContainer* adjustments,
                                         uint32_t source_id, int32_t attribute, uint32_t eid) {
  if (!adjustments || attribute < 0) return nullptr;
  return SourceOf(*adjustments, source_id)
      .FindAdjustmentEntry(static_cast<uint32_t>(attribute), eid);
}

NetworkAttributeDataType DataTypeOf(IJVXNetworkHelper& helper, int32_t attribute) {
  ComPtr<INetworkAttribute> object;
  ThrowIfFailed(helper.GetAttributeByID(attribute, object.Put()));
  return Ask(object, &INetworkAttribute::GetDataType);
}

}  // namespace

const CEdgeAdjustments* CEdgeBaseAttrCalculator::FindEntry(int32_t attribute) const {
  if (!context_ || !context_->edge_adjustments() || attribute < 0) return nullptr;
  return SourceOf(*context_->edge_adjustments(), source_id_)
      .FindAdjustmentEntry(static_cast<uint32_t>(attribute), edge_);
}

// The caller must have checked the context and its evaluator, which are used here without a test.
// The adjustment reference lives in this stack frame and is good for this one call.
void CEdgeBaseAttrCalculator::Evaluate(const CEdgeAdjustments& entry, int32_t attribute,
                                       const TimeQuery& when, double from, double to,
                                       VARIANT* value, ValidityInterval* validity) {
  const AdjustmentReference adjustments = {.container = context_->edge_adjustments().get(),
                                           .attribute = static_cast<uint32_t>(attribute)};
  const EdgeEvaluationContext evaluation = {&helper_, source_id_, edge_, attribute, &adjustments};
  context_->evaluator()->Evaluate(entry, evaluation, when, from, to, value, validity);
}

bool CEdgeBaseAttrCalculator::IsRestricted(int32_t attribute) {
  // An adjusted edge goes the long way: the base class asks Value, which runs the evaluator, since
  // the dataset's direct answer below leaves the adjustments out.
  if (FindEntry(attribute) && context_->evaluator()) {
    return CAttributeValueCalculatorI::IsRestricted(attribute);
  }
  bool restricted = false;
  ThrowIfFailed(helper_.GetEdgeRestriction(source_id_, edge_, attribute, &restricted));
  return restricted;
}

bool CEdgeBaseAttrCalculator::MayBeAdjusted() const {
  if (!context_ || !context_->edge_adjustments()) return false;
  const CSourceAdjustmentsT<CEdgeAdjustments>* source =
      context_->edge_adjustments()->FindSource(source_id_);
  return !source || (!source->empty() && context_->evaluator());
}

bool CEdgeBaseAttrCalculator::IsRestrictedByAny(std::span<const int32_t> attributes) {
  if (attributes.empty()) return false;
  if (MayBeAdjusted()) {
    for (const int32_t attribute : attributes) {
      if (IsRestricted(attribute)) return true;
    }
    return false;
  }
  bool restricted = false;
  ThrowIfFailed(helper_.GetEdgeRestrictions(source_id_, edge_, attributes, &restricted));
  return restricted;
}

bool CEdgeBaseAttrCalculator::AreRestrictedByAny(std::span<const DirectedEdge> edges,
                                                 std::span<const int32_t> attributes,
                                                 std::span<uint8_t> restricted, bool* stored) {
  if (MayBeAdjusted()) return false;
  // A failure is not thrown here. It reads as false, like every answer but S_OK, and sends the
  // caller to the questions edge by edge.
  return helper_.GetRestrictionsOfEdges(source_id_, edges, attributes, restricted, stored) == S_OK;
}

void CJunctionAdjustmentsCalculator::Value(int32_t attribute, const TimeQuery& /*when*/,
                                           VARIANT* value, ValidityInterval* validity) {
  if (validity) *validity = {};
  const CElementAdjustment* entry = FindAdjustment(adjustments_, source_id_, attribute, eid_);
  // Frees what the caller's variant held, so it must come in initialised.
  VariantClear(value);
  if (!entry) {
    ThrowIfFailed(helper_.GetJunctionValue(record_, attribute, value));
    return;
  }
  // The order is fixed: replace, scale, add. A stored 10 with factor 1.5 and offset 2 gives 17;
  // with a replacement of 4 it gives 8, and the stored value is not read.
  double result = entry->replacement;
  if (!entry->Has(AdjustmentCode::kReplace)) {
    Variant stored;
    ThrowIfFailed(helper_.GetJunctionValue(record_, attribute, stored.Put()));
    result = AsDouble(stored);
  }
  if (entry->Has(AdjustmentCode::kScale)) result *= entry->factor;
  if (entry->Has(AdjustmentCode::kAdd)) result += entry->offset;
  ThrowIfFailed(StoreAttributeValueVariant(result, DataTypeOf(helper_, attribute), value));
}

void CTurnBaseAttrCalculator::Value(int32_t attribute, const TimeQuery& when, VARIANT* value,
                                    ValidityInterval* validity) {
  const CElementAdjustment* entry = eid_ != TurnRecord::kNone
                                        ? FindAdjustment(adjustments_, source_id_, attribute, eid_)
                                        : nullptr;
  VariantClear(value);
  if (!entry) {
    ThrowIfFailed(helper_.GetTurnValue(record_, attribute, when, value, validity));
    return;
  }
  if (validity) *validity = {};
  const double factor = entry->Has(AdjustmentCode::kScale) ? entry->factor : 1.0;
  double result = 0;
  // A turn scaled to nothing costs nothing, even when its value cannot be read.
  if (factor != 0) {
    result = entry->replacement;
    if (!entry->Has(AdjustmentCode::kReplace)) {
      Variant stored;
      ValidityInterval window;
      ThrowIfFailed(helper_.GetTurnValue(record_, attribute, when, stored.Put(), &window));
      result = AsDouble(stored);
    }
    result *= factor;
  }
  // The offset still counts after a factor of 0: with an offset of 3 such a turn gives 3.
  if (entry->Has(AdjustmentCode::kAdd)) result += entry->offset;
  ThrowIfFailed(StoreAttributeValueVariant(result, DataTypeOf(helper_, attribute), value));
}

bool CAttributeValueCalculatorI::IsRestricted(int32_t attribute) {
  Variant value;
  ValidityInterval window;
  Value(attribute, {TimeMode::kNoTime, 0}, value.Put(), &window);
  if (value.vt != VT_BOOL) ThrowComError(E_UNEXPECTED);
  return value.boolVal != VARIANT_FALSE;
}

bool IsRestrictedByAttributes(CAttributeValueCalculatorI& element,
                              const CAttributesCollection& restrictions) {
  for (const int32_t attribute : restrictions.ids()) {
    if (element.IsRestricted(attribute)) return true;
  }
  return false;
}

// The overload is picked by the static type, so an edge passed as CAttributeValueCalculatorI takes
// the loop above and is asked one restriction at a time.
bool IsRestrictedByAttributes(CEdgeBaseAttrCalculator& edge,
                              const CAttributesCollection& restrictions) {
  return edge.IsRestrictedByAny(restrictions.ids());
}

// Moves t from window to window until no restriction holds. Leaving at 08:00 with windows that end
// at 08:30 and 09:00, the first round sets t to 09:00:01; if that is free, the wait is 60 minutes
// and a second. An arrival goes the other way, to a second before the earliest start of a window.
double RestrictionWaitMinutes(CAttributeValueCalculatorI& element,
                              const CAttributesCollection& restrictions, const TimeQuery& when) {
  const bool departing = when.mode == TimeMode::kDeparture;
  const double start = when.time;
  double t = start;
  // Stays true when a restriction has no end or the rounds run out, so both are answered alike at
  // the bottom.
  bool blocked = true;  // until a free moment is found
  for (int round = 0; round < kMaxWaitRounds && restrictions.GetCount() > 0; ++round) {
    double lo = std::numeric_limits<double>::max();
    double hi = -std::numeric_limits<double>::max();
    bool restricted = false;
    bool endless = false;
    for (const int32_t attribute : restrictions.ids()) {
      Variant value;
      ValidityInterval window;
      element.Value(attribute, {when.mode, t}, value.Put(), &window);
      if (value.ChangeType(VT_BOOL).boolVal == VARIANT_FALSE) continue;
      restricted = true;
      lo = std::min(lo, window.from);
      hi = std::max(hi, window.to);
      // Only the side that t moves towards matters: a departure may well meet a window without a
      // beginning.
      if ((departing && hi == kUnboundedTime) || (!departing && lo == -kUnboundedTime)) {
        endless = true;
        break;
      }
    }
    if (endless) break;
    if (!restricted) {
      blocked = false;
      break;
    }
    t = departing ? hi + kSecond : lo - kSecond;
  }
  // Without restrictions the loop never ran and t is still start, so the wait comes out as 0.
  if (restrictions.GetCount() == 0) blocked = false;
  if (!blocked) return departing ? (t - start) * kMinutesPerDay : (start - t) * kMinutesPerDay;
  return departing ? (kLatestTime - start) * kMinutesPerDay : (kLatestTime - t) * kMinutesPerDay;
}

void TimeAwareCalculator::SetAttribute(int32_t attribute) {
  attribute_ = attribute;
  VARIANT_BOOL marked = VARIANT_FALSE;
  ThrowIfFailed(helper_.IsMarkedAttribute(static_cast<uint32_t>(attribute), &marked));
  // Without a collection of restrictions even a marked attribute is read as a plain one. An empty
  // collection keeps it time-aware, with a wait of 0.
  time_aware_ = marked != VARIANT_FALSE && restrictions_;
  if (!time_aware_) return;
  ComPtr<INetworkAttribute> object;
  ThrowIfFailed(helper_.GetAttributeByID(attribute, object.Put()));
  const auto units = static_cast<HostUnit>(Ask(object, &INetworkAttribute::GetUnits));
  if (!FindHostUnit(units)) ThrowComError(E_FAIL);
  // A length has no minutes: its amounts are taken as they are.
  units_per_minute_ = ConvertHostUnits(HostUnit::kMinutes, 1, units).value_or(1);
}

// `whole` must stand for the same element as `element`: the restrictions are asked of all of it,
// even when only a stretch is priced.
void TimeAwareCalculator::Value(const TimeQuery& when, double from, double to,
                                void (*base)(void* element, int32_t attribute,
                                             const TimeQuery& when, double from, double to,
                                             VARIANT* value, ValidityInterval* validity),
                                void* element, CAttributeValueCalculatorI& whole, VARIANT* value,
                                ValidityInterval* validity) {
  TimeQuery at = when;
  if (at.mode != TimeMode::kNoTime && (at.time >= kLatestTime || at.time <= kEarliestTime)) {
    at.mode = TimeMode::kNoTime;
  }
  if (!time_aware_ || at.mode == TimeMode::kNoTime) {
    base(element, attribute_, at, from, to, value, validity);
    return;
  }
  // For an attribute in hours k is 1/60, so a wait of 30 minutes adds 0.5, and a cost of 0.5
  // divided by k is 30 minutes again.
  const double k = units_per_minute_;
  const auto read = [&](const TimeQuery& moment, double a, double b) {
    Variant result;
    ValidityInterval window;
    base(element, attribute_, moment, a, b, result.Put(), &window);
    return AsDouble(result);
  };
  double wait = 0;
  if (restrictions_->GetCount() > 0) {
    double start = at.time;
    // The wait is sought from the moment at the element's beginning, while the given time belongs
    // to the stretch: to its start for a departure, to its end for an arrival. Arriving at 09:00
    // after 10 minutes from 0 to `to`, that moment is 08:50.
    if (at.mode == TimeMode::kDeparture && from > 0) {
      start = at.time - read(at, 0, from) / k / kMinutesPerDay;
    } else if (at.mode == TimeMode::kArrival) {
      start = at.time - read(at, 0, to) / k / kMinutesPerDay;
    }
    wait = RestrictionWaitMinutes(whole, *restrictions_, {at.mode, start}) * k;
  }
  // A departure's cost is read for the time after the wait: leaving at 08:00 with a wait of 30
  // minutes, the cost at 08:30 counts. An arrival keeps its time, as the wait lies before it.
  const double own =
      at.mode == TimeMode::kDeparture
          ? read({TimeMode::kDeparture, at.time + wait / k / kMinutesPerDay}, from, to)
          : read(at, from, to);
  // Cleared only now, after the calls that can throw, so a failure up to here leaves the caller's
  // value as it was.
  VariantClear(value);
  value->vt = VT_R8;
  value->dblVal = own + wait;
}

}  // namespace jvx
