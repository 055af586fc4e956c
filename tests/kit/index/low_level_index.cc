/*
 * Encodes a format-1 index as a header, a directory of block keys and addresses, and then the
 * blocks. WriteIndex cuts the lists into blocks and WriteBlock writes the entries of one. An
 * aggregate entry is itself a whole index, so WriteAggregateEntry calls back into WriteIndex on
 * the same writer. Addresses are known only once the data is placed, so their space is reserved
 * first and patched later.
 */
#include "kit/index/low_level_index.h"

#include <algorithm>

#include "kit/codec/num_len.h"

namespace kit {
namespace {

constexpr uint32_t kMagic = 0x534D494E;

uint32_t KeysPerBlock(Cracker cracker) {
  using enum Cracker;
  const std::map<Cracker, uint32_t> counts = {
      {k65536, 65536}, {k256, 256}, {k4096, 4096}, {k64, 64}, {k16, 16}, {k100, 100}, {k1, 1}};
  return counts.at(cracker);
}

void WriteRun(BitWriter& out, const Numbers& numbers) {
  NumLenEncoder(Format::k1, numbers, kBestRule).WriteAll(out);
}

void WriteIndex(BitWriter& out, const KeyLists& lists, const LowLevelLayout& layout);

void WriteAggregateEntry(BitWriter& out, const std::vector<uint32_t>& ids,
                         const LowLevelLayout& layout) {
  Require(layout.nested != IndexKind::kAggregate, "aggregates nest only once");
  // This cracker makes the sub-key both the block's key and its entry's.
  KeyLists lists;
  // The shift undoes the key >> 8 that IntoIndexBlocks applies for k1. With two ids per sub-key,
  // ids 4, 5 and 9 fall under sub-keys 2, 2 and 4.
  for (const uint32_t id : ids) lists[uint64_t{id / layout.ids_per_sub_key} << 8].push_back(id);
  WriteIndex(out, lists,
             {.kind = layout.nested,
              .cracker = Cracker::k1,
              .narrow = layout.narrow,
              .bitmap = layout.bitmap});
}

void WriteBitmapEntry(BitWriter& out, const std::vector<uint32_t>& ids, BitmapCoding coding) {
  out.U32(static_cast<uint32_t>(coding));
  if (coding == BitmapCoding::kValueList) {
    out.Bits(ids.size(), 32);
    WriteRun(out, Numbers(ids.rbegin(), ids.rend()));  // the largest has to come first
    return;
  }
  // The bits run from the first id to the last, so ids 3 and 5 give first 3, length 3 and bits 1,
  // 0, 1. The search needs the ids ascending.
  const uint32_t first = ids.empty() ? 0 : ids.front();
  const uint32_t length = ids.empty() ? 0 : ids.back() - first + 1;
  out.U32(first).U32(length);
  for (uint32_t i = 0; i < length; ++i) {
    out.Bit(std::binary_search(ids.begin(), ids.end(), first + i));
  }
}

void WriteBlock(BitWriter& out, const KeyLists& entries, const LowLevelLayout& layout) {
  const uint32_t start = out.Align();
  // Holds the place for the address of the keys, which follow the entries and are patched in
  // below.
  out.U32(0);
  Numbers keys;
  Numbers counts_or_addresses;
  Numbers values;
  for (const auto& [key, ids] : entries) {
    keys.push_back(static_cast<int64_t>(key));
    if (layout.kind == IndexKind::kPlain) {
      // A plain block joins its lists into one run of values, and the counts tell where each list
      // ends. The other kinds store an address for each entry instead.
      counts_or_addresses.push_back(std::ssize(ids));
      values.insert(values.end(), ids.begin(), ids.end());
    } else {
      counts_or_addresses.push_back(out.Align());
      layout.kind == IndexKind::kAggregate ? WriteAggregateEntry(out, ids, layout)
                                           : WriteBitmapEntry(out, ids, layout.bitmap);
    }
  }
  if (layout.kind == IndexKind::kPlain) WriteRun(out, values);
  out.PatchU32(start, out.Align());
  out.Bits(entries.size(), 32);
  WriteRun(out, keys);
  WriteRun(out, counts_or_addresses);
}

void WriteIndex(BitWriter& out, const KeyLists& lists, const LowLevelLayout& layout) {
  std::map<uint64_t, KeyLists> blocks = IntoIndexBlocks(lists, KeysPerBlock(layout.cracker));
  blocks.erase(blocks.upper_bound(UINT32_MAX), blocks.end());
  if (blocks.empty()) blocks.try_emplace(0);  // a directory cannot be empty
  if (layout.direct) {
    Require(blocks.rbegin()->first < 100'000, "the keys are too large for a direct directory");
    // A direct directory stores no keys, so a block's position has to equal its key and gaps need
    // empty blocks. The check above bounds how many are added.
    for (uint64_t key = 0; key < blocks.rbegin()->first; ++key) blocks.try_emplace(key);
  }

  out.U32(kMagic).U32(0).U32(static_cast<uint32_t>(layout.kind));
  out.Bit(layout.direct).Bit(layout.narrow).Bits(0, 30);
  out.U32(static_cast<uint32_t>(layout.cracker)).Bits(blocks.size(), 32);
  if (!layout.direct) {
    for (const auto& block : blocks) out.Bits(block.first, 32);
  }
  const uint32_t addresses_at = out.Align();
  out.Bytes(std::string(4 * blocks.size(), '\0'));
  // Collected apart while the blocks are written, in the same key order as the directory, and then
  // laid over the zeros.
  BitWriter addresses;
  for (const auto& block : blocks) {
    addresses.U32(out.Align());
    WriteBlock(out, block.second, layout);
  }
  out.Patch(addresses_at, addresses);
}

}  // namespace

std::string EncodeLowLevelIndex(const KeyLists& lists, const LowLevelLayout& layout) {
  BitWriter out;
  WriteIndex(out, lists, layout);
  return out.bytes();
}

}  // namespace kit
