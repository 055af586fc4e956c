/*
 * Encodes a table in format 1: the blocks of rows come first and the header after them, with its
 * address patched in near the start. The order matters, because the field records declare widths,
 * nulls, part counts and extents that the columns learn only while Group::WriteBlock stores the
 * rows. The optional second result holds one box per block, joined from the boxes of the shape
 * groups.
 */
#include "kit/table/formats.h"
#include "kit/table/group.h"

namespace kit {
namespace {

using enum FieldType;

enum FieldKind : uint32_t {
  kTextKind = 0,
  kIntegerKind = 1,
  kRealKind = 2,
  kIntegerAsTextKind = 3,
  kRealAsTextKind = 4,
  kShapeKind = 7,
};

// Text read as an integer falls through to the text kind and is told apart later by a bit. 64-bit
// integers and dates would fall through too, but the Column constructor refuses them in format 1.
FieldKind KindOf(FieldType type) {
  if (type >= kPoint) return kShapeKind;
  if (type == kInteger) return kIntegerKind;
  if (type == kReal) return kRealKind;
  if (type == kIntegerAsText) return kIntegerAsTextKind;
  return type == kRealAsText ? kRealAsTextKind : kTextKind;
}

void WriteTextFormat(BitWriter& out, const Column& column) {
  const TextFormat& text = column.field().text;
  // Letter case takes the low four bits and padding those above: case 2 with padding 1 gives 18.
  out.Varint(5, static_cast<uint32_t>(text.letter_case) | static_cast<uint32_t>(text.padding) << 4);
  out.Varint(5, column.width());
  if (text.padding != Padding::kNone) {
    for (const std::string& pad : {text.left_pad, text.right_pad}) {
      out.Bits(FromLittleEndian(InCodePage(pad, column.code_page())), 8);
    }
  }
  const bool integer_mode = column.field().type == kTextAsInteger;
  out.Bit(integer_mode);
  if (integer_mode) WriteOptional(out, column.DeclaredNull());
}

void WriteShapeFormat(BitWriter& out, const Column& column) {
  const ShapeFormat& shape = column.field().shape;
  Require(shape.origin_x == 0 && shape.origin_y == 0, "format 1 has no origin");
  out.Varint(5, column.max_parts()).Varint(5, column.max_points()).Bit(shape.typed);
  if (shape.typed) {
    // Shape types count from kPoint, so a point is written as 0.
    out.Varint(5, static_cast<uint32_t>(column.field().type) - static_cast<uint32_t>(kPoint));
  }
  out.Double(shape.scale);
  for (const uint32_t number : StoredBox(Format::k1, column.extent())) out.Varint(5, number);
}

void WriteField(BitWriter& out, size_t group, const Group::Member& member) {
  const Column& column = member.column;
  const std::string name = InCodePage(column.field().name, CodePage::kWindows1252);
  const FieldKind kind = KindOf(column.field().type);
  out.Varint(5, name.size()).Bytes(name).Varint(5, kind).Varint(5, group).Varint(5, member.offset);
  out.Varint(5, 0);  // the version of what follows
  if (kind == kTextKind) return WriteTextFormat(out, column);
  if (kind == kShapeKind) return WriteShapeFormat(out, column);

  const std::optional<uint64_t> null = column.DeclaredNull();
  if (kind == kRealKind || kind == kRealAsTextKind) {
    out.Bit(null.has_value());
    // The null is written as the raw 64 bits of the double, not as a varint.
    if (null) out.Bits(*null, 64);
    out.Varint(5, static_cast<uint32_t>(column.field().decimals));
  } else {
    WriteOptional(out, null);
  }
  out.Varint(5, column.width());
}

// One box for each block, which serves all shape fields.
std::optional<std::string> Extents(const std::vector<Group>& groups, size_t block_count) {
  std::optional<std::vector<Box>> boxes;
  for (const Group& group : groups) {
    // The first member tells for its whole group whether it holds a shape.
    if (!group.members().front().column.is_shape()) continue;
    if (!boxes) boxes.emplace(block_count);
    for (size_t b = 0; b < block_count; ++b) (*boxes)[b].Add(group.block_boxes()[b]);
  }
  if (!boxes) return std::nullopt;
  BitWriter out;
  for (const Box& box : *boxes) WriteBox(out, Format::k1, box);
  return out.bytes();
}

}  // namespace

TableFiles EncodeFormat1(const Table& table) {
  constexpr uint32_t kHeaderAddressAt = 8;
  std::vector<Group> groups = Group::Of(table);
  const size_t block_count = BlockSizes(table).size();

  BitWriter out;
  out.U32(table.signature).U32(0).U32(0);
  const uint32_t entries_at = out.Align();
  // Space for the row counts and group addresses, which are filled in once the blocks are written:
  // 3 blocks with 2 groups take 3 * (4 + 8) = 36 bytes.
  out.Bytes(std::string(block_count * (4 + 4 * groups.size()), '\0'));
  BitWriter entries;
  ForEachBlock(table, [&](std::span<const Row> rows) {
    entries.Bits(rows.size(), 32);
    for (Group& group : groups) {
      entries.U32(out.Align());
      group.WriteBlock(out, rows);
    }
  });
  out.Patch(entries_at, entries);

  out.PatchU32(kHeaderAddressAt, out.Align());
  out.Bits(block_count, 32).Bits(groups.size(), 32);
  for (const Group& group : groups) {
    out.Varint(5, group.kind()).Varint(5, group.record_length()).Bit(group.is_variable());
  }
  out.Bits(table.fields.size(), 32);
  for (size_t g = 0; g < groups.size(); ++g) {
    for (const Group::Member& member : groups[g].members()) WriteField(out, g, member);
  }
  // Without a shape field there is no second file, even if one is asked for.
  return {out.bytes(), table.spatial.present ? Extents(groups, block_count) : std::nullopt};
}

}  // namespace kit
