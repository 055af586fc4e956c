// Edge attribute values that include a forward star's adjustments of stretches of the edge. Costs
// go to the network with the adjustments, which it spreads over the stretch; a restriction holds
// when any adjusted or stored stretch that overlaps the range holds it; descriptors and hierarchy
// values take the first replacement on the edge, wherever it lies.
//
// Failures throw ComError. Filled once, then only read.

#pragma once

#include <cstdint>
#include <unordered_map>

#include "host/api/network_attributes.h"
#include "netdataset/network_helper.h"
#include "network/adjustments/adjustments.h"
#include "network/services/edge_source.h"
#include "network/time/timed_value.h"
#include "platform/com/variant.h"

namespace jvx {

// A double as a VARIANT of the attribute's data type. An integer is truncated; one out of range, or
// NaN, becomes INT32_MIN. E_INVALIDARG for an unknown type, leaving `out` as it was.
HRESULT StoreAttributeValueVariant(double value, NetworkAttributeDataType type, VARIANT* out);

// The edge that is evaluated, and the adjustments that its cost goes to the network with.
struct EdgeEvaluationContext {
  IJVXNetworkHelper* helper = nullptr;
  uint32_t source_id = 0;
  DirectedEdge edge = 0;
  int32_t attribute = 0;
  const AdjustmentReference* adjustments = nullptr;
};

// A clear flag leaves out the value at that very point.
struct PositionRange {
  double from = 0;
  bool from_inclusive = true;
  double to = 1;
  bool to_inclusive = true;
};

class CEdgeAttributeEvaluator {
 public:
  // Reads the dataset's attributes. E_NOINTERFACE without a dataset; E_FAIL for a time-aware cost
  // in a unit that is no length or duration; 0x800422C9 for an unknown usage type.
  void Initialize(IJVXNetworkHelper& helper);

  bool Knows(int32_t attribute) const { return rules_.contains(attribute); }
  // 0x80042263 for an attribute that it does not know.
  NetworkAttributeUsageType GetUsageType(int32_t attribute) const;

  // The value over [from, to], both ends included.
  void Evaluate(const CEdgeAdjustments& entry, const EdgeEvaluationContext& context,
                const TimeQuery& when, double from, double to, VARIANT* value,
                ValidityInterval* validity) const;
  void Evaluate(const CEdgeAdjustments& entry, const EdgeEvaluationContext& context,
                const TimeQuery& when, const PositionRange& range, VARIANT* value,
                ValidityInterval* validity) const;

 private:
  struct Rule {
    NetworkAttributeUsageType usage = NetworkAttributeUsageType::kCost;
    NetworkAttributeDataType data_type = NetworkAttributeDataType::kDouble;
  };

  const Rule& RuleOf(int32_t attribute) const;
  static void EvaluateCost(const EdgeEvaluationContext& context, const TimeQuery& when,
                           const PositionRange& range, VARIANT* value, ValidityInterval* validity);
  static void EvaluateRestriction(const CEdgeAdjustments& entry,
                                  const EdgeEvaluationContext& context, const TimeQuery& when,
                                  const PositionRange& range, VARIANT* value,
                                  ValidityInterval* validity);
  static void EvaluateDescriptor(const Rule& rule, const CEdgeAdjustments& entry,
                                 const EdgeEvaluationContext& context, const TimeQuery& when,
                                 const PositionRange& range, VARIANT* value,
                                 ValidityInterval* validity);

  std::unordered_map<int32_t, Rule> rules_;
};

}  // namespace jvx
