#include "network/files/topology_block.h"

#include <algorithm>
#include <numeric>
#include <utility>

#include "network/files/coded_values.h"

namespace jvx {
namespace {

constexpr uint32_t kCountGroupBits = 5;
// The raw bit that ends each edge record.
constexpr uint64_t kLeastEdgeBits = 1;

}  // namespace

CBlockReader::CBlockReader(CStreamHolder stream, uint32_t junction_count, uint32_t edge_count)
    : stream_(std::move(stream)), level_edges_(edge_count) {
  const uint32_t stars_address = ReadUInt32FromStream(*stream_);
  const uint32_t edges_address = ReadUInt32FromStream(*stream_);
  turns_address_ = ReadUInt32FromStream(*stream_);
  junction_count_ = ReadVarLengthBits(*stream_, kCountGroupBits);
  first_junction_ = ReadVarLengthBits(*stream_, kCountGroupBits);
  const uint32_t edge_records = ReadVarLengthBits(*stream_, kCountGroupBits);
  const uint32_t entry_count = ReadVarLengthBits(*stream_, kCountGroupBits);
  turn_count_ = ReadVarLengthBits(*stream_, kCountGroupBits);
  ThrowArchiveBadIndexIfFalse(uint64_t{first_junction_} + junction_count_ <= junction_count);
  ThrowArchiveBadIndexIfFalse(edge_records <= edge_count);

  stream_->SeekByte(stars_address);
  const std::vector<uint32_t> first_entries = DecodeNumbers<NumberRuns>(*stream_, junction_count_);
  stream_->SeekByte(edges_address);
  DecodeEdges(edge_records, junction_count, edge_count);
  BuildStars(first_entries, entry_count);
}

void CBlockReader::DecodeEdges(uint32_t count, uint32_t level_junctions, uint32_t level_edges) {
  CNumLenDecompressor junctions, distances, ids;
  WordRuns directions;
  StartDecoding(*stream_, junctions, distances, ids, directions);
  stream_->RequireRoomFor(count, kLeastEdgeBits);
  edges_ = MakeDecodedArray<Edge>(count);

  LocalBitReader bits(stream_->bits());
  for (Edge& edge : edges_) {
    const JunctionId one = junctions.Next(bits);
    const JunctionId other = one + distances.Next(bits);
    edge.lower = std::min(one, other);
    edge.higher = std::max(one, other);
    edge.id = ids.Next(bits);
    edge.flags.bits = static_cast<uint8_t>(NumberOf(directions.Next(bits)));
    if (bits.ReadBit()) edge.flags.bits |= DirectionFlags::kEvenInStoredOrder;
    ThrowArchiveBadIndexIfFalse(edge.higher < level_junctions && edge.id < level_edges);
  }
}

// The file may give a star more room than it has edges. Here the stars lie close together, and the
// stored places only serve as a check.
void CBlockReader::BuildStars(const std::vector<uint32_t>& first_entries, uint32_t entry_count) {
  const auto for_each_entry = [this](auto add) {
    for (const Edge& edge : edges_) {
      const DirectedEdge upward = MakeDirectedEdge(edge.id, false);
      if (const uint32_t star = edge.lower - first_junction_; star < junction_count_) {
        add(star, StarRecord{edge.higher, upward, edge.flags});
      }
      if (const uint32_t star = edge.higher - first_junction_; star < junction_count_) {
        add(star, StarRecord{edge.lower, Opposite(upward), edge.flags});
      }
    }
  };

  star_starts_.resize(junction_count_ + 1);
  for_each_entry([this](uint32_t star, const StarRecord&) { ++star_starts_[star + 1]; });
  for (uint32_t star = 0; star < junction_count_; ++star) {
    const uint32_t end = star + 1 < junction_count_ ? first_entries[star + 1] : entry_count;
    ThrowArchiveBadIndexIfFalse(uint64_t{first_entries[star]} + star_starts_[star + 1] <= end);
  }
  std::partial_sum(star_starts_.begin(), star_starts_.end(), star_starts_.begin());

  entries_.resize(star_starts_.back());
  std::vector<uint32_t> next = star_starts_;
  for_each_entry([&](uint32_t star, const StarRecord& entry) { entries_[next[star]++] = entry; });
}

std::optional<EdgeEnds> CBlockReader::GetEdgeEnds(DirectedEdge edge) {
  if (!edge_ids_) IndexEdges();
  const CBSearch::Range found = edge_ids_->Find(EdgeOf(edge));
  if (found.empty()) return std::nullopt;
  const Edge& stored = edges_[found.begin];
  const bool drivable = stored.flags.IsDrivable(edge);
  return IsOdd(edge) ? EdgeEnds{stored.higher, stored.lower, drivable}
                     : EdgeEnds{stored.lower, stored.higher, drivable};
}

void CBlockReader::IndexEdges() {
  std::erase_if(edges_, [this](const Edge& edge) {
    return edge.lower - first_junction_ >= junction_count_ &&
           edge.higher - first_junction_ >= junction_count_;
  });
  const auto by_id = [](const Edge& a, const Edge& b) { return a.id < b.id; };
  // A block often lists its edges in the order of their ids already.
  if (!std::is_sorted(edges_.begin(), edges_.end(), by_id)) {
    std::stable_sort(edges_.begin(), edges_.end(), by_id);
  }
  std::vector<EdgeId> ids(edges_.size());
  std::transform(edges_.begin(), edges_.end(), ids.begin(), [](const Edge& e) { return e.id; });
  edge_ids_.emplace(std::move(ids));
}

void CBlockReader::LoadTurns() {
  if (turn_count_ > 0) {
    stream_->SeekByte(turns_address_);
    CNumLenDecompressor ids;
    StartDecoding(*stream_, ids);
    // A pair costs at least two bits, unless its coding spends none on an id. Then each id is the
    // one before plus a fixed step, and sorted pairs of the level's edges are no more than those.
    if (const uint32_t least_bits = ids.LeastBitsEach(); least_bits > 0) {
      stream_->RequireRoomFor(turn_count_, 2 * least_bits);
    } else {
      ThrowArchiveBadIndexIfFalse(turn_count_ <= level_edges_);
    }
    std::vector<EdgeId> sources = MakeDecodedArray<EdgeId>(turn_count_);
    turn_targets_.resize(turn_count_);
    LocalBitReader bits(stream_->bits());
    for (uint32_t i = 0; i < turn_count_; ++i) {
      sources[i] = ids.Next(bits);
      turn_targets_[i] = ids.Next(bits);
    }
    turn_sources_ = CBSearch(std::move(sources));
  }
  turns_loaded_ = true;
}

}  // namespace jvx
