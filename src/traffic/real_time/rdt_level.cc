/*
 * Turns an element id and a time into a value in four steps: the bit array says whether the
 * element has values, the finder names the layers that hold the time, a layer's block table gives
 * the offset of a chain, and the chain gives the raw integer. The constructor reads just the
 * header, the layer chain and the attribute; the rest is loaded on demand and kept in the reader's
 * pool under the level's number. The loads share one stream, so each sets its own position first.
 * Damage met on the way becomes the engine exception that names the file.
 */
#include "traffic/real_time/rdt_level.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <unordered_set>

#include "base/checked.h"
#include "base/exception.h"
#include "network/time/zones.h"
#include "storage/codec/dispatcher_factory.h"
#include "storage/stream/bit_reader.h"
#include "traffic/real_time/rdt_reader.h"

namespace jvx {
namespace {

constexpr uint32_t kNone = 0xFFFFFFFF;
// Must stay equal to 1 << kBitBlockShift, since block numbers come from the shift and bit
// positions from the mask kBitsPerBlock - 1.
constexpr uint32_t kBitsPerBlock = 32768;
constexpr uint32_t kBitBlockShift = 15;
constexpr uint32_t kBytesPerBitBlock = kBitsPerBlock / 8;
constexpr uint32_t kLevelHeaderBytes = 36;
constexpr uint32_t kBlockRecordBytes = 28;
constexpr uint32_t kSequentialFinder = 1;

constexpr uint32_t kIdSourceBitArray = 0;
constexpr uint32_t kIdSourceStored = 1;
constexpr uint32_t kPlainCoding = 1;

// What an object is charged in the pool.
constexpr uint64_t kBitArrayBlockCharge = 72;
constexpr uint64_t kLayerCharge = 80;
constexpr uint64_t kBlockCharge = 152;

// kUnboundedTime of either sign marks an open end, which must not be shifted between time bases.
bool IsBounded(double time) { return std::abs(time) != kUnboundedTime; }

// The codings that give 32-bit integers.
void RequireIntegerCoding(uint32_t kind) {
  const auto rule = static_cast<RuleKind>(kind);
  ThrowNotSupportedIfFalse(rule == RuleKind::kNumLen || rule == RuleKind::kNum2Stream ||
                           rule == RuleKind::kRleNumLen);
}

uint32_t Read32(CCompStream& stream) { return ReadUInt32FromStream(stream); }

void SeekFor(CCompStream& stream, uint32_t offset, uint64_t bytes) {
  stream.SeekByte(offset);
  stream.RequireRoomFor(bytes, 8);
}

// Leaves the stream just behind the slice, because the caller reads on from there. The size
// depends on the kind: 4 bytes for kind 0, 20 for kind 1 and 28 for kind 2.
RdtTimeSlice ReadTimeSlice(CCompStream& stream) {
  stream.RequireRoomFor(4, 8);
  RdtTimeSlice slice;
  const uint32_t kind = Read32(stream);
  switch (kind) {
    case 0:
      return slice;
    case 1:
    case 2:
      stream.RequireRoomFor(kind == 1 ? 16 : 24, 8);
      slice.kind = static_cast<RdtSliceKind>(kind);
      slice.start = ReadDoubleFromStream(stream);
      slice.end = ReadDoubleFromStream(stream);
      // A NaN in either bound fails this comparison too; equal bounds pass.
      ThrowArchiveBadIndexIfFalse(slice.end >= slice.start);
      if (kind == 2) {
        slice.period = ReadDoubleFromStream(stream);
        ThrowArchiveBadIndexIfFalse(slice.period > 0);
      }
      return slice;
    default: {
      stream.RequireRoomFor(4, 8);
      // Other kinds carry their own byte length, so they can be skipped; ReadRdtLayerChain then
      // drops the layer and goes on with the next.
      const uint32_t length = Read32(stream);
      stream.RequireRoomFor(length, 8);
      SkipStreamBits(stream, uint64_t{length} * 8);
      slice.kind = RdtSliceKind::kUnknown;
      return slice;
    }
  }
}

// What `read` gives; a structure of the file that it finds damaged is said as damage of the file.
template <typename Read>
auto ReadOrSayDamaged(const CRdtReader& reader, Read read) -> decltype(read()) {
  try {
    return read();
  } catch (const CException&) {
    reader.ThrowDamaged();
  }
}

}  // namespace

CRdtLevel::CRdtLevel(CRdtReader& reader, RdtLevelSetup setup)
    : CountedObject(&reader, Residence::kEmbedded), reader_(reader), setup_(std::move(setup)) {
  ReadRdtLevelHeader();
}

void CRdtLevel::ReadRdtLevelHeader() {
  CCompStream& stream = reader_.stream();
  // Seven of the nine header words are read; the last 8 bytes only have to be present. The words
  // are all taken before the chain and the attribute are read, since those move the same stream
  // elsewhere.
  SeekFor(stream, setup_.offset, kLevelHeaderBytes);
  element_count_ = Read32(stream);
  // Evaluate divides by this, so zero is refused below. It is a multiple of 8 but need not be one
  // of 32, which IdsFromBitArray allows for.
  block_size_ = Read32(stream);
  const uint32_t flags = Read32(stream);
  const uint32_t attribute = Read32(stream);
  bit_array_ = Read32(stream);
  Read32(stream);  // the number of layers, which the chain itself gives
  const uint32_t first_layer = Read32(stream);
  // Each part of the bit array is checked when it is first read.
  ThrowArchiveBadIndexIfFalse(block_size_ > 0 && block_size_ % 8 == 0);

  ReadRdtLayerChain(first_layer);
  ReadRdtAttribute(attribute);
  std::vector<RdtTimeSlice> slices;
  // The slices keep the order of layers_, so the layer number in a hit is also the index that
  // GetLayer takes.
  for (const Layer& layer : layers_) slices.push_back(layer.slice);
  // The slices are copied here because this finder may come back empty, and the sequential one
  // then still needs them.
  if (!(flags & kSequentialFinder)) finder_ = MakeIndexLayerFinder(slices);
  if (!finder_) finder_ = MakeSequentialLayerFinder(std::move(slices));
}

void CRdtLevel::ReadRdtLayerChain(uint32_t first_layer) {
  CCompStream& stream = reader_.stream();
  std::unordered_set<uint32_t> seen;
  for (uint32_t offset = first_layer; offset != kNone;) {
    // An offset met twice means that the chain runs in a circle and would never end.
    ThrowArchiveBadIndexIfFalse(seen.insert(offset).second);
    SeekFor(stream, offset, 8);
    Layer layer;
    layer.block_count = Read32(stream);
    layer.slice = ReadTimeSlice(stream);
    stream.RequireRoomFor(8, 8);
    layer.block_table = Read32(stream);
    offset = Read32(stream);
    if (layer.slice.kind != RdtSliceKind::kUnknown) layers_.push_back(layer);
  }
}

void CRdtLevel::ReadRdtAttribute(uint32_t offset) {
  CCompStream& stream = reader_.stream();
  SeekFor(stream, offset, 16);
  value_codec_ = Read32(stream);
  // Checked while the level is being made, so that an unsuitable coding fails there and not at the
  // first value.
  RequireIntegerCoding(value_codec_);
  scale_ = ReadDoubleFromStream(stream);
  no_value_ = ReadInt32FromStream(stream);
}

std::shared_ptr<const CRdtLevel::Words> CRdtLevel::LoadBitArrayBlock(uint32_t number) {
  const RdtObjectKey key = {setup_.number, RdtObjectKind::kBitArrayBlock, number};
  if (auto words = reader_.pool().Get<Words>(key)) return words;
  const uint32_t first = number << kBitBlockShift;
  // The last block may be short: with 40000 elements, block 1 has 7232 bits in 226 words. The
  // caller must pass a block that starts below element_count_, or the subtraction wraps.
  const uint32_t bits = std::min(kBitsPerBlock, element_count_ - first);
  auto words = std::make_shared<Words>((bits + 31) / 32);
  CCompStream& stream = reader_.stream();
  SeekFor(stream,
          CheckedAdd<uint32_t>(bit_array_, CheckedMultiply<uint64_t>(number, kBytesPerBitBlock)),
          BytesForBits(bits));
  for (uint32_t& word : *words) word = Read32(stream);
  reader_.pool().Put(key, words, BytesForBits(bits) + kBitArrayBlockCharge);
  return words;
}

bool CRdtLevel::HasBit(uint32_t element) {
  // Ids past the end count as unmarked, which also keeps LoadBitArrayBlock within its range.
  if (element >= element_count_) return false;
  const std::shared_ptr<const Words> words = LoadBitArrayBlock(element >> kBitBlockShift);
  const uint32_t bit = element & (kBitsPerBlock - 1);
  // Bits count from the lowest of each word: element 32805 is bit 37 of block 1, thus bit 5 of
  // word 1.
  return ((*words)[bit / 32] >> (bit % 32)) & 1;
}

std::shared_ptr<const CRdtLevel::BlockTable> CRdtLevel::GetLayer(uint32_t layer) {
  const RdtObjectKey key = {setup_.number, RdtObjectKind::kLayer, layer};
  if (auto table = reader_.pool().Get<BlockTable>(key)) return table;
  const Layer& record = layers_[layer];
  CCompStream& stream = reader_.stream();
  // The room is checked before the table is allocated, so a damaged block_count fails here and not
  // as a huge allocation.
  SeekFor(stream, record.block_table, uint64_t{record.block_count} * 4);
  auto table = std::make_shared<BlockTable>(record.block_count);
  for (uint32_t& offset : *table) offset = Read32(stream);
  reader_.pool().Put(key, table, 4 * uint64_t{record.block_count} + kLayerCharge);
  return table;
}

std::vector<uint32_t> CRdtLevel::DecodeNumbers(uint32_t kind, uint32_t offset, uint32_t count) {
  CCompStream& stream = reader_.stream();
  // With kNone there is no seek, and decoding starts where the stream stands.
  if (offset != kNone) stream.SeekByte(offset);
  const std::unique_ptr<CDecompDispatcher> dispatcher =
      CreateDispatcherByKind(static_cast<RuleKind>(kind), stream);
  dispatcher->Init();
  std::vector<uint32_t> numbers(count);
  dispatcher->DecodeArray(std::span(numbers));
  dispatcher->Done();
  return numbers;
}

// Gives the positions, counted from the start of the block, of its first `count` marked elements
// in ascending order.
std::vector<uint32_t> CRdtLevel::IdsFromBitArray(uint32_t block, uint32_t count) {
  std::vector<uint32_t> ids;
  ids.reserve(count);
  const uint64_t first = uint64_t{block} * block_size_;
  const uint64_t end = std::min<uint64_t>(first + block_size_, element_count_);
  for (uint64_t element = first; element < end && ids.size() < count;) {
    const std::shared_ptr<const Words> words =
        LoadBitArrayBlock(static_cast<uint32_t>(element >> kBitBlockShift));
    const uint32_t bit = static_cast<uint32_t>(element & (kBitsPerBlock - 1));
    uint32_t word = (*words)[bit / 32] >> (bit % 32);
    // Takes the bits up to the end of the word or of the block, whichever is nearer. With 40
    // elements to a block, block 1 takes 24 bits from element 40 and then 16 from element 64.
    const uint32_t span = std::min<uint64_t>(32 - bit % 32, end - element);
    // A shift by 32 would be undefined, so a full word skips the mask.
    if (span < 32) word &= (1u << span) - 1;
    while (word != 0 && ids.size() < count) {
      ids.push_back(static_cast<uint32_t>(element - first) + std::countr_zero(word));
      // Clears the lowest set bit, so a word of 0b1010 gives offsets 1 and then 3.
      word &= word - 1;
    }
    element += span;
  }
  ThrowArchiveBadIndexIfFalse(ids.size() == count);
  return ids;
}

// Reads one record of a chain and sets `next` to the offset of the one behind it. The ids may
// still be indexes into that next block; GetLayerBlock resolves them.
CRdtLevel::Block CRdtLevel::LoadLayerBlock(uint32_t offset, uint32_t block, uint32_t& next) {
  CCompStream& stream = reader_.stream();
  SeekFor(stream, offset, kBlockRecordBytes);
  const uint32_t flags = Read32(stream);
  const uint32_t count = Read32(stream);
  next = Read32(stream);
  const uint32_t ids_offset = Read32(stream);
  Read32(stream);
  const uint32_t values_offset = Read32(stream);
  Read32(stream);
  // An empty block is accepted only as a link to another one.
  ThrowArchiveBadIndexIfFalse(count > 0 || next != kNone);
  // A block holds at most one value for each element of its range, which the bit array bounds.
  const uint64_t first_element = uint64_t{block} * block_size_;
  // This has to come before decoding, because `count` sizes the arrays there.
  ThrowArchiveBadIndexIfFalse(first_element < element_count_ &&
                              count <=
                                  std::min<uint64_t>(block_size_, element_count_ - first_element));

  // Three two-bit fields: flags of 0x2A give source 1, id coding 1 and value coding 1, which means
  // stored ids with both arrays in the plain coding.
  const uint32_t id_source = (flags >> 5) & 3;
  const uint32_t id_coding = (flags >> 1) & 3;
  const uint32_t value_coding = (flags >> 3) & 3;
  Block result;
  if (id_source == kIdSourceBitArray) {
    result.ids = IdsFromBitArray(block, count);
  } else {
    ThrowNotSupportedIfFalse(id_source == kIdSourceStored);
    const auto kind = id_coding == kPlainCoding ? RuleKind::kNum2Stream : RuleKind::kNumLen;
    result.ids = DecodeNumbers(static_cast<uint32_t>(kind), ids_offset, count);
  }
  const uint32_t value_kind =
      value_coding == kPlainCoding ? static_cast<uint32_t>(RuleKind::kNum2Stream) : value_codec_;
  const std::vector<uint32_t> raw = DecodeNumbers(value_kind, values_offset, count);
  // The decoder gives unsigned numbers; the conversion wraps, so 0xFFFFFFFF becomes -1.
  result.values.assign(raw.begin(), raw.end());
  return result;
}

// `offset` must not be kNone: the chain would be empty, and the loop that resolves the ids starts
// from its size minus one.
std::shared_ptr<const CRdtLevel::Chain> CRdtLevel::GetLayerBlock(uint32_t offset, uint32_t block) {
  const RdtObjectKey key = {setup_.number, RdtObjectKind::kBlockChain, offset};
  if (auto chain = reader_.pool().Get<Chain>(key)) return chain;
  auto chain = std::make_shared<Chain>();
  std::unordered_set<uint32_t> seen;
  uint64_t charge = 0;
  for (uint32_t at = offset; at != kNone;) {
    ThrowArchiveBadIndexIfFalse(seen.insert(at).second);
    uint32_t next = kNone;
    chain->push_back(LoadLayerBlock(at, block, next));
    // Each entry costs 4 bytes for its id and 4 for its value.
    charge += 8 * uint64_t{chain->back().ids.size()} + kBlockCharge;
    at = next;
  }
  // A block in front of another names its ids as indexes into the ids of the one behind it.
  for (size_t i = chain->size() - 1; i-- > 0;) {
    // Going from back to front means that the ids behind are already positions. If they are 3, 7
    // and 20, then ids 0 and 2 in front become 3 and 20.
    const std::vector<uint32_t>& behind = (*chain)[i + 1].ids;
    for (uint32_t& id : (*chain)[i].ids) {
      ThrowArchiveBadIndexIfFalse(id < behind.size());
      id = behind[id];
    }
  }
  // FindValueInBlock searches by halves and needs sorted ids. The check follows the resolving,
  // since only then are all ids positions.
  for (const Block& each : *chain) {
    ThrowArchiveBadIndexIfFalse(std::is_sorted(each.ids.begin(), each.ids.end()) &&
                                (each.ids.empty() || each.ids.back() < block_size_));
  }
  // Stored only after all checks, so a damaged chain is never cached and fails again at the next
  // use.
  reader_.pool().Put(key, chain, charge);
  return chain;
}

// The first block that lists the position wins, even if its value is the one that means no value.
// Ids and values have equal length, as both were decoded with the same count.
std::optional<int32_t> CRdtLevel::FindValueInBlock(const Chain& chain, uint32_t position) const {
  for (const Block& block : chain) {
    const auto found = std::lower_bound(block.ids.begin(), block.ids.end(), position);
    if (found != block.ids.end() && *found == position) {
      return block.values[found - block.ids.begin()];
    }
  }
  return std::nullopt;
}

TimedValue CRdtLevel::Evaluate(uint32_t element, TDQueryTime when) {
  TimedValue result = {.no_value = true};
  bool marked = false;
  try {
    marked = HasBit(element);
  } catch (const CException& exception) {
    // Running out of memory says nothing about the file, so it passes unchanged.
    if (ErrorOf(exception).code() == ErrorCode::kOutOfMemory) throw;
    reader_.ThrowDamaged(ErrorCode::kBadValue);
  }
  if (!marked) return result;

  double time = when.time;
  const bool local_query = when.kind == QueryTimeKind::kLocal;
  // Converts only when the query and the file use different time bases; without zones the time is
  // used as it is.
  if (setup_.zones && local_query != setup_.local_time) {
    time = local_query ? setup_.zones->LocalToUtc(element, setup_.kind, time)
                       : setup_.zones->UtcToLocal(element, setup_.kind, time);
  }
  // Brings layer bounds back to the time base of the query: if 5000 local is 1400 in UTC, the
  // shift is 3600 and a layer's end at 2000 is reported as 5600.
  const double shift = when.time - time;
  const auto in_query_time = [&](double from, double to) {
    result.valid_from = IsBounded(from) ? from + shift : from;
    result.valid_to = IsBounded(to) ? to + shift : to;
  };

  bool found = false;
  const std::span<const RdtLayerHit> hits = finder_->FindLayers(time, found);
  // Set before the search, so that an answer without a value also has a range: the gap, or the
  // range of the first hit.
  in_query_time(hits.front().from, hits.front().to);
  if (!found) return result;
  // With 256 elements to a block, element 1000 is position 232 of block 3.
  const uint32_t block = element / block_size_;
  const uint32_t position = element % block_size_;
  for (const RdtLayerHit& hit : hits) {
    const std::shared_ptr<const BlockTable> table =
        ReadOrSayDamaged(reader_, [&] { return GetLayer(hit.layer); });
    const uint32_t first = block < table->size() ? (*table)[block] : kNone;
    if (first == kNone) continue;
    const std::optional<int32_t> raw = FindValueInBlock(
        *ReadOrSayDamaged(reader_, [&] { return GetLayerBlock(first, block); }), position);
    // A missing value and the no-value mark both pass the question on to the next layer that holds
    // the time.
    if (!raw || *raw == no_value_) continue;
    result.no_value = false;
    result.value = *raw * scale_;
    result.sources = setup_.source;
    in_query_time(hit.from, hit.to);
    return result;
  }
  return result;
}

// Looks at the bit array alone, so the flags do not depend on time. Unlike in Evaluate, a failure
// keeps its own code.
uint32_t CRdtLevel::GetEdgeFlags(uint32_t element) {
  return ReadOrSayDamaged(reader_, [&] { return HasBit(element); }) ? setup_.source : 0;
}

void CRdtLevel::ResetCaches() { reader_.pool().ClearLevel(setup_.number); }

}  // namespace jvx
