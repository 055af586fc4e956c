#include "tools/jvxhost/values.h"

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
  return BlankedControls(json.get_ref<const std::string&>());
}

}  // namespace jvxhost
