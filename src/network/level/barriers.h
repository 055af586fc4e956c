#pragma once

#include <cstdint>
#include <vector>

#include "base/passable.h"
#include "network/network.h"

namespace jvx {

// The barriers of one level.
class CLevelBarriersImpl final : public CPassableI {
 public:
  bool IsPassable(DirectedEdge edge, float from, float to) const override;

  void Insert(DirectedEdge edge, float position, uint32_t id);
  // False when no barrier has that id.
  bool Remove(uint32_t id);
  void Clear() { barriers_ = std::vector<Barrier>(); }

 private:
  struct Barrier {
    DirectedEdge edge;
    float position;
    uint32_t id;
  };

  std::vector<Barrier>::const_iterator LowerBound(DirectedEdge edge, float position) const;

  std::vector<Barrier> barriers_;  // by edge, then by position
};

// The barriers of a network, which owns the collection.
class CBarriersCollectionImpl final : public CNetworkBarriersCollectionI {
 public:
  CBarriersCollectionImpl(CStreetsNetDataSourceI& network, uint32_t level_count)
      : network_(network), levels_(level_count) {}

  const CPassableI& OfLevel(uint32_t level) const { return levels_[level]; }

  bool AddBarrier(uint32_t record_id, float position, uint32_t id) override;
  bool RemoveBarrier(uint32_t id) override;
  void ClearBarriers() override;

 private:
  // Onto a directed edge of the first level, and onto each edge above that contains it.
  void InsertUpwards(DirectedEdge edge, float position, uint32_t id);

  CStreetsNetDataSourceI& network_;
  std::vector<CLevelBarriersImpl> levels_;
};

}  // namespace jvx
