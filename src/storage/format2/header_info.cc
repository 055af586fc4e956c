/*
 * Builds the schema of a format-2 table from two sections of its file. The group list is read
 * first, because each field body names its group by id and takes its record length from there. A
 * field record is an id, a name, a format class, a body length and the body; the class picks the
 * reader, and the length leads to the next record even if the body holds more than was read. The
 * shape scan walks the same records but needs no groups and builds nothing.
 */
#include "storage/format2/header_info.h"

#include <utility>

#include "base/exception.h"
#include "storage/field/number_formats.h"
#include "storage/field/number_text_formats.h"
#include "storage/field/text_format.h"
#include "storage/stream/structured_reads.h"

namespace jvx {
namespace {

using format2::ReadNumber;

// kInteger64 has no class here: ReadIntegerFormat derives it from the rule of the field's group.
constexpr std::pair<GUID, FormatKind> kFormatClasses[] = {
    {MakeGuid("311007F4-40B6-418C-8F8C-AB0C96795C94"), FormatKind::kText},
    {MakeGuid("83C74306-B871-433E-AFE0-9F904D44C555"), FormatKind::kInteger},
    {MakeGuid("9E6499A2-AADE-4AED-B9C0-F83D7B743B86"), FormatKind::kDate},
    {MakeGuid("452B340D-AFE1-4FA7-AB2E-38D0D9CADE05"), FormatKind::kIntegerAsText},
    {MakeGuid("850B72FE-5423-4BA1-8353-F36F7182AFA7"), FormatKind::kFloat},
    {MakeGuid("61C94F03-60A1-46A5-A04E-4D2646B45185"), FormatKind::kFloatAsText},
    {MakeGuid("846CDCA3-4144-4160-A6D3-E1C8D3C343CF"), FormatKind::kShape},
};

// What stands between a field's name and the body of its format.
struct FormatFrame {
  // Empty for a class id that the table above lacks. ReadField rejects such a field, the shape
  // scan passes over it.
  std::optional<FormatKind> kind;
  uint64_t end = 0;  // the address behind the body
};

FormatFrame ReadFormatFrame(CCompStream& stream) {
  FormatFrame frame;
  const GUID class_id = ReadGuid(stream);
  for (const auto& [id, kind] : kFormatClasses) {
    if (id == class_id) frame.kind = kind;
  }
  const uint64_t body_bytes = ReadNumber(stream);
  // Counted from behind the length itself, so the length must be read before the address is taken:
  // a 20-byte body whose first byte is at 100 ends at 120.
  frame.end = stream.GetByteAddress() + body_bytes;
  return frame;
}

// A body may be longer than what this reader knows of it.
void SkipRestOfBody(CCompStream& stream, const FormatFrame& frame) {
  // Checked before the subtraction below, which is unsigned: a reader already behind the end would
  // wrap to a huge skip.
  ThrowArchiveBadIndexIfFalse(stream.GetByteAddress() <= frame.end);
  SkipStreamBits(stream, 8 * (frame.end - stream.GetByteAddress()));
}

}  // namespace

CCfHeaderInfo2::CCfHeaderInfo2(CCompStream& stream, const FileHeader2& file,
                               std::u16string_view oid_name)
    : CCfHeaderI(file.code_page) {
  if (file.tags.SeekSection(stream, kGroupListTag)) ReadGroups(stream);
  if (!file.tags.SeekSection(stream, kFieldRecordsTag)) return;
  for (uint32_t left = ReadNumber(stream); left > 0; --left) AddField(ReadField(stream));
  if (!oid_name.empty()) AddOidField(oid_name, fields_.empty() || HasFieldNamed(oid_name));
}

std::optional<uint32_t> CCfHeaderInfo2::GetFieldCodePage(uint32_t field) const {
  if (field >= GetFieldCount() || !fields_[field].text) return std::nullopt;
  return fields_[field].text->code_page.value_or(GetTableCodePage());
}

void CCfHeaderInfo2::ReadGroups(CCompStream& stream) {
  for (uint32_t left = ReadNumber(stream); left > 0; --left) {
    const GuidPairRecord record = ReadGuidPairRecord(stream);
    groups_.push_back({.id = record.id,
                       .rule_id = record.rule,
                       .record_length = record.value,
                       .variable = record.is_string_rule});
  }
}

CCfHeaderI::Field CCfHeaderInfo2::ReadField(CCompStream& stream) const {
  const GuidRecord record = ReadGuidRecord(GetTableCodePage(), stream);
  const FormatFrame frame = ReadFormatFrame(stream);
  ThrowArchiveBadIndexIfFalse(frame.kind.has_value());

  Field field;
  ReadFormat(stream, *frame.kind, field);
  SkipRestOfBody(stream, frame);
  ThrowNotSupportedIfFalse(record.text.has_value());
  field.id = record.guid;
  field.name = CutAtTerminator(*record.text);
  return field;
}

// Copies the place into `field` and passes the parameters on, so that they can go straight into
// Describe. The span is that of the whole group record, which ReadIntegerFormat replaces for plain
// integers.
template <typename Params>
Params CCfHeaderInfo2::BindFieldToGroup(Field& field, const format2::Body<Params>& body) const {
  const std::optional<uint32_t> group = FindGroupById(body.place.group_id);
  ThrowNotSupportedIfFalse(group.has_value());
  field.group = *group;
  field.offset = body.place.offset;
  field.span = GetGroupRecordLength(*group);
  return body.params;
}

void CCfHeaderInfo2::ReadFormat(CCompStream& stream, FormatKind kind, Field& field) const {
  if (kind == FormatKind::kText) {
    field.Describe(BindFieldToGroup(field, format2::ReadTextParams(stream)));
    // Describe has just filled field.text, which is dereferenced here, so the two lines cannot
    // change places.
    field.format = std::make_unique<CFieldFormatString2>(*field.text, GetTableCodePage());
  } else if (kind == FormatKind::kShape) {
    field.Describe(BindFieldToGroup(field, format2::ReadShapeParams(stream)));
  } else if (kind == FormatKind::kFloat || kind == FormatKind::kFloatAsText) {
    const FloatParams params = BindFieldToGroup(field, format2::ReadFloatParams(stream));
    field.Describe(kind, params);
    if (kind == FormatKind::kFloat) {
      field.format = std::make_unique<CFieldFormatFLOAT64_2>(params);
    } else {
      field.format = std::make_unique<CFFormatSTR2FLOAT2>(params, GetTableCodePage());
    }
  } else {
    ReadIntegerFormat(stream, kind, field);
  }
}

void CCfHeaderInfo2::ReadIntegerFormat(CCompStream& stream, FormatKind kind, Field& field) const {
  const IntegerParams params = BindFieldToGroup(field, format2::ReadIntegerParams(stream));
  if (kind == FormatKind::kDate) {
    field.format = std::make_unique<CFieldFormatINT2Date2>(params);
  } else if (kind == FormatKind::kIntegerAsText) {
    field.format = std::make_unique<CFFormatSTR2INT>(params, GetTableCodePage());
  } else {
    field.format = std::make_unique<CFieldFormatINT32_2>(params);
    // One class serves both integer widths; the group's rule tells them apart. The span becomes 8
    // bytes under the two rules below and 4 otherwise, in place of the group's record length.
    const std::optional<GUID> rule = GetGroupRuleId(field.group);
    if (rule == kNumLen64Rule || rule == kRleNumLen64Rule) kind = FormatKind::kInteger64;
    field.span = kind == FormatKind::kInteger64 ? sizeof(int64_t) : sizeof(int32_t);
  }
  field.Describe(kind, params);
}

bool ScanForTypedShapeField(CCompStream& stream, const FileHeader2& file) try {
  if (!file.tags.SeekSection(stream, kFieldRecordsTag)) return false;
  for (uint32_t left = ReadNumber(stream); left > 0; --left) {
    ReadGuid(stream);
    // The name is passed over by its byte count. The product is widened to 64 bits, as a count
    // from 2^29 up would overflow 32.
    SkipStreamBits(stream, uint64_t{8} * ReadNumber(stream));
    const FormatFrame frame = ReadFormatFrame(stream);
    if (frame.kind == FormatKind::kShape && format2::ReadShapeParams(stream).params.shape_type) {
      return true;
    }
    // Also passes over untyped shapes, whose parameters are read by now, and formats of unknown
    // class.
    SkipRestOfBody(stream, frame);
  }
  return false;
} catch (const CException&) {
  return false;  // Opening the table will report it.
}

}  // namespace jvx
