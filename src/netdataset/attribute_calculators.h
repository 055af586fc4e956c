// The attribute values of single elements: what the dataset stores, with the adjustments of the
// forward star that handed the element out, and for time-aware costs the wait that the restrictions
// in use impose. A calculator lives on the stack for one question; failures throw ComError.

#pragma once

#include <cstdint>
#include <span>

#include "netdataset/edge_attribute_evaluator.h"
#include "netdataset/forward_star_context.h"
#include "netdataset/network_helper.h"
#include "network/junctions/macro_junction.h"
#include "network/turn/record.h"
#include "network/turn/source.h"
#include "platform/com/com_error.h"
#include "platform/com/variant.h"

namespace jvx {

// Times at or beyond these carry no time.
inline constexpr double kEarliestTime = -328351.0;        // 1001-01-01 00:00:00
inline constexpr double kLatestTime = 2593953.999988426;  // 9001-12-31 23:59:59

// The value of one element, whole, at a time.
class CAttributeValueCalculatorI {
 public:
  virtual void Value(int32_t attribute, const TimeQuery& when, VARIANT* value,
                     ValidityInterval* validity) = 0;
  // Whether the restriction holds for the element, without a time. 0x8000FFFF when it gives no
  // boolean.
  virtual bool IsRestricted(int32_t attribute);

 protected:
  ~CAttributeValueCalculatorI() = default;
};

// A stretch of an edge: the evaluator over the forward star's adjustments where the edge has some,
// else the dataset.
class CEdgeBaseAttrCalculator final : public CAttributeValueCalculatorI {
 public:
  // `context` may be null.
  CEdgeBaseAttrCalculator(IJVXNetworkHelper& helper,
                          const CForwardStarAdjustmentsContainer* context)
      : helper_(helper), context_(context) {}

  void SetElement(uint32_t source_id, DirectedEdge edge) {
    source_id_ = source_id;
    edge_ = edge;
  }
  void Value(int32_t attribute, const TimeQuery& when, VARIANT* value,
             ValidityInterval* validity) override {
    Value(attribute, when, 0, 1, value, validity);
  }
  // Inline, as the host's search reads a cost edge after edge; nearly always from the dataset.
  void Value(int32_t attribute, const TimeQuery& when, double from, double to, VARIANT* value,
             ValidityInterval* validity) {
    if (validity) *validity = {};
    if (const CEdgeAdjustments* entry = FindEntry(attribute); entry && context_->evaluator()) {
      Evaluate(*entry, attribute, when, from, to, value, validity);
      return;
    }
    ClearValue(value);
    ThrowIfFailed(helper_.GetEdgeDescriptorValue(source_id_, edge_, attribute, when, {from, to},
                                                 value, validity));
  }
  // The dataset's plain answer, unless the edge has adjustments for the attribute and the
  // context an evaluator for them; then the answer of `Value`.
  bool IsRestricted(int32_t attribute) override;
  // Whether any of the restrictions holds, as IsRestricted for each in turn. While the edge's
  // source has no adjustments, or the context no evaluator for them, the dataset answers for all
  // of them in one call.
  bool IsRestrictedByAny(std::span<const int32_t> attributes);
  // IsRestrictedByAny for each of `edges` of the element's source, into `restricted`, in one call
  // to the dataset. False, with `restricted` undefined, where the edges must be asked one by one.
  // `stored` as the dataset's GetRestrictionsOfEdges gives it.
  bool AreRestrictedByAny(std::span<const DirectedEdge> edges, std::span<const int32_t> attributes,
                          std::span<uint8_t> restricted, bool* stored);
  // The adjustments of the edge for the attribute; null for none.
  const CEdgeAdjustments* FindEntry(int32_t attribute) const;
  // Whether an attribute of the edge may take the evaluator's path: also for a source that the
  // adjustments do not know, so that it fails where IsRestricted fails.
  bool MayBeAdjusted() const;

 private:
  // Value through the context's evaluator.
  void Evaluate(const CEdgeAdjustments& entry, int32_t attribute, const TimeQuery& when,
                double from, double to, VARIANT* value, ValidityInterval* validity);
  // VariantClear, without its call for a value that owns nothing, as the host's values nearly
  // always are.
  static void ClearValue(VARIANT* value) {
    const VARTYPE type = value->vt;
    if (type == VT_BSTR || type == VT_UNKNOWN || (type & VT_ARRAY) != 0) {
      VariantClear(value);
    } else {
      *value = {};
    }
  }

  IJVXNetworkHelper& helper_;
  const CForwardStarAdjustmentsContainer* context_;
  uint32_t source_id_ = 0;
  DirectedEdge edge_ = 0;
};

// What the calculators of a junction and of a turn share: the element, and the adjustments of a
// forward star, if any.
template <typename Record>
class CElementAttrCalculatorBase : public CAttributeValueCalculatorI {
 public:
  CElementAttrCalculatorBase(IJVXNetworkHelper& helper,
                             const ElementAdjustmentsContainer* adjustments)
      : helper_(helper), adjustments_(adjustments) {}

  void SetElement(uint32_t source_id, uint32_t eid, const Record& record) {
    source_id_ = source_id;
    eid_ = eid;
    record_ = record;
  }

 protected:
  IJVXNetworkHelper& helper_;
  const ElementAdjustmentsContainer* adjustments_;
  uint32_t source_id_ = 0;
  uint32_t eid_ = 0;
  Record record_;
};

class CJunctionAdjustmentsCalculator final : public CElementAttrCalculatorBase<MacroJunction> {
 public:
  using CElementAttrCalculatorBase::CElementAttrCalculatorBase;

  // The time is not used.
  void Value(int32_t attribute, const TimeQuery& when, VARIANT* value,
             ValidityInterval* validity) override;
};

// A turn known only by its edges has EID TurnRecord::kNone and an empty record.
class CTurnBaseAttrCalculator final : public CElementAttrCalculatorBase<TurnRecord> {
 public:
  using CElementAttrCalculatorBase::CElementAttrCalculatorBase;

  void Value(int32_t attribute, const TimeQuery& when, VARIANT* value,
             ValidityInterval* validity) override;
};

// Whether any of the restrictions holds for the element, without a time. 0x8000FFFF when one gives
// no boolean.
bool IsRestrictedByAttributes(CAttributeValueCalculatorI& element,
                              const CAttributesCollection& restrictions);
// The same for an edge, through CEdgeBaseAttrCalculator::IsRestrictedByAny.
bool IsRestrictedByAttributes(CEdgeBaseAttrCalculator& edge,
                              const CAttributesCollection& restrictions);

// The minutes that the restrictions keep a traveller waiting at the element, from `when` on (a
// departure) or before it (an arrival). A restriction without end waits until kLatestTime.
double RestrictionWaitMinutes(CAttributeValueCalculatorI& element,
                              const CAttributesCollection& restrictions, const TimeQuery& when);

// A value of an edge or a turn at a time, with the wait that the restrictions in use impose on a
// time-aware attribute. `stretch` is null for a turn.
class TimeAwareCalculator {
 public:
  TimeAwareCalculator(IJVXNetworkHelper& helper, const CAttributesCollection* restrictions)
      : helper_(helper), restrictions_(restrictions) {}

  void SetAttribute(int32_t attribute);
  // `base` gives the element's value over a stretch (0 to 1 for a turn).
  void Value(const TimeQuery& when, double from, double to,
             void (*base)(void* element, int32_t attribute, const TimeQuery& when, double from,
                          double to, VARIANT* value, ValidityInterval* validity),
             void* element, CAttributeValueCalculatorI& whole, VARIANT* value,
             ValidityInterval* validity);

 private:
  IJVXNetworkHelper& helper_;
  const CAttributesCollection* restrictions_;
  int32_t attribute_ = 0;
  bool time_aware_ = false;
  double units_per_minute_ = 1;
};

}  // namespace jvx
