/*
 * Reads a decimal number from the front of a text, stopping at the first non-digit and clamping to
 * the int32_t range; no digits give 0.
 */
#include <algorithm>

#include "base/text/number_text.h"
#include "base/text/tokens.h"
#include "base/utf16.h"

namespace jvx {

int32_t TextToInt32(std::u16string_view text) {
  text = TrimLeft(text);
  const bool negative = text.starts_with(u'-');
  if (negative || text.starts_with(u'+')) text.remove_prefix(1);
  // One more for negatives, 2147483648, so that "-3000000000" ends at INT32_MIN.
  const int64_t largest = int64_t{INT32_MAX} + negative;
  int64_t magnitude = 0;
  for (size_t at = 0; at < text.size() && IsDigitChar(text[at]); ++at) {
    magnitude = std::min(magnitude * 10 + (text[at] - u'0'), largest);
  }
  return static_cast<int32_t>(negative ? -magnitude : magnitude);
}

}  // namespace jvx
