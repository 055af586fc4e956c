/*
 * Decodes one block of an edge map and answers which lower edges a stretch of an upper edge
 * covers. The constructor reads two coded sections, the index of each edge's first entry and the
 * entries themselves, and checks both, so that MapEdgePart can index without further tests.
 * Entries are stored along the even directed edge; a question about the odd one is mirrored,
 * answered there and turned back at the end.
 */
#include "network/files/edge_map_block.h"

#include <algorithm>
#include <span>

#include "network/files/coded_values.h"

namespace jvx {
namespace {

// A stretch that reaches no further into a part does not touch it.
constexpr double kBorderTolerance = 0.00001;
// The raw bit that ends each entry.
constexpr uint64_t kLeastEntryBits = 1;

// Where `position` lies in `part`, as a percentage of that. A part without length gives its end.
double PositionWithin(Stretch part, double position) {
  // Position 30 in a part from 20 to 60 gives 25. For a part without length, 0 / 0 is not a number
  // and fails every comparison, which is why the next test is negated.
  const double percent = (position - part.from) / (part.to - part.from) * kEdgeEnd;
  if (!(percent < kEdgeEnd)) return kEdgeEnd;
  return percent > kEdgeStart ? percent : kEdgeStart;
}

}  // namespace

CEdgeMapBlockIm::CEdgeMapBlockIm(CCompStream& stream, EdgeId first_edge, uint32_t edge_count,
                                 uint32_t scale)
    : first_edge_(first_edge) {
  const uint32_t entry_count = ReadUInt32FromStream(stream);
  const uint32_t starts_address = ReadUInt32FromStream(stream);
  const uint32_t entries_address = ReadUInt32FromStream(stream);

  stream.SeekByte(starts_address);
  first_entries_ = DecodeNumbers<CNumLenDecompressor>(stream, edge_count);
  // With this end in place, the order check also proves that no index lies beyond the entries.
  // Starts 0, 2, 2 and 5 entries give the first edge entries 0 and 1, the second none and the
  // third 2 to 4.
  first_entries_.push_back(entry_count);
  ThrowArchiveBadIndexIfFalse(std::is_sorted(first_entries_.begin(), first_entries_.end()));

  stream.SeekByte(entries_address);
  CNumLenDecompressor ids, positions;
  StartDecoding(stream, ids, positions);
  // Comes before the allocation, so a damaged count cannot claim more entries than there are bits
  // left.
  stream.RequireRoomFor(entry_count, kLeastEntryBits);
  entries_ = MakeDecodedArray<Entry>(entry_count);
  LocalBitReader bits(stream.bits());
  for (Entry& entry : entries_) {
    const EdgeId lower = ids.Next(bits);
    ThrowArchiveBadIndexIfFalse(lower < kMaxEdgeCount);
    entry.start = static_cast<float>(positions.Next(bits)) / static_cast<float>(scale);
    const bool same_way = bits.ReadBit();
    entry.along_even = MakeDirectedEdge(lower, !same_way);
  }
}

void CEdgeMapBlockIm::MapEdgePart(DirectedEdge edge, Stretch stretch,
                                  CEdgesCollection& parts) const {
  // An edge before the block wraps round to a huge index and fails the range test below.
  const uint32_t index = EdgeOf(edge) - first_edge_;
  const bool has_parts =
      index < first_entries_.size() - 1 && first_entries_[index] < first_entries_[index + 1];
  const bool is_stretch =
      kEdgeStart <= stretch.from && stretch.from <= stretch.to && stretch.to <= kEdgeEnd;
  if (!has_parts || !is_stretch) ThrowIMException(ErrorCode::kBadValue);

  const std::span entries(entries_.data() + first_entries_[index],
                          entries_.data() + first_entries_[index + 1]);
  const size_t final = entries.size() - 1;
  const auto end_of = [&](size_t i) -> double {
    return i < final ? entries[i + 1].start : kEdgeEnd;
  };
  const auto bounds_of = [&](size_t i) {
    return Stretch{i > 0 ? entries[i].start : kEdgeStart, end_of(i)};
  };

  if (IsOdd(edge)) stretch = stretch.Mirrored();
  // Finds the first part that ends after the stretch begins, and then the first that reaches its
  // end. For parts starting at 0, 40 and 70, the stretch 40 to 70 gives the middle part alone. The
  // single point 40 gives first = 1 and last = 0, hence no parts.
  size_t first = 0;
  while (first < final && end_of(first) - stretch.from <= kBorderTolerance) ++first;
  size_t last = 0;
  while (last < final && end_of(last) - stretch.to < -kBorderTolerance) ++last;

  parts.clear();
  if (first > last) return;
  for (size_t i = first; i <= last; ++i) {
    parts.push_back({entries[i].along_even, {}, {entries[i].start, end_of(i)}});
  }
  // Only the outer parts are cut; when there is just one, it gets both ends.
  parts.front().range.from = PositionWithin(bounds_of(first), stretch.from);
  parts.back().range.to = PositionWithin(bounds_of(last), stretch.to);

  if (!IsOdd(edge)) return;
  // Going the other way, the last part comes first and each is crossed in the opposite direction.
  // The positions stay as they are, along the even edge.
  std::reverse(parts.begin(), parts.end());
  for (EdgePart& part : parts) part = {Opposite(part.edge), part.range.Mirrored(), part.positions};
}

}  // namespace jvx
