/*
 * Reads and writes the parameter bodies as a run of bits without tags or lengths. Each reader
 * therefore has to consume the same items, in the same order and under the same conditions, as the
 * matching WriteParams emits them; one item too many or too few shifts everything that follows in
 * the stream. The bodies are built from variable-length numbers, single bits, doubles and, for
 * pads, plain bytes.
 */
#include "storage/format1/format_bodies.h"

#include "storage/stream/comp_stream.h"

namespace jvx::format1 {
namespace {

constexpr uint32_t kVarintWidth = 5;
// Every body starts with a version, to which no reader pays attention.
constexpr uint32_t kBodyVersion = 0;
constexpr uint32_t kPadModeShift = 4;
constexpr uint32_t kPadBits = 8;

void SkipVersion(CCompStream& stream) { ReadNumber(stream); }

// A number behind a bit that says whether it is there.
std::optional<uint32_t> ReadOptionalNumber(CCompStream& stream) {
  return ReadBitFromStream(stream) ? std::optional(ReadNumber(stream)) : std::nullopt;
}

void WriteNumber(CCompStream& stream, uint32_t number) {
  WriteVarLengthBits(stream, kVarintWidth, number);
}

// Takes optionals of integers and of enums alike, hence the cast. An absent value costs one bit.
void WriteOptionalNumber(CCompStream& stream, const auto& number) {
  WriteBitToStream(stream, number.has_value());
  if (number) WriteNumber(stream, static_cast<uint32_t>(*number));
}

}  // namespace

uint32_t ReadNumber(CCompStream& stream) { return ReadVarLengthBits(stream, kVarintWidth); }

// Members in braces are initialized from left to right, so the null value is read before the
// width, as the file has them.
IntegerParams ReadIntegerParams(CCompStream& stream) {
  SkipVersion(stream);
  return {.null_value = ReadOptionalNumber(stream), .width = ReadNumber(stream)};
}

FloatParams ReadFloatParams(CCompStream& stream) {
  SkipVersion(stream);
  FloatParams params;
  // The null value is a full double here, not a number of the header, so ReadOptionalNumber does
  // not serve.
  if (ReadBitFromStream(stream)) params.null_value = ReadDoubleFromStream(stream);
  params.decimals = ReadNumber(stream);
  params.width = ReadNumber(stream);
  return params;
}

// The flags come before the length and hold both modes: the case mode in the low bits and the pad
// mode from bit 4 up. Case mode 2 with pad mode 1 is stored as 18, and the shift and mask take it
// apart again.
TextParams ReadTextParams(CCompStream& stream) {
  SkipVersion(stream);
  const uint32_t flags = ReadNumber(stream);
  TextParams params = {.max_length = ReadNumber(stream),
                       .case_mode = static_cast<CaseMode>(flags & kTextModeMask),
                       .pad_mode = static_cast<PadMode>(flags >> kPadModeShift & kTextModeMask)};
  // Both pads are present as soon as there is a pad mode, even though a mode uses just one of
  // them. Skipping the unused one would misplace the rest of the body.
  if (params.pad_mode != PadMode::kNone) {
    params.left_pad = stream.bits().Read(kPadBits);
    params.right_pad = stream.bits().Read(kPadBits);
  }
  params.integer_mode = ReadBitFromStream(stream);
  // Only a field in integer mode has a null value in this body; for the others there is not even
  // the bit that says whether it is there.
  if (params.integer_mode) params.null_value = ReadOptionalNumber(stream);
  return params;
}

ShapeParams ReadShapeParams(CCompStream& stream) {
  SkipVersion(stream);
  ShapeParams params = {.param1 = ReadNumber(stream), .param2 = ReadNumber(stream)};
  if (const auto type = ReadOptionalNumber(stream)) params.shape_type = ShapeType{*type};
  params.scale = ReadDoubleFromStream(stream);
  // Coordinates are stored as unsigned numbers, and the cast brings back the sign: 4294967295 is
  // -1. The braces below fix the order of the four reads.
  const auto coordinate = [&] { return static_cast<int32_t>(ReadNumber(stream)); };
  params.extent =
      WithEndsPast({coordinate(), coordinate(), coordinate(), coordinate()}, WrappedEnds{});
  return params;
}

// The version is written first because each reader skips one number before it looks at the body.
void WriteParams(CCompStream& stream, const IntegerParams& params) {
  WriteNumber(stream, kBodyVersion);
  WriteOptionalNumber(stream, params.null_value);
  WriteNumber(stream, params.width);
}

void WriteParams(CCompStream& stream, const FloatParams& params) {
  WriteNumber(stream, kBodyVersion);
  WriteBitToStream(stream, params.null_value.has_value());
  if (params.null_value) WriteDoubleToStream(stream, *params.null_value);
  WriteNumber(stream, params.decimals);
  WriteNumber(stream, params.width);
}

// The conditions on the pad mode and the integer mode must stay the same as in ReadTextParams,
// which has nothing but the flags and the bit to tell it what follows.
void WriteParams(CCompStream& stream, const TextParams& params) {
  WriteNumber(stream, kBodyVersion);
  WriteNumber(stream, static_cast<uint32_t>(params.case_mode) |
                          static_cast<uint32_t>(params.pad_mode) << kPadModeShift);
  WriteNumber(stream, params.max_length);
  if (params.pad_mode != PadMode::kNone) {
    stream.WriteBits(params.left_pad, kPadBits);
    stream.WriteBits(params.right_pad, kPadBits);
  }
  WriteBitToStream(stream, params.integer_mode);
  if (params.integer_mode) WriteOptionalNumber(stream, params.null_value);
}

void WriteParams(CCompStream& stream, const ShapeParams& params) {
  for (const uint32_t number : {kBodyVersion, params.param1, params.param2}) {
    WriteNumber(stream, number);
  }
  WriteOptionalNumber(stream, params.shape_type);
  WriteDoubleToStream(stream, params.scale);
  const auto [x_min, y_min, x_end, y_end] = params.extent;
  // The order is that of the four reads in ReadShapeParams, and the cast keeps the bits of
  // negative coordinates.
  for (const int32_t coordinate : {x_min, y_min, x_end, y_end}) {
    WriteNumber(stream, static_cast<uint32_t>(coordinate));
  }
}

}  // namespace jvx::format1
