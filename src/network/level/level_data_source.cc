/*
 * Answers queries about one level by joining its topology blocks, weights, record table, turn data
 * and level maps. Junction queries go through BlockOf, which checks the range and fetches the
 * block; edge queries find their block through a weight that holds its number. Small memos stand
 * before the slower reads, and FlushCaches empties them along with the caches below. One embedded
 * cursor serves stars while it is free, and its count also decides whether weights may be added.
 */
#include "network/level/level_data_source.h"

#include "base/exception.h"

namespace jvx {
namespace {

// Turns an empty look-up into kBadValue, the error that callers get for an element that the level
// lacks.
template <typename T>
T ElementOrThrow(const std::optional<T>& found) {
  if (!found) ThrowIMException(ErrorCode::kBadValue);
  return *found;
}

}  // namespace

uint32_t CNetLevelDataSource::GetElementCount(ElementKind kind) const {
  switch (kind) {
    case ElementKind::kJunction:
      return provider_->topology().GetJunctionCount();
    case ElementKind::kEdge:
      // The file counts undirected edges, and each has two directed ones.
      return 2 * provider_->topology().GetEdgeCount();
    case ElementKind::kTurn:
      return turns_ ? turns_->GetRowCount(number_) : 0;
  }
  return 0;
}

Counted<CStarCursorI> CNetLevelDataSource::GetStarCursor(const StarStart& start) {
  // The cursor is held by its count, so when BlockOf throws for a bad junction it is given back.
  Counted<CStarCursor> cursor = AcquireStarCursor();
  cursor->Start(start, BlockOf(start.junction));
  return cursor;
}

Counted<CStarCursorI> CNetLevelDataSource::GetWeightedStarCursor(const WeightedStarStart& start) {
  const CNetWeightInfoIm* weight = weights().GetAt(start.weight);
  Counted<CStarCursor> cursor = AcquireStarCursor();
  // An index out of range gives null evaluators here instead of an exception.
  cursor->StartAfterEdge(start, BlockOf(start.star.junction), weight ? weight->edge.get() : nullptr,
                         weight ? weight->counterpart.get() : nullptr,
                         start.weight == length_weight_);
  return cursor;
}

Counted<CStarCursor> CNetLevelDataSource::AcquireStarCursor() {
  // A star begun while the embedded cursor is still held, as in a nested walk, gets a cursor of
  // its own on the heap.
  if (!IsCursorInUse()) return cursor_.Share(&cursor_);
  return MakeCounted<CStarCursor>(this, Residence::kHeap, star_context_);
}

TopologyBlock CNetLevelDataSource::BlockOf(JunctionId junction) const {
  const CTopoBlockReaderImpl& file = provider_->topology();
  // Tested before the file is asked for the block, since that look-up is only meaningful for a
  // junction below the count.
  if (junction >= file.GetJunctionCount()) ThrowIMException(ErrorCode::kBadValue);
  const uint32_t number = file.BlockOf(junction);
  return {number, topology_.GetBlock(number)};
}

DirectedEdge CNetLevelDataSource::FirstEdgeOfJunction(JunctionId junction) {
  std::optional<StarState> star = BlockOf(junction).reader.Reset(junction, StarDirection::kForward);
  const std::optional<StarRecord> first = star ? star->Next() : std::nullopt;
  // A missing star and a star without edges both end here as kCheckFailed, while a junction out of
  // range has already thrown kBadValue in BlockOf.
  ThrowIMExceptionIfFalse(first.has_value());
  return first->edge;
}

EdgeJunctions CNetLevelDataSource::GetEdgeEnds(DirectedEdge edge) {
  const EdgeEnds ends = FindEdgeEnds(edge);
  if (!ends.drivable) ThrowIMException(ErrorCode::kBadValue);
  return {ends.from, ends.to};
}

EdgeJunctions CNetLevelDataSource::GetEdgeEndsAnyway(DirectedEdge edge) {
  const EdgeEnds ends = FindEdgeEnds(edge);
  return {ends.from, ends.to};
}

EdgeEnds CNetLevelDataSource::FindEdgeEnds(DirectedEdge edge) {
  // Tries the edge last asked for, then the memo, and only then searches the topology block. The
  // block number is read first because the memo answers only for a matching block.
  if (ends_edge_ != edge) {
    const auto block = WeightToInteger<uint32_t>(block_id_->GetWeightSimple(EdgeOf(edge)));
    const std::optional<EdgeEnds> known = ends_memo_.Find(edge, block);
    ends_ = known ? *known : ElementOrThrow(topology_.GetBlock(block).GetEdgeEnds(edge));
    // Set last, so that a look-up that throws leaves the former edge paired with its own ends.
    ends_edge_ = edge;
  }
  return ends_;
}

EdgeTableRecord CNetLevelDataSource::GetEdgeRecord(DirectedEdge edge) {
  return {ElementOrThrow(provider_->records().GetRecordOfEdge(EdgeOf(edge))), !IsReversed(edge)};
}

DirectedEdgeOfRecord CNetLevelDataSource::GetDirectedEdgeOfRecord(uint32_t record_id,
                                                                  bool stored_order) {
  const EdgeId edge = EdgeOfRecord(record_id);
  // The flags describe both directions, so the even edge serves to fetch them; Directed then picks
  // the one that runs as `stored_order` asks.
  const DirectionFlags direction = weights().GetDirection(MakeDirectedEdge(edge, false));
  const DirectedEdge directed = direction.Directed(edge, stored_order);
  return {directed, direction.IsDrivable(directed)};
}

uint32_t CNetLevelDataSource::GetRecordDrivability(uint32_t record_id) {
  const DirectedEdge even = MakeDirectedEdge(EdgeOfRecord(record_id), false);
  const DirectionFlags direction = weights().GetDirection(even);
  // Adds two truth values: 0 for a closed edge, 1 for one-way, 2 for both ways.
  return direction.IsDrivable(even) + direction.IsDrivable(Opposite(even));
}

EdgeId CNetLevelDataSource::EdgeOfRecord(uint32_t record_id) const {
  return ElementOrThrow(provider_->records().GetEdgeOfRecord(record_id));
}

bool CNetLevelDataSource::AddWeight(std::u16string_view name, FormulaMode mode,
                                    std::u16string_view formula) {
  // Comes before the name test, so even a name already taken gives false while the cursor is held.
  if (IsCursorInUse()) return false;
  return FindWeight(name) || catalogue_.AddWeight({name, mode, formula});
}

CEditableWeightsEval& CNetLevelDataSource::Editable(uint32_t weight) const {
  const CNetWeightInfoIm* info = weights().GetAt(weight);
  // An unknown index and a weight that cannot be edited fail alike.
  if (!info || !info->editable) ThrowIMException(ErrorCode::kBadValue);
  return *info->editable;
}

Counted<CTimeZoneConverterI> CNetLevelDataSource::GetTimeZoneConverter() const {
  // The converter asks this level for the zones of junctions.
  CTimeZoneConverterI* zones = catalogue_.sources().zones.get();
  return zones ? Share(zones) : nullptr;
}

TurnParticipationCodes CNetLevelDataSource::GetTurnParticipationOfBoth(DirectedEdge edge) {
  ThrowIMExceptionIfFalse(HasTurnParticipation());
  // The low bits are those of the even directed edge.
  constexpr uint32_t kBitsPerDirection = 2;
  constexpr uint32_t kCodeMask = (1U << kBitsPerDirection) - 1;
  const std::optional<uint32_t> known = participation_.Find(EdgeOf(edge));
  const uint32_t codes = known ? *known : ReadParticipation(EdgeOf(edge));
  // With codes 9, binary 1001, the even edge has 1 and the odd one 2; asked for the odd edge, the
  // result is {2, 1}.
  const uint32_t even = codes & kCodeMask;
  const uint32_t odd = codes >> kBitsPerDirection & kCodeMask;
  return IsOdd(edge) ? TurnParticipationCodes{odd, even} : TurnParticipationCodes{even, odd};
}

uint32_t CNetLevelDataSource::ReadParticipation(EdgeId edge) {
  const auto codes =
      static_cast<uint32_t>(WeightToInteger<int32_t>(turn_participation_->GetWeightSimple(edge)));
  // Stored under the undirected edge, so a later question about the opposite direction can be
  // answered from the same entry.
  participation_.Learn(edge, codes);
  return codes;
}

JunctionId CNetLevelDataSource::LookupJunction(JunctionId junction) {
  ThrowIMExceptionIfFalse(junction_map_.has_value());
  return junction_map_->Lookup(junction);
}

void CNetLevelDataSource::MapEdgePartInto(DirectedEdge edge, Stretch stretch,
                                          CEdgesCollection& parts) {
  // Only the edge map is tested, as LookupJunction tests only the junction map; HasLevelMaps asks
  // for both.
  ThrowIMExceptionIfFalse(edge_map_ != nullptr);
  edge_map_->MapEdgePart(edge, stretch, parts);
}

void CNetLevelDataSource::FlushCaches() {
  ends_memo_.Clear();
  ForgetParticipation();
  cache_->FlushLevel();
  GetLevelTable()->ClearCache();
  catalogue_.Flush();
  // The turns database is shared by the network's levels, so only this level's sections are
  // dropped.
  if (turns_) turns_->FlushSections(number_);
}

}  // namespace jvx
