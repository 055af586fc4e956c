/*
 * Reads and writes the parameter bodies of integer, float, text and shape fields. A body starts
 * with a number made of flags, then the id of a group; the flags tell which of the optional values
 * follow. No lengths or names are stored, so each reader and its WriteParams overload must handle
 * the same values in the same order: one moved or left out on one side shifts all that come after
 * it.
 */
#include "storage/format2/format_bodies.h"

#include <array>

#include "base/exception.h"
#include "storage/stream/structured_reads.h"

namespace jvx::format2 {
namespace {

// The flags with which every body starts.
constexpr uint32_t kHasOffset = 0x01;
constexpr uint32_t kNumeric = 0x02;  // matters only to texts, for which it is the integer mode
constexpr uint32_t kHasNull = 0x04;
constexpr uint32_t kHasCodePage = 0x08;
constexpr uint32_t kHasShapeType = 0x10;
constexpr uint32_t kHasShortTextBytes = 0x20;
constexpr uint32_t kCaseModeShift = 8;
constexpr uint32_t kPadModeShift = 12;

// By the number of the ShapeType.
constexpr std::array<uint32_t, 4> kShapeTypeCodes = {52, 50, 51, 53};

// Takes nothing from the stream when the value is absent, so the next read starts at the right
// place.
std::optional<uint32_t> ReadNumberIf(bool present, CCompStream& stream) {
  return present ? std::optional(ReadNumber(stream)) : std::nullopt;
}

FieldPlace ReadPlace(CCompStream& stream, uint32_t flags) {
  // A braced list is evaluated from left to right, so the id is read before the offset. A missing
  // offset means 0.
  return {ReadGuid(stream), ReadNumberIf(flags & kHasOffset, stream).value_or(0)};
}

// An empty optional writes nothing, so its flag must be clear in the number that starts the body.
void WriteNumber(CCompStream& stream, std::optional<uint32_t> number) {
  if (number) WriteVarLengthBits(stream, kHeaderVarintWidth, *number);
}

// For an optional the condition is whether it holds a value, not what the value is: a null value
// of 0 still gets its flag.
uint32_t FlagIf(const auto& condition, uint32_t flag) { return condition ? flag : 0; }

void WriteStart(CCompStream& stream, uint32_t flags, const FieldPlace& place) {
  // An offset of 0 is left out and comes back as the reader's default. An integer body with a null
  // value and offset 4 starts with 0x02 | 0x04 | 0x01 = 0x07.
  WriteNumber(stream, flags | FlagIf(place.offset > 0, kHasOffset));
  WriteGuidBits(stream, place.group_id);
  if (place.offset > 0) WriteNumber(stream, place.offset);
}

}  // namespace

// Seven bits to a byte, lowest group first, with the top bit set while more follow: 300 is stored
// as 0xAC 0x02.
uint32_t ReadNumber(CCompStream& stream) { return ReadVarLengthBits(stream, kHeaderVarintWidth); }

Body<IntegerParams> ReadIntegerParams(CCompStream& stream) {
  const uint32_t flags = ReadNumber(stream);
  const FieldPlace place = ReadPlace(stream, flags);
  IntegerParams params;
  if (flags & kHasNull) params.null_value = ReadUInt32FromStream(stream);
  params.width = ReadNumber(stream);
  return {place, params};
}

Body<FloatParams> ReadFloatParams(CCompStream& stream) {
  const uint32_t flags = ReadNumber(stream);
  const FieldPlace place = ReadPlace(stream, flags);
  FloatParams params;
  if (flags & kHasNull) params.null_value = ReadDoubleFromStream(stream);
  params.width = ReadNumber(stream);
  params.decimals = ReadNumber(stream);
  return {place, params};
}

Body<TextParams> ReadTextParams(CCompStream& stream) {
  const uint32_t flags = ReadNumber(stream);
  const FieldPlace place = ReadPlace(stream, flags);
  // The shift binds tighter than the mask. With flags 0x1200 the pad mode is 1, while the shift by
  // 8 gives 0x12, from which the mask drops the pad mode's bits to leave case mode 2.
  TextParams params = {.integer_mode = (flags & kNumeric) != 0,
                       .case_mode = static_cast<CaseMode>(flags >> kCaseModeShift & kTextModeMask),
                       .pad_mode = static_cast<PadMode>(flags >> kPadModeShift & kTextModeMask)};
  // These three follow in this order, which is not that of their flag bits.
  params.code_page = ReadNumberIf(flags & kHasCodePage, stream);
  params.short_text_bytes = ReadNumberIf(flags & kHasShortTextBytes, stream);
  params.null_value = ReadNumberIf(flags & kHasNull, stream);
  if (params.pad_mode != PadMode::kNone) {
    params.left_pad = ReadNumber(stream);
    params.right_pad = ReadNumber(stream);
  }
  params.max_length = ReadNumber(stream);
  return {place, params};
}

Body<ShapeParams> ReadShapeParams(CCompStream& stream) {
  const uint32_t flags = ReadNumber(stream);
  // Unlike the other bodies, this one has no offset, so ReadPlace is not used.
  const FieldPlace place = {.group_id = ReadGuid(stream)};
  ShapeParams params;
  const std::optional<uint32_t> code = ReadNumberIf(flags & kHasShapeType, stream);
  // Code 50 stands at index 1 and gives ShapeType{1}. An absent or unknown code matches nothing
  // and leaves shape_type at its default.
  for (uint32_t type = 0; type < kShapeTypeCodes.size(); ++type) {
    if (code == kShapeTypeCodes[type]) params.shape_type = ShapeType{type};
  }
  params.param1 = ReadNumber(stream);
  params.param2 = ReadNumber(stream);
  params.reserved = ReadDoubleFromStream(stream);
  params.scale = ReadDoubleFromStream(stream);
  params.origin = {ReadDoubleFromStream(stream), ReadDoubleFromStream(stream)};
  // The file holds the smallest x and y, then the largest; WithEndsPast turns the largest into the
  // ends that the extent keeps. The braces fix the order of the four reads.
  params.extent = WithEndsPast({ReadInt32FromStream(stream), ReadInt32FromStream(stream),
                                ReadInt32FromStream(stream), ReadInt32FromStream(stream)});
  return {place, params};
}

void WriteParams(CCompStream& stream, const Body<IntegerParams>& body) {
  const IntegerParams& params = body.params;
  WriteStart(stream, kNumeric | FlagIf(params.null_value, kHasNull), body.place);
  if (params.null_value) WriteUInt32ToStream(stream, *params.null_value);
  WriteNumber(stream, params.width);
}

void WriteParams(CCompStream& stream, const Body<FloatParams>& body) {
  const FloatParams& params = body.params;
  WriteStart(stream, kNumeric | FlagIf(params.null_value, kHasNull), body.place);
  if (params.null_value) WriteDoubleToStream(stream, *params.null_value);
  WriteNumber(stream, params.width);
  WriteNumber(stream, params.decimals);
}

void WriteParams(CCompStream& stream, const Body<TextParams>& body) {
  const TextParams& params = body.params;
  const uint32_t flags =
      FlagIf(params.integer_mode, kNumeric) | FlagIf(params.null_value, kHasNull) |
      FlagIf(params.code_page, kHasCodePage) | FlagIf(params.short_text_bytes, kHasShortTextBytes) |
      static_cast<uint32_t>(params.case_mode) << kCaseModeShift |
      static_cast<uint32_t>(params.pad_mode) << kPadModeShift;
  WriteStart(stream, flags, body.place);
  WriteNumber(stream, params.code_page);
  WriteNumber(stream, params.short_text_bytes);
  WriteNumber(stream, params.null_value);
  // The pads have no flag of their own: the reader takes two numbers whenever the pad mode is not
  // kNone.
  if (params.pad_mode != PadMode::kNone) {
    WriteNumber(stream, params.left_pad);
    WriteNumber(stream, params.right_pad);
  }
  WriteNumber(stream, params.max_length);
}

void WriteParams(CCompStream& stream, const Body<ShapeParams>& body) {
  const ShapeParams& params = body.params;
  std::optional<uint32_t> code;
  if (params.shape_type) {
    const auto type = static_cast<uint32_t>(*params.shape_type);
    // Checked before the first write, so a type without a code leaves nothing of the body in the
    // stream.
    ThrowNotSupportedIfFalse(type < kShapeTypeCodes.size());
    code = kShapeTypeCodes[type];
  }
  // Only the group id is passed on, so the offset stays 0 and kHasOffset is never set, as
  // ReadShapeParams expects.
  WriteStart(stream, kNumeric | FlagIf(code, kHasShapeType), {.group_id = body.place.group_id});
  WriteNumber(stream, code);
  WriteNumber(stream, params.param1);
  WriteNumber(stream, params.param2);
  for (const double value : {params.reserved, params.scale, params.origin.x, params.origin.y}) {
    WriteDoubleToStream(stream, value);
  }
  // A file keeps the largest coordinates, not the ends behind them.
  const auto [x_min, y_min, x_end, y_end] = params.extent;
  for (const int64_t coordinate :
       {int64_t{x_min}, int64_t{y_min}, LargestReached(x_end), LargestReached(y_end)}) {
    // Negative coordinates wrap to their 32-bit pattern, which the signed read restores: -1 is
    // written as 0xFFFFFFFF.
    WriteUInt32ToStream(stream, static_cast<uint32_t>(coordinate));
  }
}

}  // namespace jvx::format2
