/*
 * Works out the value of one network attribute over a stretch of an edge, taking the edge's
 * adjustments into account. Initialize must run first: it reads the dataset's attributes into
 * rules_, and Evaluate throws for an attribute that has no rule there. Evaluate then picks a path
 * by usage. Costs leave the adjustments to the helper, while restrictions and descriptors go
 * through the edge's segments here and ask the helper for what no replacement settles.
 */
#include "netdataset/edge_attribute_evaluator.h"

#include <algorithm>
#include <limits>

#include "base/checked.h"
#include "host/api/errors.h"
#include "platform/com/calls.h"
#include "platform/com/com_error.h"
#include "values/units.h"

namespace jvx {

// Writes straight into out without clearing it, so the caller must clear a variant that may own
// something. On an unknown type out stays as it was.
HRESULT StoreAttributeValueVariant(double value, NetworkAttributeDataType type, VARIANT* out) {
  switch (type) {
    case NetworkAttributeDataType::kInteger:
      out->vt = VT_I4;
      // A value for which the truncation gives no 32-bit integer is stored as the smallest one.
      out->lVal = TruncateToInteger<int32_t>(value).value_or(std::numeric_limits<int32_t>::min());
      return S_OK;
    case NetworkAttributeDataType::kFloat:
      out->vt = VT_R4;
      out->fltVal = static_cast<float>(value);
      return S_OK;
    case NetworkAttributeDataType::kDouble:
      out->vt = VT_R8;
      out->dblVal = value;
      return S_OK;
    case NetworkAttributeDataType::kBoolean:
      out->vt = VT_BOOL;
      out->boolVal = ToVariantBool(value != 0.0);  // NaN holds
      return S_OK;
  }
  return E_INVALIDARG;
}

namespace {

// A value of the network as a double, in place.
void ToDouble(Variant& value) {
  if (value.vt != VT_R8) value = value.ChangeType(VT_R8);
}

}  // namespace

void CEdgeAttributeEvaluator::Initialize(IJVXNetworkHelper& helper) {
  ComPtr<INetworkDataset> dataset;
  // The helper must itself offer the dataset interface; one that does not fails the setup.
  ThrowIfFailed(helper.QueryInterface(INetworkDataset::kIid, dataset.PutVoid()));
  const uint32_t count = Ask(dataset, &INetworkDataset::GetAttributeCount);
  for (uint32_t i = 0; i < count; ++i) {
    const auto attribute = Ask(dataset, &INetworkDataset::GetAttribute, static_cast<int32_t>(i));
    const int32_t id = Ask(attribute, &INetworkAttribute::GetID);
    const auto usage = Ask(attribute, &INetworkAttribute::GetUsageType);
    const auto data_type = Ask(attribute, &INetworkAttribute::GetDataType);
    VARIANT_BOOL marked = VARIANT_FALSE;
    ThrowIfFailed(helper.IsMarkedAttribute(static_cast<uint32_t>(id), &marked));
    switch (usage) {
      case NetworkAttributeUsageType::kCost:
        if (marked) {
          const int32_t units = Ask(attribute, &INetworkAttribute::GetUnits);
          // Only a marked cost has to have a unit that the tables know. An unmarked cost is
          // accepted without its units being read.
          if (!FindHostUnit(static_cast<HostUnit>(units))) ThrowComError(E_FAIL);
        }
        break;
      case NetworkAttributeUsageType::kDescriptor:
      case NetworkAttributeUsageType::kRestriction:
      case NetworkAttributeUsageType::kHierarchy:
        break;
      default:
        // One attribute of another usage fails the whole setup, so rules_ gets only the four
        // usages listed above.
        ThrowComError(kErrorUsageTypeNotAllowed);
    }
    rules_[id] = {usage, data_type};
  }
}

const CEdgeAttributeEvaluator::Rule& CEdgeAttributeEvaluator::RuleOf(int32_t attribute) const {
  const auto found = rules_.find(attribute);
  if (found == rules_.end())
    ThrowComError(kErrorParameterCountMismatch);  // not one of the dataset's
  return found->second;
}

NetworkAttributeUsageType CEdgeAttributeEvaluator::GetUsageType(int32_t attribute) const {
  return RuleOf(attribute).usage;
}

void CEdgeAttributeEvaluator::Evaluate(const CEdgeAdjustments& entry,
                                       const EdgeEvaluationContext& context, const TimeQuery& when,
                                       double from, double to, VARIANT* value,
                                       ValidityInterval* validity) const {
  // Plain positions mean a closed stretch, with both ends counted.
  Evaluate(entry, context, when, PositionRange{from, true, to, true}, value, validity);
}

void CEdgeAttributeEvaluator::Evaluate(const CEdgeAdjustments& entry,
                                       const EdgeEvaluationContext& context, const TimeQuery& when,
                                       const PositionRange& range, VARIANT* value,
                                       ValidityInterval* validity) const {
  const Rule& rule = RuleOf(context.attribute);
  switch (rule.usage) {
    case NetworkAttributeUsageType::kCost:
      return EvaluateCost(context, when, range, value, validity);
    case NetworkAttributeUsageType::kRestriction:
      return EvaluateRestriction(entry, context, when, range, value, validity);
    // Descriptors and hierarchies share this path.
    default:
      return EvaluateDescriptor(rule, entry, context, when, range, value, validity);
  }
}

void CEdgeAttributeEvaluator::EvaluateCost(const EdgeEvaluationContext& context,
                                           const TimeQuery& when, const PositionRange& range,
                                           VARIANT* value, ValidityInterval* validity) {
  IJVXNetworkHelper& helper = *context.helper;
  const auto cost = [&](double from, double to, VARIANT* out, ValidityInterval* window) {
    ThrowIfFailed(helper.GetEdgeCostValue(context.source_id, context.edge, context.attribute, when,
                                          {from, to}, context.adjustments, out, window));
  };
  // The helper measures stretches with both ends included, so the whole is asked first and
  // excluded ends are taken off afterwards. A null cost, or a stretch with both ends included, is
  // final as it is.
  cost(range.from, range.to, value, validity);
  if (value->vt == VT_NULL || (range.from_inclusive && range.to_inclusive)) return;
  Variant total(*value);
  ToDouble(total);
  // An excluded end takes off what lies at that very point, such as an amount added there.
  const auto leave_out = [&](double at) {
    // If the stretch from 0.2 to 0.6 costs 10, of which 3 were added at 0.2, leaving out the start
    // asks for the cost from 0.2 to 0.2 and gives 10 - 3 = 7. A null at the point takes nothing
    // off.
    Variant point;
    ValidityInterval window;
    cost(at, at, point.Put(), &window);
    if (point.vt == VT_NULL) return;
    ToDouble(point);
    total.dblVal -= point.dblVal;
  };
  if (!range.from_inclusive) leave_out(range.from);
  if (!range.to_inclusive) leave_out(range.to);
  // The old content is released before Detach hands over the total; the other order would lose it.
  VariantClear(value);
  *value = total.Detach();
}

void CEdgeAttributeEvaluator::EvaluateRestriction(const CEdgeAdjustments& entry,
                                                  const EdgeEvaluationContext& context,
                                                  const TimeQuery& when, const PositionRange& range,
                                                  VARIANT* value, ValidityInterval* validity) {
  IJVXNetworkHelper& helper = *context.helper;
  if (validity) *validity = {};
  Variant last = Variant::Null();
  for (const AdjustmentSegment& segment : entry.segments()) {
    const double start = segment.range.from;
    const double end = segment.range.to;
    // Stopping here relies on the segments being sorted by position. A segment that begins exactly
    // at the end of the range counts only if that end is included: for 0.2 up to but without 0.5,
    // one that starts at 0.5 is out.
    if (range.to < start || (range.to == start && !range.to_inclusive)) break;
    // The same rule at the start: a segment that ends exactly at range.from counts only if the
    // start is included.
    if (!(range.from <= end && (range.from_inclusive || range.from != end))) continue;
    if (segment.Has(AdjustmentCode::kReplace)) {
      last = Variant(segment.replacement);
    } else {
      // The question is cut to the part that both share: a range of 0.2-0.7 over a segment of
      // 0.5-1 asks for 0.5-0.7.
      ValidityInterval window;
      ThrowIfFailed(helper.GetEdgeDescriptorValue(
          context.source_id, context.edge, context.attribute, when,
          {std::max(range.from, start), std::min(range.to, end)}, last.Put(), &window));
    }
    // What a stretch gives is handed out as a verdict, a replacement too.
    if (last.vt != VT_BOOL) last = last.ChangeType(VT_BOOL);
    // One restricted part restricts the whole stretch, so the remaining segments need no look.
    // Past the loop, any verdict held in last is false.
    if (last.boolVal != VARIANT_FALSE) {
      VariantClear(value);
      value->vt = VT_BOOL;
      value->boolVal = VARIANT_TRUE;
      return;
    }
  }
  // Still null means that no segment met the range, as with an entry that has none, so the network
  // answers for the whole stretch.
  if (last.vt == VT_NULL) {
    ValidityInterval window;
    ThrowIfFailed(helper.GetEdgeDescriptorValue(context.source_id, context.edge, context.attribute,
                                                when, {range.from, range.to}, last.Put(), &window));
  }
  VariantClear(value);
  *value = last.Detach();
}

void CEdgeAttributeEvaluator::EvaluateDescriptor(const Rule& rule, const CEdgeAdjustments& entry,
                                                 const EdgeEvaluationContext& context,
                                                 const TimeQuery& when, const PositionRange& range,
                                                 VARIANT* value, ValidityInterval* validity) {
  if (validity) *validity = {};
  for (const AdjustmentSegment& segment : entry.segments()) {
    if (segment.Has(AdjustmentCode::kReplace)) {
      // Cleared here because StoreAttributeValueVariant overwrites without releasing. The first
      // replacing segment settles the value, in the attribute's own data type, and the network is
      // not asked.
      VariantClear(value);
      ThrowIfFailed(StoreAttributeValueVariant(segment.replacement, rule.data_type, value));
      return;
    }
  }
  ThrowIfFailed(context.helper->GetEdgeDescriptorValue(context.source_id, context.edge,
                                                       context.attribute, when,
                                                       {range.from, range.to}, value, validity));
}

}  // namespace jvx
