// What a table file says about the way a field is stored. Each file format has its own layout for
// these, and leaves some of them at their defaults.

#pragma once

#include <cstdint>
#include <optional>

#include "values/geometry/primitives.h"
#include "values/geometry/shape.h"

namespace jvx {

struct IntegerParams {
  std::optional<uint32_t> null_value = {};
  uint32_t width = 0;

  bool operator==(const IntegerParams&) const = default;
};

struct FloatParams {
  std::optional<double> null_value = {};
  uint32_t width = 0;
  uint32_t decimals = 0;  // format 2 reads this as signed

  // Format 2 rounds to a whole number for negative decimals.
  uint32_t NonNegativeDecimals() const { return static_cast<int32_t>(decimals) < 0 ? 0 : decimals; }

  bool operator==(const FloatParams&) const = default;
};

// Each mode takes four bits of a file's flags. Other numbers change nothing.
enum class CaseMode : uint8_t { kKeep = 0, kUpper = 1, kLower = 2, kSentence = 3, kTitle = 4 };
enum class PadMode : uint8_t { kNone = 0, kRight = 1, kLeft = 2 };
inline constexpr uint32_t kTextModeMask = 0xF;

// The pads and the null value are "short texts": up to four bytes in a little-endian number.
struct TextParams {
  uint32_t max_length = 0;    // in characters
  bool integer_mode = false;  // the field holds numbers, which are shown in decimal
  std::optional<uint32_t> null_value = {};
  CaseMode case_mode = CaseMode::kKeep;
  PadMode pad_mode = PadMode::kNone;
  uint32_t left_pad = 0;
  uint32_t right_pad = 0;
  std::optional<uint32_t> code_page = {};         // packed; in place of the table's
  std::optional<uint32_t> short_text_bytes = {};  // in place of one code unit

  bool operator==(const TextParams&) const = default;
};

struct ShapeParams {
  std::optional<ShapeType> shape_type = {};
  uint32_t param1 = 0;
  uint32_t param2 = 0;
  double reserved = 1;  // stored, but without effect
  double scale = 1;
  PointF64 origin = {};
  Extent32 extent = {};

  bool operator==(const ShapeParams&) const = default;
};

}  // namespace jvx
