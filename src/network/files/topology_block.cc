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
  edges_indexed_ = false;
  decoder_ = std::move(decoder);
  stream_ = std::move(stream);
  level_edges_ = edge_count;
  turns_ = turns;
}

std::optional<EdgeEnds> CBlockReader::GetEdgeEnds(DirectedEdge edge) {
  if (!edges_indexed_) IndexEdges();
  const CBSearch::Range found = edge_ids_.Find(EdgeOf(edge));
  if (found.empty()) return std::nullopt;
  const uint32_t entry = stars_.record_entries.items()[found.begin];
  const StarRecord& stored = stars_.entries.items()[entry];
  // The entry of a record's lower junction leads upward, along the even directed edge.
  const JunctionId junction = stars_.JunctionOfEntry(entry);
  const bool upward = !IsOdd(stored.edge);
  const JunctionId lower = upward ? junction : stored.adjacent;
  const JunctionId higher = upward ? stored.adjacent : junction;
  const bool drivable = stored.flags.IsDrivable(edge);
  return IsOdd(edge) ? EdgeEnds{higher, lower, drivable} : EdgeEnds{lower, higher, drivable};
}

void CBlockReader::IndexEdges() {
  const std::span<uint32_t> records = stars_.record_entries.items();
  const std::span<const StarRecord> entries = stars_.entries.items();
  const auto id_of = [&](uint32_t entry) { return EdgeOf(entries[entry].edge); };
  // A block often lists its edges in the order of their ids already. Otherwise the first record of
  // an edge stays first: its ends are the ones that the block gives.
  const auto by_id = [&](uint32_t a, uint32_t b) { return id_of(a) < id_of(b); };
  if (!std::is_sorted(records.begin(), records.end(), by_id)) {
    std::stable_sort(records.begin(), records.end(), by_id);
  }
  edge_ids_.Rebuild(static_cast<uint32_t>(records.size()),
                    [&](uint32_t i) { return id_of(records[i]); });
  edges_indexed_ = true;
}

void CBlockReader::LoadTurns() {
  decoder_->DecodeTurns(*stream_, turns_, level_edges_, turn_sources_, turn_targets_);
  turns_loaded_ = true;
}

}  // namespace jvx
