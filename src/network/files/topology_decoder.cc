#include "network/files/topology_decoder.h"

#include <algorithm>
#include <limits>
#include <numeric>
#include <type_traits>

#include "storage/codec/room.h"

namespace jvx {
namespace {

constexpr uint32_t kCountGroupBits = 5;
// The raw bit that ends each edge record.
constexpr uint64_t kLeastEdgeBits = 1;

// The number of a direction word that a run cannot hold, which no flags of a byte are.
constexpr uint16_t kTooLong = 0x100;

}  // namespace

// Puts each entry straight into the room that the file gives its star. Unsigned, so that a junction
// of another block is far beyond the count. A star with more entries than its room spills into the
// next one's, or past the table, where nothing is stored: either way it ends beyond its room, which
// Finish finds, and then the block is decoded again the other way. So the loop only keeps the
// entries within the table, and needs neither the rooms' ends nor a flag.
//
// Each star's next entry is kept in the place of the start of the star after it, which it reaches
// when the star is full: the table's starts are then those of the file.
class TopologyDecoder::Placing {
 public:
  // Inline, so that the loop keeps the fields in registers rather than the object in memory.
  [[gnu::always_inline]] Placing(TopologyDecoder& decoder, const EdgeRange& range)
      : first_(decoder.stars_.first_junction),
        junction_count_(decoder.stars_.junction_count),
        entry_count_(range.entries),
        next_(MakeNext(decoder)),
        entries_(decoder.stars_.entries.Extend(range.entries)),
        record_entries_(decoder.stars_.record_entries.MakeRoom(range.records)),
        next_record_(record_entries_),
        decoder_(decoder) {}

  [[gnu::always_inline]] void Add(JunctionId lower, JunctionId higher, EdgeId id,
                                  DirectionFlags flags) {
    const DirectedEdge upward = MakeDirectedEdge(id, false);
    const uint32_t lower_star = lower - first_;
    const uint32_t higher_star = higher - first_;
    if (lower_star < junction_count_) {
      Place(lower_star, {higher, upward, flags}, true);
      if (higher_star < junction_count_) Place(higher_star, {lower, Opposite(upward), flags});
    } else if (higher_star < junction_count_) {
      Place(higher_star, {lower, Opposite(upward), flags}, true);
    }
  }

  // Whether every star filled its room, which ends where the next one starts, the last at the end
  // of the table.
  bool Finish() {
    decoder_.stars_.record_entries.Commit(static_cast<size_t>(next_record_ - record_entries_));
    const uint32_t* const starts = decoder_.first_entries_.items().data();
    return std::equal(next_, next_ + junction_count_ - 1, starts + 1) &&
           next_[junction_count_ - 1] == entry_count_;
  }

 private:
  // The stars' starts as the file gives them, each in the place of the star after it, and the
  // first one, 0, in its own too; CanPlace has found that there is one, and that it is 0.
  static uint32_t* MakeNext(TopologyDecoder& decoder) {
    const std::span<const uint32_t> first_entries = decoder.first_entries_.items();
    StarTable& stars = decoder.stars_;
    stars.starts.Clear();
    uint32_t* const starts = stars.starts.Extend(first_entries.size() + 1);
    starts[0] = 0;
    std::copy(first_entries.begin(), first_entries.end(), starts + 1);
    stars.entries.Clear();
    stars.record_entries.Clear();
    return starts + 1;
  }

  // `first` where the entry is the first that its record adds. Where the file's starts are out of
  // order, a star's next entry may come round past 2^32 into another star's room, within the table:
  // Finish then finds a star that does not end where the next one starts.
  [[gnu::always_inline]] void Place(uint32_t star, const StarRecord& entry, bool first = false) {
    const uint32_t at = next_[star];
    next_[star] = at + 1;
    if (first) *next_record_++ = at;
    if (at < entry_count_) [[likely]]
      entries_[at] = entry;
  }

  const JunctionId first_;
  const uint32_t junction_count_;
  const uint32_t entry_count_;
  uint32_t* const next_;
  StarRecord* const entries_;
  uint32_t* const record_entries_;
  uint32_t* next_record_;
  TopologyDecoder& decoder_;
};

// Keeps the records for BuildStars, and counts each star's entries in the place of the star after
// it, for the sums that make the starts.
class TopologyDecoder::Gathering {
 public:
  Gathering(TopologyDecoder& decoder, const EdgeRange& range)
      : first_(decoder.stars_.first_junction),
        junction_count_(decoder.stars_.junction_count),
        counts_(MakeCounts(decoder.stars_)),
        decoder_(decoder) {
    decoder.edges_.Clear();
    decoder.edges_.Extend(range.records);
  }

  [[gnu::always_inline]] void Add(JunctionId lower, JunctionId higher, EdgeId id,
                                  DirectionFlags flags) {
    decoder_.edges_.items()[records_++] = {lower, higher, id, flags};
    if (const uint32_t star = lower - first_; star < junction_count_) ++counts_[star];
    if (const uint32_t star = higher - first_; star < junction_count_) ++counts_[star];
  }
  bool Finish() { return true; }

 private:
  static uint32_t* MakeCounts(StarTable& stars) {
    stars.starts.Clear();
    uint32_t* const counts = stars.starts.Extend(uint64_t{stars.junction_count} + 1);
    std::fill_n(counts, stars.junction_count + 1, 0);
    return counts + 1;
  }

  const JunctionId first_;
  const uint32_t junction_count_;
  uint32_t* const counts_;
  TopologyDecoder& decoder_;
  size_t records_ = 0;
};

// The record codings' state lives in registers, which makes this loop several times faster than
// one of the decompressors' own Next. The forms are what the number codings allow, and `Sink` what
// becomes of each record: it returns false where the block cannot be decoded so.
template <TopologyDecoder::Form kJunctions, TopologyDecoder::Form kDistances,
          TopologyDecoder::Form kIds, typename Sink>
bool TopologyDecoder::DecodeWith(BitReader& home, const EdgeRange& range) {
  constexpr bool kPlainRuns = kJunctions != Form::kAny;
  BitReader bits = home;  // its address is never taken
  // The window is topped up once a record, so as to hold its three numbers, where their codes are
  // short, and its raw bit.
  constexpr uint32_t kRecordBits = kJunctionCodeBits + 2 * CNumLenDecompressor::kShortCodeBits + 1;
  CNumLenDecompressor::InPlace<kJunctionCodeBits> junctions(junctions_, short_junctions_);
  CNumLenDecompressor::InPlace<> distances(distances_, short_distances_);
  CNumLenDecompressor::InPlace<> ids(ids_, short_ids_);
  using Directions = std::conditional_t<kPlainRuns, WordRuns::InPlace, WordRuns::InRegisters>;
  Directions directions = [&] {
    if constexpr (kPlainRuns)
      return Directions(directions_, short_direction_runs_);
    else
      return Directions(directions_);
  }();
  Sink sink(*this, range);
  // Copies, which the stores of the sink cannot change.
  const uint32_t level_junctions = range.level_junctions;
  const uint32_t level_edges = range.level_edges;
  const std::span<const uint16_t> direction_numbers(direction_numbers_);
  uint32_t direction_bits = 0;
  for (uint32_t left = range.records; left > 0; --left) {
    bits.FillTo(kRecordBits);
    const JunctionId one = junctions.Next<kJunctions>(bits);
    const JunctionId other = one + distances.Next<kDistances>(bits);
    const EdgeId id = ids.Next<kIds>(bits);
    if constexpr (kPlainRuns) {
      if (uint16_t number;
          directions.StartsRun(bits, direction_codes_, direction_numbers, kTooLong, number)) {
        direction_bits = number;
      }
    } else if (ByteString word; directions.StartsRun(bits, word)) {
      direction_bits = static_cast<uint8_t>(NumberOf(word));
    }
    const DirectionFlags flags{direction_bits |
                               (bits.ReadBit() ? DirectionFlags::kEvenInStoredOrder : 0)};
    // The distance is unsigned, so the other end is the lower one only where the sum wraps.
    const bool wraps = other < one;
    const JunctionId lower = wraps ? other : one;
    const JunctionId higher = wraps ? one : other;
    ThrowArchiveBadIndexIfFalse(higher < level_junctions && id < level_edges);
    sink.Add(lower, higher, id, flags);
  }
  junctions.Save();
  distances.Save();
  ids.Save();
  directions.Save();
  home = bits;
  return sink.Finish();
}

template <typename Sink>
bool TopologyDecoder::DecodeRecords(CCompStream& stream, const EdgeRange& range) {
  StartDecoding(stream, junctions_, distances_, ids_, directions_);
  short_junctions_.Build(junctions_);
  short_distances_.Build(distances_);
  short_ids_.Build(ids_);
  stream.RequireRoomFor(range.records, kLeastEdgeBits);
  const Form forms[] = {junctions_.form(), distances_.form(), ids_.form()};
  LocalBitReader bits(stream.bits());
  if (!WordRuns::InRegisters(directions_).HasPlainLengths() || directions_.values().repeats() ||
      std::find(std::begin(forms), std::end(forms), Form::kAny) != std::end(forms)) {
    return DecodeWith<Form::kAny, Form::kAny, Form::kAny, Sink>(bits, range);
  }
  NumberDirections();
  // Each coding's form as a type, for the loop that leaves out what it allows.
  const auto with = [](Form form, auto then) {
    return form == Form::kBased ? then(std::integral_constant<Form, Form::kBased>())
                                : then(std::integral_constant<Form, Form::kRelative>());
  };
  return with(forms[0], [&](auto junctions) {
    return with(forms[1], [&](auto distances) {
      return with(forms[2], [&](auto ids) {
        return DecodeWith<junctions(), distances(), ids(), Sink>(bits, range);
      });
    });
  });
}

void TopologyDecoder::NumberDirections() {
  const CWordDecompressor& words = directions_.values();
  direction_numbers_.clear();
  for (uint32_t index = 0; index < words.size(); ++index) {
    const ByteString word = words.Get(index);
    direction_numbers_.push_back(directions_.MayHold(word) ? static_cast<uint8_t>(NumberOf(word))
                                                           : kTooLong);
  }
  words.BuildIndexLookup(direction_codes_, [this](uint32_t index, uint8_t length) {
    if (index < direction_numbers_.size() && direction_numbers_[index] != kTooLong) {
      return DirectionCode{index, direction_numbers_[index], length};
    }
    return DirectionCode{index, kTooLong, kNotInLookup};
  });
  directions_.BuildShortCodes(short_direction_runs_);
}

TurnSection TopologyDecoder::Decode(CCompStream& stream, uint32_t level_junctions,
                                    uint32_t level_edges) {
  const uint32_t stars_address = ReadUInt32FromStream(stream);
  const uint32_t edges_address = ReadUInt32FromStream(stream);
  TurnSection turns{.address = ReadUInt32FromStream(stream)};
  stars_.junction_count = ReadVarLengthBits(stream, kCountGroupBits);
  stars_.first_junction = ReadVarLengthBits(stream, kCountGroupBits);
  const uint32_t edge_records = ReadVarLengthBits(stream, kCountGroupBits);
  const uint32_t entry_count = ReadVarLengthBits(stream, kCountGroupBits);
  turns.count = ReadVarLengthBits(stream, kCountGroupBits);
  ThrowArchiveBadIndexIfFalse(uint64_t{stars_.first_junction} + stars_.junction_count <=
                              level_junctions);
  ThrowArchiveBadIndexIfFalse(edge_records <= level_edges);

  stream.SeekByte(stars_address);
  first_entries_.Clear();
  StartNumbers(stream, first_entry_runs_, stars_.junction_count);
  first_entry_runs_.BuildShortCodes(first_entry_codes_);
  {
    LocalBitReader bits(stream.bits());
    first_entry_runs_.DecodeInto(
        bits, std::span(first_entries_.Extend(stars_.junction_count), stars_.junction_count),
        first_entry_codes_);
  }
  const EdgeRange range{edge_records, entry_count, level_junctions, level_edges};
  // A file whose stars fill the room that it gives them exactly, as a writer lays them out, is
  // decoded in one pass; any other in two.
  if (CanPlace(entry_count, edge_records)) {
    stream.SeekByte(edges_address);
    if (DecodeRecords<Placing>(stream, range)) {
      stars_.FitRoom();
      return turns;
    }
  }
  stream.SeekByte(edges_address);
  DecodeRecords<Gathering>(stream, range);
  BuildStars(entry_count);
  return turns;
}

bool TopologyDecoder::CanPlace(uint32_t entry_count, uint32_t edge_records) const {
  // Each record adds at most two entries, and their count stays below 2^32. So where Finish finds
  // each star ending where the next one starts, from a first start of 0, each start is the count of
  // the entries before it, and the starts need no check of their own: starts out of order or beyond
  // the table only cost the pass.
  if (entry_count > 2 * uint64_t{edge_records}) return false;
  if (2 * uint64_t{edge_records} > std::numeric_limits<uint32_t>::max()) return false;
  const std::span<const uint32_t> first_entries = first_entries_.items();
  return !first_entries.empty() && first_entries.front() == 0;
}

// The file may give a star more room than it has edges. Here the stars lie close together, and the
// stored places only serve as a check.
void TopologyDecoder::BuildStars(uint32_t entry_count) {
  const JunctionId first = stars_.first_junction;
  const uint32_t junction_count = stars_.junction_count;
  const std::span<const uint32_t> first_entries = first_entries_.items();
  const std::span<uint32_t> starts = stars_.starts.items();
  for (uint32_t star = 0; star < junction_count; ++star) {
    const uint32_t end = star + 1 < junction_count ? first_entries[star + 1] : entry_count;
    ThrowArchiveBadIndexIfFalse(uint64_t{first_entries[star]} + starts[star + 1] <= end);
  }
  std::partial_sum(starts.begin(), starts.end(), starts.begin());

  next_entries_.Clear();
  uint32_t* const next = next_entries_.Extend(junction_count);
  std::copy_n(starts.begin(), junction_count, next);
  stars_.entries.Clear();
  StarRecord* const entries = stars_.entries.Extend(starts.back());
  stars_.record_entries.Clear();
  uint32_t* const record_entries = stars_.record_entries.MakeRoom(edges_.size());
  size_t records = 0;
  for (const Edge& edge : edges_.items()) {
    const DirectedEdge upward = MakeDirectedEdge(edge.id, false);
    const uint32_t lower = edge.lower - first;
    const uint32_t higher = edge.higher - first;
    if (lower < junction_count) {
      record_entries[records++] = next[lower];
      entries[next[lower]++] = {edge.higher, upward, edge.flags};
      if (higher < junction_count)
        entries[next[higher]++] = {edge.lower, Opposite(upward), edge.flags};
    } else if (higher < junction_count) {
      record_entries[records++] = next[higher];
      entries[next[higher]++] = {edge.lower, Opposite(upward), edge.flags};
    }
  }
  stars_.record_entries.Commit(records);
  stars_.FitRoom();
}

void TopologyDecoder::DecodeTurns(CCompStream& stream, TurnSection turns, uint32_t level_edges,
                                  CBSearch& sources, std::vector<EdgeId>& targets) {
  const uint32_t count = turns.count;
  targets.clear();
  if (count == 0) {
    sources.Rebuild(0, [](uint32_t) { return EdgeId{0}; });
    FitTo(targets, 0);
    return;
  }
  stream.SeekByte(turns.address);
  StartDecoding(stream, turn_ids_);
  // A pair costs at least two bits, unless its coding spends none on an id. Then each id is the
  // one before plus a fixed step, and sorted pairs of the level's edges are no more than those.
  if (const uint32_t least_bits = turn_ids_.LeastBitsEach(); least_bits > 0) {
    stream.RequireRoomFor(count, 2 * least_bits);
  } else {
    ThrowArchiveBadIndexIfFalse(count <= level_edges);
  }
  FitTo(targets, CheckedArrayLength<EdgeId>(count));
  targets.resize(count);
  LocalBitReader bits(stream.bits());
  // Each pair is its first edge and then its second.
  sources.Rebuild(count, [&](uint32_t i) {
    const EdgeId source = turn_ids_.Next(bits);
    targets[i] = turn_ids_.Next(bits);
    return source;
  });
}

}  // namespace jvx
