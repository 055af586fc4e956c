/*
 * Walks the directed edges at one junction within a topology block and prices the steps. Start or
 * StartAfterEdge fixes the block and the weights, Next moves to the next edge that passes the
 * filters, and the two getters price that edge and the turn between it and the arrival edge. What
 * depends on the arrival edge alone is worked out once per walk.
 */
#include "network/level/star_cursor.h"

#include "network/weights/manager.h"

namespace jvx {

void CStarCursor::Start(const StarStart& start, TopologyBlock block) {
  if (block_.get() != &block.reader) block_ = block.reader.Share(&block.reader);
  block_number_ = block.number;
  start_ = start;
  weight_ = nullptr;
  counterpart_ = nullptr;
  arrival_edge_.reset();
  Reset();
}

void CStarCursor::StartAfterEdge(const WeightedStarStart& start, TopologyBlock block,
                                 CWeightsEvalI* weight, CWeightsEvalI* counterpart,
                                 bool by_length) {
  // Start clears the weights and the arrival edge, so it has to run before they are set.
  Start(start.star, block);
  weight_ = weight;
  counterpart_ = weight ? counterpart : nullptr;
  by_length_ = by_length;
  arrival_edge_ = start.arrival_edge;
  arrival_.reset();
}

void CStarCursor::Reset() {
  const std::optional<StarState> star = block_->Reset(start_.junction, start_.direction);
  ThrowIMExceptionIfFalse(star.has_value());
  rest_ = *star;
}

bool CStarCursor::Next() {
  while (const std::optional<StarRecord> step = rest_.Next(start_.drivable_only)) {
    // The ends are learned before the filter, since they hold for an edge without values too.
    if (context_.ends)
      context_.ends->Learn(block_number_, start_.junction, start_.direction, *step);
    if (context_.edge_filter && !context_.edge_filter->PrepareEdge(EdgeOf(step->edge))) continue;
    directed_edge_ = step->edge;
    adjacent_junction_ = step->adjacent;
    flags_ = step->flags;
    return true;
  }
  return false;
}

std::optional<float> CStarCursor::GetEdgeWeight() {
  if (!weight_) return std::nullopt;
  // As the level reads a weight that differs by direction: by its counterpart against the order in
  // which the edge is stored.
  CWeightsEvalI& weight = counterpart_ && IsReversed() ? *counterpart_ : *weight_;
  return static_cast<float>(weight.GetWeightSimple(EdgeOf(directed_edge_)));
}

std::optional<float> CStarCursor::GetCost() {
  if (!arrival_edge_) return std::nullopt;
  if (!arrival_) arrival_ = PrepareArrival();

  const bool forbidden = block_->GetTurnWeight(EdgeOf(directed_edge_), arrival_->turns) ==
                         CBlockReader::kForbiddenTurn;
  if (forbidden && !context_.all_turns_enabled) return kProhibitedTurnCost;

  TurnKind kind = TurnKind::kUnknown;
  if (UsesSectors()) {
    // Sectors are compared in travel order, so a backward walk swaps them. From 3 to 9 is (9 - 3 +
    // 12) % 12 = 6 steps, straight on; from 3 to 12 it is 9, a left turn.
    const Sector step = GetEdgeEndSector(directed_edge_, !IsForward());
    kind = IsForward() ? TurnKindBetween(arrival_->sector, step)
                       : TurnKindBetween(step, arrival_->sector);
  } else if (!by_length_ && IsBackOnArrivalEdge()) {
    kind = TurnKind::kUTurn;
  }
  return context_.turn_weights.GetTurnWeight(kind);
}

CStarCursor::Arrival CStarCursor::PrepareArrival() const {
  return {block_->BeginTurnCheck(EdgeOf(*arrival_edge_), start_.direction),
          UsesSectors() ? GetEdgeEndSector(*arrival_edge_, IsForward()) : kUnknownSector};
}

Sector CStarCursor::GetEdgeEndSector(DirectedEdge edge, bool where_travel_stops) const {
  const bool reversed = ReadDirection(*context_.direction, edge).IsReversed(edge);
  // The stored order decides which azimuth is wanted: travel along a reversed edge stops at its
  // stored start, so there the from azimuth is read.
  CWeightsEvalI& azimuth =
      where_travel_stops != reversed ? *context_.to_azimuth : *context_.from_azimuth;
  return SectorOfAzimuth(azimuth.GetWeight(EdgeOf(edge)));
}

}  // namespace jvx
