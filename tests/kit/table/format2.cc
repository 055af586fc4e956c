/*
 * Encodes a table in format 2 and, if asked for, a spatial file with the bounds of its blocks.
 * EncodeFormat2 writes the blocks first and the tagged sections after them, with the field records
 * as the last section, since columns know their widths, nulls and extents only once the rows are
 * stored. SpatialFile also needs the written groups, for their block boxes. The two files are tied
 * by the ids that BlockId and FieldId make and, by default, by the table's id.
 */
#include <algorithm>

#include "kit/codec/tag_table.h"
#include "kit/table/formats.h"
#include "kit/table/group.h"

namespace kit {
namespace {

using enum FieldType;

constexpr uint32_t kTableMagic = 0x4A565832;
constexpr uint32_t kSpatialMagic = 0x4A564932;
constexpr uint32_t kVersion = 512;
constexpr Guid kSpatialFileId = ParseGuid("5BA71A10-1111-4222-8333-444455556666");

enum TableTag : uint32_t { kBlockDirectory = 0x14, kGroupList = 0x15, kFieldRecords = 0x16 };
enum SpatialTag : uint32_t { kIdentity = 49, kBlockIds = 52, kFieldIds = 53, kAddresses = 54 };
enum EntryKind : uint32_t { kEmptyEntry, kUnboundedEntry, kBoxEntry };

enum FormatFlag : uint32_t {
  kHasOffset = 0x1,
  kIsNumber = 0x2,
  kHasNull = 0x4,
  kHasCodePage = 0x8,
  kIsTyped = 0x10,
  kHasShortWidth = 0x20,
};

Guid GroupId(size_t group) { return {static_cast<uint32_t>(group), 0x6709, 0x4600}; }

Guid FormatClass(FieldType type) {
  if (type >= kPoint) return ParseGuid("846CDCA3-4144-4160-A6D3-E1C8D3C343CF");
  switch (type) {
    case kInteger:
    case kInteger64:
      return ParseGuid("83C74306-B871-433E-AFE0-9F904D44C555");
    case kReal:
      return ParseGuid("850B72FE-5423-4BA1-8353-F36F7182AFA7");
    case kDate:
      return ParseGuid("9E6499A2-AADE-4AED-B9C0-F83D7B743B86");
    case kIntegerAsText:
      return ParseGuid("452B340D-AFE1-4FA7-AB2E-38D0D9CADE05");
    case kRealAsText:
      return ParseGuid("61C94F03-60A1-46A5-A04E-4D2646B45185");
    // Texts and texts read as integers share this class; kIsNumber marks the latter.
    default:
      return ParseGuid("311007F4-40B6-418C-8F8C-AB0C96795C94");
  }
}

// The parameters of a field format, and the flags that announce them.
struct Parameters {
  // Flag and value go in together, so the order of the calls is the order of the values in the
  // file. A missing value leaves no trace.
  void Add(FormatFlag flag, std::optional<uint64_t> value) {
    if (!value) return;
    flags |= flag;
    out.Varint(7, *value);
  }

  uint32_t flags = 0;
  BitWriter out;
};

void AddNumberFormat(Parameters& parameters, const Column& column) {
  const bool real = column.field().type == kReal || column.field().type == kRealAsText;
  parameters.flags |= kIsNumber;
  if (const std::optional<uint64_t> null = column.DeclaredNull()) {
    // Set by hand and not through Add, because the null has a fixed size of 64 or 32 bits here and
    // is not a varint.
    parameters.flags |= kHasNull;
    parameters.out.Bits(*null, real ? 64 : 32);
  }
  parameters.out.Varint(7, column.width());
  if (real) parameters.out.Varint(7, static_cast<uint32_t>(column.field().decimals));
}

void AddTextFormat(Parameters& parameters, const Column& column) {
  const TextFormat& text = column.field().text;
  if (column.field().type == kTextAsInteger) parameters.flags |= kIsNumber;
  // Letter case and padding share the flag word with the single flags, which end at 0x20: case 1
  // with padding 2 adds 0x2100.
  parameters.flags |= static_cast<uint32_t>(text.letter_case) << 8;
  parameters.flags |= static_cast<uint32_t>(text.padding) << 12;
  // A field that uses the table's code page names none.
  if (text.code_page) parameters.Add(kHasCodePage, static_cast<uint32_t>(*text.code_page));
  parameters.Add(kHasShortWidth, text.short_width);
  parameters.Add(kHasNull, column.DeclaredNull());
  if (text.padding != Padding::kNone) {
    for (const std::string& pad : {text.left_pad, text.right_pad}) {
      parameters.out.Varint(7, FromLittleEndian(InCodePage(pad, column.code_page())));
    }
  }
  parameters.out.Varint(7, column.width());
}

void AddShapeFormat(Parameters& parameters, const Column& column) {
  constexpr uint32_t kTypeCodes[] = {52, 50, 51, 53};  // from kPoint on
  const ShapeFormat& shape = column.field().shape;
  // The distance from kPoint indexes kTypeCodes, so both must keep the same order.
  const int type = static_cast<int>(column.field().type) - static_cast<int>(kPoint);
  parameters.flags |= kIsNumber;
  if (shape.typed) parameters.Add(kIsTyped, kTypeCodes[type]);
  parameters.out.Varint(7, column.max_parts()).Varint(7, column.max_points());
  parameters.out.Double(1).Double(shape.scale).Double(shape.origin_x).Double(shape.origin_y);
  WriteBox(parameters.out, Format::k2, column.extent());
}

// The flags stand before the parameters but are known only after them, so the parameters are
// gathered in a writer of their own and appended.
void WriteField(BitWriter& out, CodePage page, size_t group, const Group::Member& member) {
  const Field& field = member.column.field();
  Parameters parameters;
  // The offset has to be added before the other parameters to come first among them; an offset of
  // 0 is left out.
  if (member.offset > 0) parameters.Add(kHasOffset, member.offset);
  if (member.column.is_shape()) {
    AddShapeFormat(parameters, member.column);
  } else if (field.type == kText || field.type == kTextAsInteger) {
    AddTextFormat(parameters, member.column);
  } else {
    AddNumberFormat(parameters, member.column);
  }
  BitWriter body;
  body.Varint(7, parameters.flags).Id(GroupId(group)).Append(parameters.out);
  // Surplus bytes lie inside the counted body, so a reader that goes by the count passes over
  // them.
  body.Bytes(std::string(field.surplus_bytes, '\xA5'));
  out.Id(FieldId(member.field)).CountedBytes(InCodePage(field.name, page));
  out.Id(FormatClass(field.type)).CountedBytes(body.bytes());
}

template <typename T>
bool Contains(const std::vector<T>& list, const T& value) {
  return std::find(list.begin(), list.end(), value) != list.end();
}

// Writes the extent of the group and then an entry for each block, preceded by an unbounded one
// where a retired block is listed. These entries must match the ids that SpatialFile collects, in
// number and order.
void WriteSpatialEntries(BitWriter& out, const SpatialIndex& index, const Group& group) {
  const Box& extent = group.members().front().column.extent();
  WriteBox(out, Format::k2, extent);
  out.U32(0).U32(0);
  for (uint32_t block = 0; block < group.block_boxes().size(); ++block) {
    const Box& box = group.block_boxes()[block];
    if (Contains(index.retired_before, block)) out.Varint(7, kUnboundedEntry);
    // A block listed as unbounded hides its box, even an empty one.
    const EntryKind kind = Contains(index.unbounded, block) ? kUnboundedEntry
                           : box.empty()                    ? kEmptyEntry
                                                            : kBoxEntry;
    out.Varint(7, kind);
    if (kind == kBoxEntry) WriteBox(out, Format::k2, box);
  }
}

std::optional<std::string> SpatialFile(const Table& table, const std::vector<Group>& groups) {
  const SpatialIndex& index = table.spatial;
  std::vector<const Group*> indexed;
  for (const Group& group : groups) {
    const Column& column = group.members().front().column;
    if (column.is_shape() && !Contains(index.without, column.field().name)) {
      indexed.push_back(&group);
    }
  }
  if (!index.present || indexed.empty()) return std::nullopt;

  std::vector<Guid> entries;
  for (uint32_t block = 0; block < indexed[0]->block_boxes().size(); ++block) {
    // With 3 blocks and retired_before = {1} the ids are those of block 0, the retired one, block
    // 1 and block 2, and 4 is the count written below.
    if (Contains(index.retired_before, block)) entries.push_back({block, 0xDEAD});
    entries.push_back(BlockId(block));
  }

  BitWriter out;
  out.U32(kSpatialMagic).U32(kVersion).Id(kSpatialFileId).U32(0);
  TagTable tags(out);
  tags.Begin(kIdentity);
  out.Id(index.table_id.value_or(table.id)).Id(index.table_version);
  out.Varint(7, entries.size()).Varint(7, indexed.size());
  if (index.block_ids) {
    tags.Begin(kBlockIds);
    for (const Guid& id : entries) out.Id(id);
  }
  tags.Begin(kFieldIds);
  for (const Group* group : indexed) out.Id(FieldId(group->members().front().field));
  BitWriter addresses;
  // Addresses are gathered while the entries go out, since their section comes after the entries.
  for (const Group* group : indexed) {
    addresses.Varint(15, out.Align());
    WriteSpatialEntries(out, index, *group);
  }
  tags.Begin(kAddresses);
  out.Append(addresses);
  tags.Finish();
  return out.bytes();
}

}  // namespace

TableFiles EncodeFormat2(const Table& table) {
  std::vector<Group> groups = Group::Of(table);
  BitWriter out;
  out.U32(kTableMagic).U32(kVersion).Id(table.id).U32(static_cast<uint32_t>(table.code_page));
  TagTable tags(out);

  BitWriter directory;
  size_t block_count = 0;
  ForEachBlock(table, [&](std::span<const Row> rows) {
    directory.Id(BlockId(block_count++)).Varint(7, rows.size());
    for (Group& group : groups) {
      const uint32_t address = out.Align();
      group.WriteBlock(out, rows);
      // The second Align pads the block, so the length includes the padding and the next block
      // starts right after it.
      directory.Varint(15, address).Varint(15, out.Align() - address);
    }
  });
  tags.Begin(kBlockDirectory);
  out.Varint(7, block_count).Append(directory);

  tags.Begin(kGroupList);
  out.Varint(7, groups.size());
  for (size_t g = 0; g < groups.size(); ++g) {
    out.Id(GroupId(g)).Id(groups[g].rule()).Varint(7, groups[g].record_length());
  }
  tags.Begin(kFieldRecords);
  out.Varint(7, table.fields.size());
  for (size_t g = 0; g < groups.size(); ++g) {
    for (const Group::Member& member : groups[g].members()) {
      WriteField(out, table.code_page, g, member);
    }
  }
  tags.Finish();
  return {out.bytes(), SpatialFile(table, groups)};
}

}  // namespace kit
