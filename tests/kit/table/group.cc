/*
 * Splits a table's fields into groups that share one record and one codec, and writes a group's
 * data block by block. Group::Of builds the groups, and the constructor settles codec, decimals
 * and text unit before a row is read. WriteBlock then sends shapes to WriteShapes, and other
 * fields through Records, which joins their stored bytes, and MakeEncoder, which cuts these into
 * the numbers or texts that the codec takes. Both ways leave something for the header, the longest
 * record or the block's box, so its getters are right only after the last block.
 */
#include "kit/table/group.h"

#include <algorithm>
#include <bit>

#include "kit/codec/separated.h"

namespace kit {
namespace {

using enum Codec;

struct CodecIds {
  Codec codec;
  uint32_t kind;     // for shapes, that of lines
  const char* rule;  // likewise
};

constexpr CodecIds kCodecIds[] = {
    {kNumLen, 1, "C682F4E4-5B79-421F-A3CC-1CA9632D5044"},
    {kSymbol, 2, "8DF92473-4CD6-4BB5-BE23-9B2B08ED8DBF"},
    {kWord, 3, "DA04F9E9-58D7-451C-8227-427819ECE1DA"},
    {kFloat, 4, "0E64875A-36DB-41C6-A3C3-903230C0B589"},
    {kFrequentWord, 5, "D3B0716B-A9EB-4AC1-84ED-2F13F459CCE0"},
    {kNum2Stream, 6, nullptr},
    {kNumLenRuns, 11, "0EA100F5-6463-4C5C-A2A7-006C6CF187EA"},
    {kSymbolRuns, 12, "C05B437A-F77B-4CF9-841D-B5A0FF2648D8"},
    {kWordRuns, 13, "AC7853B4-C7DF-471D-925A-21C9D35F96E5"},
    {kFrequentWordRuns, 15, "F247BC09-278F-4D3B-A46E-87781219948E"},
    {kStreetRange, 21, "6983D415-46F5-4D4C-811A-9F5FD6558C14"},
    {kPair, 22, "32342E11-866E-4AF2-83A9-BFCF772DCA71"},
    {kShape, 72, "0F5BEE0B-7929-4836-AE31-688FE185842C"},
    {kSeparatedSymbol, 202, "C502389F-F7EA-4F9A-BBED-0DF813B4A516"},
    {kSeparatedShape, 272, "AF2D5381-EEF3-4632-BD25-F8BD21F9755E"},
    {kSeparatedShapeWithBoxes, 372, "F782AFFD-58A7-4F88-B920-8C51296B9916"},
};
constexpr Guid kNumLen64Rule = ParseGuid("9710052E-4565-493D-BDCB-5273C15C0C4C");
constexpr Guid kNumLenRuns64Rule = ParseGuid("CF0843E2-572B-4934-98EF-365150272882");
constexpr Guid kPointRule = ParseGuid("B987C269-FDEF-4B90-85C8-8EDC59F711B9");
constexpr uint32_t kPointKind = 71;

// The codec must have a row in the table. kDefault has none, so the constructor replaces it before
// kind() or rule() can ask.
const CodecIds& IdsOf(Codec codec) {
  return *std::find_if(std::begin(kCodecIds), std::end(kCodecIds),
                       [&](const CodecIds& ids) { return ids.codec == codec; });
}

Codec DefaultCodec(const Column& column) {
  if (column.is_shape()) return kShape;
  if (column.field().type == FieldType::kReal) return kFloat;
  return column.number_size() > 0 ? kNumLen : kWordRuns;
}

// Relies on the order of the enumerators in Codec: the codecs for texts must lie between these
// two.
bool TakesTexts(Codec codec) { return codec >= kSymbol && codec <= kSeparatedSymbol; }

TextCodec TextCodecOf(Codec codec) {
  if (codec == kWord || codec == kWordRuns) return TextCodec::kWord;
  const bool frequent = codec == kFrequentWord || codec == kFrequentWordRuns;
  return frequent ? TextCodec::kFrequentWord : TextCodec::kSymbol;
}

// Reads each record as `count` signed numbers of `size` bytes.
Numbers NumbersOf(const Texts& records, size_t size, size_t count = 1) {
  Numbers numbers;
  for (const std::string_view record : records) {
    Require(record.size() == size * count, "the codec does not suit the fields of its group");
    for (size_t at = 0; at < record.size(); at += size) {
      const uint64_t bits = FromLittleEndian(record.substr(at, size));
      // The cast to 32 bits brings the sign back: FF FF FF FF is read as 4294967295 and becomes
      // -1. An 8-byte number fills the whole word, so its sign is already in place.
      numbers.push_back(size == 4 ? static_cast<int32_t>(bits) : static_cast<int64_t>(bits));
    }
  }
  return numbers;
}

std::vector<double> RealsOf(const Texts& records) {
  std::vector<double> reals;
  // Reals pass through NumbersOf as 64-bit integers. bit_cast keeps the eight bytes and reads them
  // as a double, where a static_cast would convert the number.
  for (const int64_t bits : NumbersOf(records, 8)) reals.push_back(std::bit_cast<double>(bits));
  return reals;
}

std::vector<StreetRange> RangesOf(const Texts& records) {
  const Numbers n = NumbersOf(records, 4, 4);
  std::vector<StreetRange> ranges;
  for (size_t i = 0; i < n.size(); i += 4) ranges.push_back({n[i], n[i + 1], n[i + 2], n[i + 3]});
  return ranges;
}

}  // namespace

std::vector<Group> Group::Of(const Table& table) {
  std::vector<Group> groups;
  for (size_t field = 0; field < table.fields.size(); ++field) {
    // A street range or a pair takes the fields that follow it until it has four or two, even if
    // they do not set joins_previous. The first field opens a group whatever it says.
    if (!groups.empty() && (table.fields[field].joins_previous || groups.back().WantsMore())) {
      groups.back().Add(table, field);
    } else {
      groups.push_back(Group(table, field));
    }
  }
  return groups;
}

Group::Group(const Table& table, size_t field)
    : format_(table.format), coding_(table.fields[field].coding) {
  // Add comes first because first(), which the defaults below read, needs a member.
  Add(table, field);
  if (coding_.codec == kDefault) coding_.codec = DefaultCodec(first());
  if (!coding_.real.decimals) coding_.real.decimals = first().field().decimals;
  if (coding_.text.unit == 1 && first().number_size() == 0) {
    coding_.text.unit = UnitSize(first().code_page());
    if (coding_.text.separator == ' ') {  // which is another number in a big-endian text
      // In UTF-16 with the high byte first, a blank is 00 20, which read as little-endian gives
      // 0x2000, or 8192, and not 32.
      coding_.text.separator =
          static_cast<uint32_t>(FromLittleEndian(InCodePage(" ", first().code_page())));
    }
  }
  Require(first().is_shape() == (coding_.codec >= kShape), "the codec does not suit the field");
  // This leaves kNum2Stream, the one row without a rule, to format 1, so that rule(), which serves
  // format 2, has no null pointer to parse.
  Require(format_ == Format::k1 || coding_.codec != kNum2Stream, "format 2 has no such codec");
}

bool Group::WantsMore() const {
  return members_.size() < (coding_.codec == kStreetRange ? 4 : coding_.codec == kPair ? 2 : 1);
}

void Group::Add(const Table& table, size_t field) {
  uint32_t offset = 0;
  if (!members_.empty()) {
    const Column& last = members_.back().column;
    Require(last.number_size() > 0 || last.field().width, "a text that is joined needs a width");
    // A 4-byte integer, a text of width 10 in one-byte units and another integer get the offsets
    // 0, 4 and 14.
    offset =
        members_.back().offset +
        (last.number_size() > 0 ? last.number_size() : last.width() * UnitSize(last.code_page()));
  }
  members_.push_back({field, offset, Column(table, table.fields[field])});
  const Column& column = members_.back().column;
  // A text takes at least a unit, because an empty frequent-word value is decoded as a zero.
  const uint32_t least = column.is_shape() ? 0 : UnitSize(column.code_page());
  // Each added field sets the length anew, so all fields must be in before the first block.
  // Records then raises it where a text is longer than this minimum.
  record_length_ = offset + (column.number_size() > 0 ? column.number_size() : least);
}

Texts Group::Records(std::span<const Row> rows) {
  Texts records;
  records.reserve(rows.size());
  for (const Row& row : rows) {
    std::string& record = records.emplace_back();
    for (Member& member : members_) {
      while (record.size() < member.offset) record += InCodePage(" ", first().code_page());
      // In a one-byte code page, "Ash" with a width of 5 gets two blanks above, while "Ashford" is
      // already past the offset and is refused.
      Require(record.size() == member.offset, "a text that is joined must fit its width");
      record += member.column.Store(row[member.field]);
    }
    // Kept from block to block, so that the header gets the longest record of the whole table.
    record_length_ = std::max(record_length_, static_cast<uint32_t>(record.size()));
  }
  return records;
}

std::unique_ptr<Encoder> Group::MakeEncoder(const Texts& records) const {
  const bool wide = first().field().type == FieldType::kInteger64;
  const NumberWidth width = wide ? NumberWidth::k64 : NumberWidth::k32;
  switch (coding_.codec) {
    case kNumLen:
      return std::make_unique<NumLenEncoder>(format_, NumbersOf(records, wide ? 8 : 4),
                                             coding_.numbers, width);
    case kNumLenRuns:
      return MakeNumberRunEncoder(format_, NumbersOf(records, wide ? 8 : 4), coding_.numbers,
                                  coding_.runs, width);
    case kNum2Stream:
      return MakeNum2StreamEncoder(NumbersOf(records, 4), coding_.num2stream);
    case kPair:
      return MakePairEncoder(format_, NumbersOf(records, 4, 2), coding_.numbers, coding_.runs);
    case kStreetRange: {
      StreetRangeRule rule = coding_.range;
      const std::optional<uint64_t> null = first().DeclaredNull();
      // A rule without an empty value of its own takes the null declared for the first field. The
      // cast reads its low 32 bits as a signed number.
      if (!rule.empty && null) rule.empty = static_cast<int32_t>(*null);
      return MakeStreetRangeEncoder(format_, RangesOf(records), rule, coding_.numbers);
    }
    case kFloat:
      return MakeFloatEncoder(format_, RealsOf(records), coding_.real, coding_.numbers);
    case kSymbolRuns:
    case kWordRuns:
    case kFrequentWordRuns:
      return MakeTextRunEncoder(format_, TextCodecOf(coding_.codec), records, coding_.text,
                                coding_.runs);
    default:
      return MakeTextEncoder(format_, TextCodecOf(coding_.codec), records, coding_.text);
  }
}

void Group::WriteShapes(BitWriter& out, std::span<const Row> rows) {
  Member& member = members_.front();
  std::vector<Shape> shapes;
  // Each call adds one box, also for a block without rows, so that the boxes stay in step with the
  // blocks.
  Box& box = block_boxes_.emplace_back();
  for (const Row& row : rows) {
    box.Add(shapes.emplace_back(member.column.StoreShape(row[member.field])));
  }
  const FieldType type = member.column.field().type;
  const ShapeCodec codec = type == FieldType::kPoint     ? ShapeCodec::kPoint
                           : type == FieldType::kPolygon ? ShapeCodec::kBoundary
                                                         : ShapeCodec::kLine;
  if (coding_.codec == kShape) {
    MakeShapeEncoder(format_, codec, shapes, coding_.shape)->WriteAll(out);
  } else {
    const Boxes boxes = coding_.codec == kSeparatedShape ? Boxes::kAbsent : Boxes::kStored;
    WriteSeparatedShapes(out, format_, codec, shapes, boxes, coding_.shape);
  }
}

void Group::WriteBlock(BitWriter& out, std::span<const Row> rows) {
  if (first().is_shape()) return WriteShapes(out, rows);
  const std::unique_ptr<Encoder> encoder = MakeEncoder(Records(rows));
  if (coding_.codec == kSeparatedSymbol) return WriteSeparated(out, format_, *encoder);
  encoder->WriteAll(out);
}

bool Group::is_variable() const {
  return coding_.declared_variable.value_or(TakesTexts(coding_.codec));
}

uint32_t Group::kind() const {
  if (coding_.declared_kind) return *coding_.declared_kind;
  const FieldType type = first().field().type;
  if (type == FieldType::kPoint) return kPointKind;
  // A polygon's kind is one above that of a line: 73 for kShape, 273 for kSeparatedShape. Points
  // have left before this, whatever their codec.
  return IdsOf(coding_.codec).kind + (type == FieldType::kPolygon ? 1 : 0);
}

Guid Group::rule() const {
  if (coding_.declared_rule) return *coding_.declared_rule;
  const FieldType type = first().field().type;
  if (type == FieldType::kPoint) return kPointRule;
  // Only these two codecs have a separate rule for 64-bit numbers. Unlike in kind(), a polygon
  // shares the rule of lines.
  if (type == FieldType::kInteger64 && coding_.codec == kNumLen) return kNumLen64Rule;
  if (type == FieldType::kInteger64 && coding_.codec == kNumLenRuns) return kNumLenRuns64Rule;
  return ParseGuid(IdsOf(coding_.codec).rule);
}

}  // namespace kit
