/*
 * Encodes an index, a map from keys to lists of ids, as a file whose sections are found through a
 * tag table. EncodeIndexFile() writes a description, the blocks that IntoIndexBlocks() forms, and
 * then the keys and addresses of those blocks. WriteIndexBlock() follows a similar plan on a
 * smaller scale, with tags of its own and addresses that count from the block's start instead of
 * the file's. The IndexLayout is handed down to choose how numbers and lists are stored, and
 * Flags() records these choices in the file, so the two must change together.
 */
#include "kit/index/index_file.h"

#include <algorithm>
#include <span>
#include <utility>

#include "kit/codec/num_len.h"
#include "kit/codec/tag_table.h"

namespace kit {
namespace {

constexpr uint32_t kMagic = 0x49445832;
constexpr uint32_t kVersion = 512;

enum FileTag : uint32_t { kDescription = 65, kBlockKeys = 68, kBlockAddresses = 69 };
enum BlockTag : uint32_t { kLists = 70, kKeys = 71, kCounts = 72, kListAddresses = 73 };

using Ids = std::vector<uint32_t>;

void WriteRun(BitWriter& out, const Numbers& numbers, const IndexLayout& layout) {
  const bool wide = layout.numbers == IndexNumbers::kNumLen64;
  NumLenEncoder(Format::k2, numbers, kBestRule, wide ? NumberWidth::k64 : NumberWidth::k32)
      .WriteAll(out);
}

void WriteNumbers(BitWriter& out, const Numbers& numbers, const IndexLayout& layout,
                  int raw_bits = 32) {
  // Packed runs ignore raw_bits; their width comes from the layout.
  if (layout.numbers != IndexNumbers::kRaw) return WriteRun(out, numbers, layout);
  for (const int64_t number : numbers) out.Bits(static_cast<uint64_t>(number), raw_bits);
}

template <typename Map>
void WriteKeys(BitWriter& out, const Map& map, const IndexLayout& layout) {
  // Key widths with the values 0, 1 and 2 give 16, 32 and 64 bits.
  const int raw_bits = 16 << static_cast<int>(layout.key_width);
  const int bits = layout.numbers == IndexNumbers::kRaw        ? raw_bits
                   : layout.numbers == IndexNumbers::kNumLen32 ? 32
                                                               : 64;
  Numbers keys;
  for (const auto& entry : map) {
    // The test for 64 comes first because shifting a 64-bit number by 64 is undefined.
    Require(bits == 64 || entry.first >> bits == 0, "a key is too wide for the index");
    keys.push_back(static_cast<int64_t>(entry.first));
  }
  WriteNumbers(out, keys, layout, raw_bits);
}

// Stores the shared first id once, and then one bit for each later id up to the list's last: 1 if
// it is present, 0 if not. The ids 5, 6, 9 give the base 5 and the bits 1, 0, 0, 1. Ids must rise
// strictly, as a duplicate would write a 1 that reads as the next id. An empty list makes at(0)
// throw.
void WriteRunBitmap(BitWriter& out, std::span<const Ids> lists) {
  const uint32_t base = lists.empty() ? 0 : lists[0].at(0);
  out.Varint(7, base);
  for (const Ids& ids : lists) {
    Require(ids.at(0) == base, "the lists of a run bitmap must start alike");
    for (size_t i = 1; i < ids.size(); ++i) {
      for (uint32_t skipped = ids[i - 1] + 1; skipped < ids[i]; ++skipped) out.Bit(false);
      out.Bit(true);
    }
  }
}

void WriteRegion(BitWriter& out, std::span<const Ids> lists, size_t number,
                 const IndexLayout& layout) {
  ListMethod method = layout.numbers == IndexNumbers::kRaw ? ListMethod::kRaw : ListMethod::kNumLen;
  if (!layout.methods.empty()) {
    // Methods take turns by region: with two of them, region 3 uses the second. A block with a
    // single region passes 0 and so uses the first.
    method = layout.methods[number % layout.methods.size()];
    out.Varint(7, static_cast<uint32_t>(method));
  }
  if (method == ListMethod::kRunBitmap) return WriteRunBitmap(out, lists);
  Numbers values;
  // The lists are joined without marks between them; the block's counts section tells where each
  // ends.
  for (const Ids& ids : lists) values.insert(values.end(), ids.begin(), ids.end());
  if (method == ListMethod::kNumLen) return WriteRun(out, values, layout);
  for (const int64_t value : values) out.U32(static_cast<uint32_t>(value));
}

}  // namespace

uint32_t IndexLayout::Flags(bool exact) const {
  // The key width fills the bits from 0x4 up. An exact index with a key width of value 1 and
  // kNumLen32, and nothing else set, has 0x2 + 0x4 + 0x100 = 0x106.
  return (record_ids ? 0x1 : 0) | (exact ? 0x2 : 0) | static_cast<uint32_t>(key_width) << 2 |
         (numbers == IndexNumbers::kNumLen64 ? 0x20 : 0) |
         (numbers != IndexNumbers::kRaw ? 0x100 : 0) | (region_per_key ? 0x200 : 0) |
         (methods.empty() ? 0 : 0x400);
}

void WriteIndexBlock(BitWriter& out, const KeyLists& entries, const IndexLayout& layout) {
  std::vector<Ids> lists;
  Numbers counts;
  for (const auto& entry : entries) {
    lists.push_back(entry.second);
    counts.push_back(std::ssize(entry.second));
  }

  const uint32_t start = out.Align();
  out.Varint(7, entries.size());
  const uint32_t tags_address_at = out.Align();
  // The address is not known yet; its fixed size lets the real one be patched in without moving
  // what follows.
  out.Append(WideAddress(0));
  BitWriter tags;
  // Aligns the output and notes the tag with the section's place, so it must be called right
  // before the section is written. The tags gather in a buffer of their own and are appended
  // behind the last section.
  const auto begin = [&](BlockTag tag) { tags.Varint(7, tag).Varint(15, out.Align() - start); };

  begin(kLists);
  if (layout.region_per_key) {
    Numbers addresses;
    for (size_t i = 0; i < lists.size(); ++i) {
      // Taken before the region is written, this is the region's start.
      addresses.push_back(out.Align() - start);
      WriteRegion(out, {&lists[i], 1}, i, layout);
    }
    begin(kListAddresses);
    WriteNumbers(out, addresses, layout);
  } else {
    WriteRegion(out, lists, 0, layout);
  }
  begin(kKeys);
  WriteKeys(out, entries, layout);
  begin(kCounts);
  WriteNumbers(out, counts, layout);

  out.Patch(tags_address_at, WideAddress(out.Align() - start));
  // The number must match the calls of begin() above: lists, keys and counts, and list addresses
  // when each key has a region.
  out.Varint(7, layout.region_per_key ? 4 : 3).Append(tags);
}

Guid EncoderId(KeyFunction function) {
  using enum KeyFunction;
  const std::map<KeyFunction, const char*> ids = {
      {kInteger, "DCEBB60F-F55B-45E9-BA63-98C26B57F996"},
      {kLeadingInteger, "12D3B9E4-CCC7-41A4-953B-F2CDA6B8696C"},
      {kSoundex, "A7543A9E-E8FA-43CF-8B4A-94A1FCDD558F"},
      {kVariableShift, "24A13A9E-9727-473E-8587-5366112AC211"},
      {kFixedShift, "54CA4661-7043-4C04-96FD-A913DFB8709E"},
      {kPostalCode, "18F27E41-51EA-4069-AD96-DB0E0DE32F4E"},
      {kCharCode, "C45D406F-4DD8-488E-B407-5127B2D665F5"},
      {kFormula, "9B899476-B7EE-40A9-A15A-0758BA27F915"}};
  // at() throws for a function that has no row in the map.
  return ParseGuid(ids.at(function));
}

std::string EncoderParameters(const IndexHeader& header) {
  using enum KeyFunction;
  const KeyEncoder& encoder = header.encoder;
  BitWriter out;
  if (encoder.function == kFormula) {
    // A formula names its field behind each unused name instead of once at the front, as the other
    // functions do below.
    out.Varint(7, encoder.unused_names.size());
    for (const std::string& name : encoder.unused_names) {
      out.CountedBytes(InCodePage(name, header.code_page)).Id(header.field_id);
    }
    return out.CountedBytes(InCodePage(encoder.formula, header.code_page)).bytes();
  }
  out.Id(header.field_id);
  if (encoder.function == kCharCode) out.Varint(7, encoder.characters);
  if (encoder.function == kFixedShift) out.Varint(7, encoder.shift);
  if (encoder.function == kFixedShift || encoder.function == kVariableShift) {
    out.Varint(7, encoder.limit);
  }
  return out.bytes();
}

std::string EncodeIndexFile(const KeyLists& lists, const IndexHeader& header,
                            const IndexLayout& layout) {
  const std::map<uint64_t, KeyLists> blocks = IntoIndexBlocks(lists, layout.keys_per_block);
  // Blocks are numbered in 64 bits; a number above UINT32_MAX is accepted just for the widest
  // keys.
  Require(layout.key_width == KeyWidth::k64 || blocks.upper_bound(UINT32_MAX) == blocks.end(),
          "a key is too wide for the index");
  const std::string surplus(layout.surplus_bytes, '\xA5');

  BitWriter out;
  out.U32(kMagic).U32(kVersion).Id(header.id);
  out.U32(header.states_code_page ? static_cast<uint32_t>(header.code_page) : 0);
  // The constructor reserves the table's address at this very spot, so the line cannot move within
  // the header.
  TagTable tags(out);
  tags.Begin(kDescription);
  out.Id(header.table_id).Id(header.table_version).Id(EncoderId(header.encoder.function));
  // The surplus lies inside the counted bytes, so the stored length covers it.
  out.CountedBytes(EncoderParameters(header) + surplus).Id(kNoGuid);
  out.CountedBytes(BitWriter().Varint(15, layout.keys_per_block).bytes() + surplus);
  out.Varint(7, layout.Flags(header.exact)).Varint(7, blocks.size());

  Numbers addresses;
  for (const auto& block : blocks) {
    addresses.push_back(out.Align());
    WriteIndexBlock(out, block.second, layout);
  }
  // An empty index has neither section, and its tag table lists the description alone.
  if (!blocks.empty()) {
    tags.Begin(kBlockKeys);
    WriteKeys(out, blocks, layout);
    // The hook can change the addresses that are stored, while the blocks stay where they were
    // written.
    if (layout.move_blocks) layout.move_blocks(addresses);
    tags.Begin(kBlockAddresses);
    WriteNumbers(out, addresses, layout);
  }
  tags.Finish();
  return out.bytes();
}

}  // namespace kit
