/*
 * Builds the schema of a table from its header: first the groups, then the fields with the
 * parameters and the format that decodes each. The stream is read strictly forward, so every part
 * must be consumed in full before the next. Spans are not stored; they are worked out from the
 * offsets once all fields are known.
 */
#include "storage/format1/header_info.h"

#include <algorithm>
#include <tuple>

#include "base/exception.h"
#include "storage/field/number_formats.h"
#include "storage/field/number_text_formats.h"
#include "storage/field/text_format.h"
#include "storage/format1/format_bodies.h"
#include "storage/stream/comp_stream.h"

namespace jvx {
namespace {

using format1::ReadNumber;

constexpr size_t kMaxNameUnits = 128;
// The least that the file spends on each.
constexpr uint32_t kGroupBits = 13;
// Name length, kind, group and offset take at least six bits each, 24 together, and the shortest
// body, that of an integer, takes 13: version, null bit and width.
constexpr uint32_t kFieldBits = 37;

// The size is checked against the stream before the buffer is allocated. All bytes are read even
// if the name is then cut, so that the stream stands at the field's kind.
std::u16string ReadName(CCompStream& stream) {
  const uint32_t size = ReadNumber(stream);
  stream.RequireRoomFor(size, 8);
  std::vector<uint8_t> bytes(size);
  ReadBitsToBuffer(stream, bytes, uint64_t{8} * size);
  const std::u16string name = CodePageConverter(kFormat1CodePage).ToUnicode(AsChars(bytes));
  return std::u16string(CutToUnits(CutAtTerminator(name), kMaxNameUnits));
}

}  // namespace

CCfHeaderInfo::CCfHeaderInfo(CCompStream& stream, double unit_factor, std::u16string_view oid_name)
    : CCfHeaderI(std::nullopt) {
  ReadGroups(stream);
  const uint32_t field_count = ReadUInt32FromStream(stream);
  stream.RequireRoomFor(field_count, kFieldBits);
  for (uint32_t i = 0; i < field_count; ++i) AddField(ReadField(stream, unit_factor));
  // Needs the groups and all stored fields. The object-id field is added afterwards and so has no
  // part in the spans.
  MeasureSpans();
  if (!oid_name.empty() && !HasFieldNamed(oid_name)) AddOidField(oid_name, /*hidden=*/false);
}

void CCfHeaderInfo::ReadGroups(CCompStream& stream) {
  const uint32_t count = ReadUInt32FromStream(stream);
  stream.RequireRoomFor(count, kGroupBits);
  for (uint32_t i = 0; i < count; ++i) {
    // The braces make the reads run in the order written: kind, record length, then the flag.
    groups_.push_back({.kind = RuleKind{ReadNumber(stream)},
                       .record_length = ReadNumber(stream),
                       .variable = ReadBitFromStream(stream)});
  }
}

// The kind decides which body follows, and so how many bits the field takes.
CCfHeaderI::Field CCfHeaderInfo::ReadField(CCompStream& stream, double unit_factor) {
  Field field;
  field.name = ReadName(stream);
  const FormatKind kind{ReadNumber(stream)};
  field.group = ReadNumber(stream);
  field.offset = ReadNumber(stream);

  switch (kind) {
    case FormatKind::kText:
      field.Describe(format1::ReadTextParams(stream));
      // Takes its parameters from field.text, so Describe has to come first.
      field.format = std::make_unique<CFieldFormatString>(*field.text);
      break;
    case FormatKind::kInteger:
    case FormatKind::kIntegerAsText: {
      const IntegerParams params = format1::ReadIntegerParams(stream);
      field.Describe(kind, params);
      if (kind == FormatKind::kInteger) {
        field.format = std::make_unique<CFieldFormatINT32>(params);
      } else {
        field.format = std::make_unique<CFFormatSTR2INT>(params, kFormat1CodePage);
      }
      break;
    }
    case FormatKind::kFloat:
    case FormatKind::kFloatAsText: {
      const FloatParams params = format1::ReadFloatParams(stream);
      field.Describe(kind, params);
      if (kind == FormatKind::kFloat) {
        field.format = std::make_unique<CFieldFormatFLOAT64>(params);
      } else {
        field.format = std::make_unique<CFFormatSTR2FLOAT>(params, kFormat1CodePage);
      }
      break;
    }
    case FormatKind::kShape: {
      ShapeParams params = format1::ReadShapeParams(stream);
      // Shapes get their parameters but no format here.
      params.scale /= unit_factor;
      field.Describe(params);
      break;
    }
    // The length of an unknown body cannot be told, so no later field could be found either.
    default:
      ThrowArchiveException();
  }
  return field;
}

// A field reaches up to the next one of its group, and the last one to the end of the record.
void CCfHeaderInfo::MeasureSpans() {
  // Pointers are sorted, so the fields themselves keep their stored order. Where two fields share
  // a group and an offset, the stable sort keeps the earlier one first, and its span becomes 0.
  std::vector<Field*> order;
  for (Field& field : fields_) order.push_back(&field);
  std::stable_sort(order.begin(), order.end(), [](const Field* a, const Field* b) {
    return std::tie(a->group, a->offset) < std::tie(b->group, b->offset);
  });
  // In a record of 20 bytes, fields at 0, 4 and 12 get spans of 4, 8 and 8.
  for (size_t i = 0; i < order.size(); ++i) {
    Field& field = *order[i];
    if (i + 1 < order.size() && order[i + 1]->group == field.group) {
      field.span = order[i + 1]->offset - field.offset;
    } else if (field.group < GetGroupCount()) {
      // The maximum keeps the unsigned difference from wrapping: an offset of 30 in a record of 20
      // gives 0.
      field.span = std::max(GetGroupRecordLength(field.group), field.offset) - field.offset;
    }
  }
}

}  // namespace jvx
