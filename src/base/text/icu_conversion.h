// Gives ICU's conversion functions the engine's result convention. For the text services only.
//
// `convert` is called as convert(Unit* target, int32_t capacity, UErrorCode* status), and returns
// the length of the whole result even when that does not fit.

#pragma once

#include <algorithm>
#include <optional>
#include <span>
#include <string>
#include <type_traits>

#include "base/text/conversion.h"
#include "base/text/locale_record.h"
#include "base/utf16.h"

namespace jvx {

// Empty when the conversion fails.
template <typename Convert>
std::optional<size_t> MeasureWithIcu(const Convert& convert) {
  UErrorCode status = U_ZERO_ERROR;
  const int32_t length = convert(nullptr, 0, &status);
  if (U_FAILURE(status) && status != U_BUFFER_OVERFLOW_ERROR) return std::nullopt;
  return length;
}

template <typename Unit, typename Convert>
std::basic_string<Unit> ConvertToString(size_t source_size, const Convert& convert) {
  const std::optional<size_t> length = MeasureWithIcu(convert);
  if (!length) return std::basic_string<Unit>(source_size, '?');
  std::basic_string<Unit> text(*length, 0);
  UErrorCode status = U_ZERO_ERROR;
  convert(text.data(), IcuLength(text.size()), &status);
  ThrowIfIcuFailed(status);
  return text;
}

template <typename Unit, typename Convert>
Conversion ConvertToBuffer(std::span<Unit> target, size_t source_size, const Convert& convert) {
  if (target.empty()) return {ConversionStatus::kFailed, 0};
  const size_t room = target.size() - 1;
  UErrorCode status = U_ZERO_ERROR;
  const int32_t length = convert(target.data(), IcuLength(room), &status);

  Conversion result = {ConversionStatus::kConverted, static_cast<size_t>(length)};
  if (status == U_BUFFER_OVERFLOW_ERROR) {
    // ICU does not say how much it wrote, and may have stopped inside a pair.
    const std::basic_string<Unit> whole = ConvertToString<Unit>(source_size, convert);
    size_t size = room;
    if constexpr (std::is_same_v<Unit, char16_t>) size = CutToUnits(whole, room).size();
    result = {ConversionStatus::kTooSmall, whole.copy(target.data(), size)};
  } else if (U_FAILURE(status)) {
    result = {ConversionStatus::kFailed, std::min(source_size, room)};
    std::fill_n(target.begin(), result.size, '?');
  }
  target[result.size] = 0;
  return result;
}

// The two strict conversions to UTF-16, as `convert` functions.
struct Utf8Decoder {
  int32_t operator()(char16_t* target, int32_t capacity, UErrorCode* status) const;
  std::string_view source;
};

struct Utf32Decoder {
  int32_t operator()(char16_t* target, int32_t capacity, UErrorCode* status) const;
  std::u32string_view source;
};

}  // namespace jvx
