#include "network/files/topology_block.h"

#include <algorithm>
#include <utility>

namespace jvx {

CBlockReader::CBlockReader(CStreamHolder stream, uint32_t edge_count, TurnSection turns,
                           Counted<TopologyDecoder> decoder) {
  Rebind(std::move(stream), edge_count, turns, std::move(decoder));
}

void CBlockReader::Rebind(CStreamHolder stream, uint32_t edge_count, TurnSection turns,
                          Counted<TopologyDecoder> decoder) {
  std::swap(stars_, decoder->stars());
  turns_loaded_ = false;
  edges_sorted_ = false;
  decoder_ = std::move(decoder);
  stream_ = std::move(stream);
  level_edges_ = edge_count;
  turns_ = turns;
}

std::optional<EdgeEnds> CBlockReader::GetEdgeEnds(DirectedEdge edge) {
  if (!edges_sorted_) SortEdges();
  const std::span<const uint32_t> records = stars_.record_entries.items();
  const std::span<const StarRecord> entries = stars_.entries.items();
  const EdgeId id = EdgeOf(edge);
  const auto found = std::lower_bound(
      records.begin(), records.end(), id,
      [&](uint32_t entry, EdgeId key) { return EdgeOf(entries[entry].edge) < key; });
  if (found == records.end() || EdgeOf(entries[*found].edge) != id) return std::nullopt;
  const StarRecord& stored = entries[*found];
  // The entry of a record's lower junction leads upward, along the even directed edge.
  const JunctionId junction = stars_.JunctionOfEntry(*found);
  const bool upward = !IsOdd(stored.edge);
  const JunctionId lower = upward ? junction : stored.adjacent;
  const JunctionId higher = upward ? stored.adjacent : junction;
  const bool drivable = stored.flags.IsDrivable(edge);
  return IsOdd(edge) ? EdgeEnds{higher, lower, drivable} : EdgeEnds{lower, higher, drivable};
}

void CBlockReader::SortEdges() {
  const std::span<uint32_t> records = stars_.record_entries.items();
  const std::span<const StarRecord> entries = stars_.entries.items();
  // A block often lists its edges in the order of their ids already. Otherwise the first record of
  // an edge stays first: its ends are the ones that the block gives.
  const auto by_id = [&](uint32_t a, uint32_t b) {
    return EdgeOf(entries[a].edge) < EdgeOf(entries[b].edge);
  };
  if (!std::is_sorted(records.begin(), records.end(), by_id)) {
    std::stable_sort(records.begin(), records.end(), by_id);
  }
  edges_sorted_ = true;
}

void CBlockReader::LoadTurns() {
  decoder_->DecodeTurns(*stream_, turns_, level_edges_, turn_sources_, turn_targets_);
  turns_loaded_ = true;
}

}  // namespace jvx
