/*
 * Encodes time-dependent element values as levels, layers and chains of blocks. A level is written
 * from the inside out: each step returns the address of its record, which the caller stores in a
 * table or link written later. The marks of elements with values are collected before any output,
 * because both the bit array and the filling of blocks depend on them. The list of levels comes
 * last, and its address near the front is filled in then.
 */
#include "kit/network/files/real_time.h"

#include <algorithm>

#include "kit/codec/numbers.h"
#include "kit/codec/run_length.h"
#include "kit/network/files/blocks.h"

namespace kit {
namespace {

constexpr uint32_t kVersion = 0x01000000;
constexpr uint32_t kNone = 0xFFFFFFFF;

constexpr uint32_t kLocalTime = 1;
constexpr uint32_t kRequiredFlag = 2;

constexpr uint32_t kPlainIds = 1 << 1;
constexpr uint32_t kPlainValues = 1 << 3;
constexpr uint32_t kStoredIds = 1 << 5;

// The two lists run in parallel. Ids count from the block's first element, but in a stored
// override they are positions in the block that it overrides.
struct Block {
  Numbers ids;
  Numbers values;
};

// Any kind but the two tested here is written as NumLen, so an unknown kind in the level's header
// still has NumLen data behind it.
void WriteNumbers(BitWriter& out, uint32_t codec, const Numbers& numbers) {
  if (codec == kNum2StreamKind) return MakeNum2StreamEncoder(numbers)->WriteAll(out);
  if (codec == kNumLenRunsKind) return MakeNumberRunEncoder(Format::k1, numbers)->WriteAll(out);
  NumLenEncoder(Format::k1, numbers, kBestRule).WriteAll(out);
}

// Kind 0 has no further fields. An unknown kind states its length in bytes, which lets a reader
// step over it. HourOfDay(6) is stored as kind 2 with 0.25, 7/24 and 1.
void WriteSlice(BitWriter& out, const TimeSlice& slice) {
  out.U32(slice.kind);
  if (slice.kind == 1 || slice.kind == 2) out.Double(slice.start).Double(slice.end);
  if (slice.kind == 2) out.Double(slice.period);
  if (slice.kind > 2) out.Bits(slice.skipped.size(), 32).Bytes(slice.skipped);
}

// Everything is written before what points at it.
class LevelWriter {
 public:
  LevelWriter(BitWriter& out, const RealTimeLevel& level)
      : out_(out), level_(level), marked_(level.element_count) {
    // With a size of zero the loop over a layer's blocks would not advance.
    Require(level.block_size > 0, "a block size cannot be zero");
    // The checked access throws for an id beyond the element count, here and for the layers'
    // values. Override ids need no mark of their own, as they must name elements that already have
    // a value.
    for (const uint32_t id : level.also_marked) marked_.at(id) = true;
    for (const RealTimeLayer& layer : level.layers) {
      for (const auto& [id, value] : layer.values) marked_.at(id) = true;
    }
  }

  // Returns the address of the level's header.
  uint32_t Write() {
    const uint32_t attribute = out_.Align(4);
    out_.U32(level_.codec).Double(level_.scale).I32(level_.no_value);
    const uint32_t bit_array = out_.Align(4);
    for (const bool bit : marked_) out_.Bit(bit);
    const uint32_t first_layer = WriteLayers();

    const uint32_t header = out_.Align(4);
    out_.U32(level_.element_count).U32(level_.block_size).U32(level_.sequential);
    out_.U32(attribute).U32(bit_array);
    out_.Bits(level_.declared_layers.value_or(level_.layers.size()), 32);
    out_.U32(first_layer).U32(0).U32(0);
    return header;
  }

 private:
  // Goes from the last layer to the first, so that the address of the following layer is known
  // when a record links to it. Returns the first layer's address, or kNone without layers.
  uint32_t WriteLayers() {
    uint32_t next = kNone;
    std::optional<uint32_t> last_link;
    for (auto layer = level_.layers.rbegin(); layer != level_.layers.rend(); ++layer) {
      // Trailing blocks without values are cut from the table, while gaps before them stay as
      // kNone. With 3000 elements, blocks of 1024 and values at 4 and 2000 only, three chains are
      // tried and two are kept.
      std::vector<uint32_t> chains;
      // Counted in 64 bits, as a 32-bit sum could wrap near the largest element count and never
      // end the loop.
      for (uint64_t first = 0; first < level_.element_count; first += level_.block_size) {
        chains.push_back(WriteChain(*layer, static_cast<uint32_t>(first)));
      }
      while (!chains.empty() && chains.back() == kNone) chains.pop_back();
      const uint32_t table = out_.Align(4);
      for (const uint32_t chain : chains) out_.U32(chain);

      const uint32_t record = out_.Align(4);
      WriteSlice(out_.Bits(chains.size(), 32), layer->slice);
      out_.U32(table);
      // Set in the first pass only, which handles the last layer. A circular level patches this
      // link to the first layer, which is the same record if there is just one.
      if (!last_link) last_link = out_.Align();
      out_.U32(next);
      next = record;
    }
    if (level_.circular && last_link) out_.PatchU32(*last_link, next);
    return next;
  }

  // The map is sorted, so the ids come out ascending. Comparing the difference avoids the overflow
  // that `first + block_size` could have. In the block from 1024 on, element 1100 gets the id 76.
  Block BlockOf(const RealTimeLayer::Values& values, uint32_t first) const {
    Block block;
    for (auto at = values.lower_bound(first);
         at != values.end() && at->first - first < level_.block_size; ++at) {
      block.ids.push_back(at->first - first);
      block.values.push_back(at->second);
    }
    return block;
  }

  // With every marked element up to the block's last.
  Block Filled(const Block& block, uint32_t first) const {
    // With marks at 2, 4, 5 and 9 and values at 4 and 5, the result has the ids 2, 4 and 5, and 2
    // gets the no-value marker. The loop ends only because each id of the block is marked, which
    // the constructor sees to for the layer's values.
    Block filled;
    size_t next = 0;
    for (uint32_t id = 0; next < block.ids.size(); ++id) {
      if (!marked_[first + id]) continue;
      filled.ids.push_back(id);
      filled.values.push_back(block.ids[next] == id ? block.values[next++] : level_.no_value);
    }
    return filled;
  }

  // Both lists must ascend. The ids 7 and 9 in a block of 3, 7 and 9 become 1 and 2.
  static Numbers IndexesIn(const Numbers& all, const Numbers& ids) {
    Numbers indexes;
    for (const int64_t id : ids) {
      const auto at = std::lower_bound(all.begin(), all.end(), id);
      Require(at != all.end() && *at == id, "an override needs a value to override");
      indexes.push_back(at - all.begin());
    }
    return indexes;
  }

  // Writes the base block first and puts each override in front of the one before, so the returned
  // address is that of the last override. A block without base values has no chain.
  uint32_t WriteChain(const RealTimeLayer& layer, uint32_t first) {
    Block block = BlockOf(layer.values, first);
    if (block.ids.empty()) return kNone;
    if (layer.ids == IdSource::kBitArray) block = Filled(block, first);
    uint32_t record = WriteBlock(layer, block, layer.ids, kNone);
    for (const RealTimeLayer::Values& values : layer.overrides) {
      const Block front = BlockOf(values, first);
      const Block stored = {IndexesIn(block.ids, front.ids), front.values};
      record = WriteBlock(layer, stored, IdSource::kStored, record);
      // The next override is indexed against this one, not the base, so it can name only ids that
      // this one has.
      block = front;
    }
    // Flags, count and next link are the first three words of a record, at 0, 4 and 8. Patching
    // after the loop reaches only the front block.
    if (layer.declared_flags) out_.PatchU32(record, *layer.declared_flags);
    if (layer.declared_count) out_.PatchU32(record + 4, *layer.declared_count);
    if (layer.circular) out_.PatchU32(record + 8, record);
    return record;
  }

  uint32_t WriteBlock(const RealTimeLayer& layer, const Block& block, IdSource source,
                      uint32_t next) {
    const uint32_t id_codec = layer.plain_ids ? kNum2StreamKind : kNumLenKind;
    const uint32_t values = out_.Align();
    WriteNumbers(out_, layer.plain_values ? kNum2StreamKind : level_.codec, block.values);
    const uint32_t ids = source == IdSource::kStored ? out_.Align() : kNone;
    if (source == IdSource::kStored) WriteNumbers(out_, id_codec, block.ids);

    const uint32_t record = out_.Align(4);
    // Inline ids set the same flag as ids stored elsewhere; what tells them apart is the id
    // address, which is kNone for inline ones. They must then follow the record directly.
    out_.U32((layer.plain_ids ? kPlainIds : 0) | (layer.plain_values ? kPlainValues : 0) |
             (source == IdSource::kBitArray ? 0 : kStoredIds));
    out_.Bits(block.ids.size(), 32).U32(next).U32(ids).U32(0).U32(values).U32(0);
    if (source == IdSource::kStoredInline) WriteNumbers(out_, id_codec, block.ids);
    return record;
  }

  BitWriter& out_;
  const RealTimeLevel& level_;
  std::vector<bool> marked_;
};

}  // namespace

std::string Encode(const RealTimeFile& file) {
  BitWriter out;
  out.Bytes("RDDT").U32(kVersion).U32(0);
  AddressTable level_table(out, 1);
  // Declared flags replace the whole word, the required bit included.
  out.U32(file.declared_flags.value_or(kRequiredFlag | (file.local_time ? kLocalTime : 0)));
  std::vector<uint32_t> headers;
  for (const RealTimeLevel& level : file.levels) headers.push_back(LevelWriter(out, level).Write());
  level_table.Mark();
  out.Bits(headers.size(), 32);
  for (const uint32_t header : headers) out.U32(header);
  return out.bytes();
}

}  // namespace kit
