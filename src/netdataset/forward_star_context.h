// What a forward star hands on to every element that it gives out, so that their values include its
// adjustments: the restriction attributes in use, the adjustments of junctions, turns and edges,
// and the evaluator of edge attributes. Elements keep it, and with it all of these, alive after the
// forward star has gone. It belongs to the forward star's thread.

#pragma once

#include <cstdint>
#include <span>
#include <utility>
#include <vector>

#include "base/counted.h"
#include "host/api/network_attributes.h"
#include "network/adjustments/container.h"
#include "platform/com/com_ptr.h"

namespace jvx {

class CEdgeAttributeEvaluator;

// The restriction attributes of a forward star, in the order in which they were added.
class CAttributesCollection {
 public:
  uint32_t GetCount() const { return static_cast<uint32_t>(ids_.size()); }
  std::span<const int32_t> ids() const { return ids_; }
  // Throw E_INVALIDARG for an index out of range.
  int32_t GetId(int32_t index) const;
  ComPtr<INetworkAttribute> GetAttribute(int32_t index) const;
  // -1 when the id is not listed.
  int32_t IndexOf(int32_t id) const;

  // Reads the attribute's id; throws what that gives.
  void Add(ComPtr<INetworkAttribute> attribute);
  void RemoveAt(int32_t index);
  void RemoveAll();

 private:
  void CheckIndex(int32_t index) const;

  std::vector<int32_t> ids_;
  std::vector<ComPtr<INetworkAttribute>> attributes_;
};

class CForwardStarAdjustmentsContainer {
 public:
  CForwardStarAdjustmentsContainer(Counted<const CAttributesCollection> restrictions,
                                   Counted<ElementAdjustmentsContainer> junctions,
                                   Counted<ElementAdjustmentsContainer> turns,
                                   Counted<EdgeAdjustmentsContainer> edges,
                                   Counted<const CEdgeAttributeEvaluator> evaluator)
      : restrictions_(std::move(restrictions)),
        junctions_(std::move(junctions)),
        turns_(std::move(turns)),
        edges_(std::move(edges)),
        evaluator_(std::move(evaluator)) {}

  const Counted<const CAttributesCollection>& restrictions() const { return restrictions_; }
  const Counted<ElementAdjustmentsContainer>& junction_adjustments() const { return junctions_; }
  const Counted<ElementAdjustmentsContainer>& turn_adjustments() const { return turns_; }
  const Counted<EdgeAdjustmentsContainer>& edge_adjustments() const { return edges_; }
  const Counted<const CEdgeAttributeEvaluator>& evaluator() const { return evaluator_; }

 private:
  Counted<const CAttributesCollection> restrictions_;
  Counted<ElementAdjustmentsContainer> junctions_;
  Counted<ElementAdjustmentsContainer> turns_;
  Counted<EdgeAdjustmentsContainer> edges_;
  Counted<const CEdgeAttributeEvaluator> evaluator_;
};

}  // namespace jvx
