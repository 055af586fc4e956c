#include "tools/jvxhost/values.h"

#include <unicode/utf8.h>

#include <cstdint>

#include "host/objects/text.h"
#include "tools/jvxhost/escaped_text.h"
#include "tools/jvxhost/formatting.h"

namespace jvxhost {

Json ValueJson(const VARIANT& value) {
  switch (value.vt) {
    case VT_I2:
      return value.iVal;
    case VT_I4:
      return value.lVal;
    case VT_R4:
      return value.fltVal;
    case VT_R8:
      return value.dblVal;
    case VT_BOOL:
      return value.boolVal != VARIANT_FALSE;
    case VT_DATE: {
      std::string date = FormatDate(value.date);
      return date.empty() ? Json(value.date) : Json(std::move(date));
    }
    case VT_BSTR:
      return host::ToUtf8({value.bstrVal, SysStringLen(value.bstrVal)});
    default:
      return nullptr;
  }
}

std::string CellText(const VARIANT& value) {
  if (value.vt == VT_DATE) {
    std::string date = FormatDate(value.date, ' ');
    return date.empty() ? FormatNumber(value.date) : date;
  }
  const Json json = ValueJson(value);
  if (json.is_null()) return {};
  if (json.is_number_float()) return FormatNumber(json.get<double>());
  if (!json.is_string()) return json.dump();

  // A control character would break the row's line, or work on the terminal, as an escape does.
  // The text is UTF-8 as the host's texts convert; a C1 character takes two of its bytes.
  const std::string& bytes = json.get_ref<const std::string&>();
  const auto* units = reinterpret_cast<const uint8_t*>(bytes.data());
  const auto length = static_cast<int32_t>(bytes.size());
  std::string text;
  text.reserve(bytes.size());
  for (int32_t next = 0; next < length;) {
    const int32_t start = next;
    UChar32 character;
    U8_NEXT(units, next, length, character);
    if (IsControlCharacter(character)) {
      text += ' ';
    } else {
      text.append(bytes, static_cast<size_t>(start), static_cast<size_t>(next - start));
    }
  }
  return text;
}

}  // namespace jvxhost
