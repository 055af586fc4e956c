#pragma once

#include <optional>

#include "base/counted.h"
#include "network/files/topology_block.h"
#include "network/level/edge_ends_memo.h"
#include "network/level/sectors.h"
#include "network/level/star.h"

namespace jvx {

class CWeightsManagerI;

// What the cursors of a level share. The level owns it, and all that it points to.
struct StarContext {
  CWeightsManagerI* edge_filter = nullptr;  // null when every edge has values
  CWeightsEvalI* direction = nullptr;
  // Both are null when turns are not priced by their angle.
  CWeightsEvalI* from_azimuth = nullptr;
  CWeightsEvalI* to_azimuth = nullptr;
  CTurnWeightsIm turn_weights = {};
  bool all_turns_enabled = false;
  EdgeEndsMemo* ends = nullptr;  // learns the ends of the edges walked; may be null
};

// A topology block of a level, with its number there.
struct TopologyBlock {
  uint32_t number;
  CBlockReader& reader;
};

class CStarCursor final : public CStarCursorI, public CountedObject {
 public:
  CStarCursor(CUnkParentI* level, Residence residence, const StarContext& context)
      : CountedObject(level, residence), context_(context) {}

  // Both throw kCheckFailed when `block` lacks the junction.
  void Start(const StarStart& start, TopologyBlock block);
  // `weight` may be null, and `counterpart`, read in its place against the stored order, too.
  // Turns add nothing to a search by length.
  void StartAfterEdge(const WeightedStarStart& start, TopologyBlock block, CWeightsEvalI* weight,
                      CWeightsEvalI* counterpart, bool by_length);
  // The cursor must be started again before it is used.
  void ReleaseTopology() { block_.Reset(); }

  void Reset() override;
  bool Next() override;
  std::optional<float> GetEdgeWeight() override;
  std::optional<float> GetCost() override;

 private:
  // Worked out at the first cost of a walk.
  struct Arrival {
    TurnState turns;
    Sector sector;
  };

  bool IsForward() const { return start_.direction == StarDirection::kForward; }
  bool UsesSectors() const { return context_.from_azimuth && weight_ && !by_length_; }
  Arrival PrepareArrival() const;
  // At the end where travel along the edge stops, or else where it starts.
  Sector GetEdgeEndSector(DirectedEdge edge, bool where_travel_stops) const;

  const StarContext& context_;
  Counted<CBlockReader> block_;
  uint32_t block_number_ = 0;
  StarStart start_;
  StarState rest_;
  CWeightsEvalI* weight_ = nullptr;
  CWeightsEvalI* counterpart_ = nullptr;
  bool by_length_ = false;
  std::optional<Arrival> arrival_;
};

}  // namespace jvx
