/*
 * Converts, copies, compares and frees tagged values. A conversion between different types mostly
 * goes through a double, which NumberOf reads from the source and Convert shapes into the wanted
 * type. Variant's methods let ComError pass to the caller, while VariantCopy and VariantChangeType
 * wrap the same work and return an HRESULT. The type tag decides ownership: a text, object or
 * array belongs to the value that holds it, so copying duplicates it or adds a reference, and
 * VariantClear gives it up.
 */
#include "platform/com/variant.h"

#include <array>
#include <charconv>
#include <cmath>
#include <limits>
#include <optional>
#include <string>

#include "platform/com/com_ptr.h"
#include "platform/com/safe_array.h"
#include "platform/locale.h"

namespace {

std::optional<double> ParseNumber(std::u16string_view text) {
  while (text.starts_with(u' ')) text.remove_prefix(1);
  while (text.ends_with(u' ')) text.remove_suffix(1);
  // std::from_chars takes a minus sign but no plus sign.
  if (text.starts_with(u'+')) text.remove_prefix(1);

  std::string ascii;
  for (const char16_t unit : text) {
    // Must come before the narrowing cast, which would turn U+0131 into 0x31, the digit 1.
    if (unit > 0x7F) return std::nullopt;
    ascii += static_cast<char>(AsciiLower(unit));
  }
  // The number is -1, so the text "True" converts to the integer -1.
  if (ascii == "true") return VARIANT_TRUE;
  if (ascii == "false") return VARIANT_FALSE;

  double number = 0;
  const char* end = ascii.data() + ascii.size();
  const auto parsed = std::from_chars(ascii.data(), end, number);
  // from_chars stops at the first character that it cannot use and also reads "inf" and "nan". The
  // end test refuses "12abc", the last test the other two, and an empty text fails with an error
  // code.
  if (parsed.ec != std::errc() || parsed.ptr != end || !std::isfinite(number)) return std::nullopt;
  return number;
}

std::optional<double> NumberOf(const VARIANT& value) {
  if (const std::optional<double> plain = PlainNumberOf(value)) return plain;
  switch (value.vt) {
    case VT_EMPTY:
      return 0;
    case VT_BOOL:
      return value.boolVal;
    case VT_DATE:
      return value.date;
    case VT_BSTR:
      return ParseNumber(TextOf(value.bstrVal));
    default:
      return std::nullopt;
  }
}

template <typename T>
Variant Narrow(double number) {
  // The negated test also catches NaN, which fails both comparisons. lowest() is needed because
  // min() of a floating-point type is its smallest positive normal value.
  if (!(number >= std::numeric_limits<T>::lowest() && number <= std::numeric_limits<T>::max())) {
    ThrowComError(DISP_E_OVERFLOW);
  }
  return Variant(static_cast<T>(number));
}

Variant FormatNumber(double number, int digits) {
  // With 15 digits, a sign, a decimal mark and an exponent such as e-308, a number takes at most
  // 22 characters.
  std::array<char, 32> buffer = {};
  const auto written = std::to_chars(buffer.data(), buffer.data() + buffer.size(), number,
                                     std::chars_format::general, digits);
  return Variant(std::u16string(buffer.data(), written.ptr));
}

Variant Convert(const VARIANT& source, VARTYPE type) {
  // Comes first so that null values, objects and arrays, which have no number, can still be copied
  // to their own type.
  if (source.vt == type) return Variant(source);
  if (type == VT_EMPTY) return {};
  if (type == VT_NULL) return Variant::Null();
  // NumberOf reads an empty value as 0, which would give the text "0".
  if (source.vt == VT_EMPTY && type == VT_BSTR) return Variant(u"");

  const std::optional<double> number = NumberOf(source);
  // Both directions would otherwise succeed, as a date has a number and a text may hold one.
  const bool date_and_text =
      (source.vt == VT_DATE && type == VT_BSTR) || (source.vt == VT_BSTR && type == VT_DATE);
  if (!number || date_and_text) ThrowComError(DISP_E_TYPEMISMATCH);
  switch (type) {
    case VT_I2:
      // Rounding precedes the range check: 32767.4 fits as 32767, while 32767.5 becomes 32768 and
      // overflows. nearbyint follows the current rounding mode, which by default takes 2.5 to 2.
      return Narrow<int16_t>(std::nearbyint(*number));
    case VT_I4:
      return Narrow<int32_t>(std::nearbyint(*number));
    case VT_R4:
      return Narrow<float>(*number);
    case VT_R8:
      return Variant(*number);
    case VT_DATE:
      return Variant::Date(*number);
    case VT_BOOL:
      return Variant(*number != 0);
    case VT_BSTR:
      // Uses 7 digits for a float and 15 for a double. At 15, the float 0.1 would show its
      // widening error as 0.100000001490116.
      return FormatNumber(*number, source.vt == VT_R4 ? std::numeric_limits<float>::digits10 + 1
                                                      : std::numeric_limits<double>::digits10);
    default:
      ThrowComError(DISP_E_TYPEMISMATCH);
  }
}

// `value` is complete before the target is cleared, so the target may be the source, and a
// conversion that throws leaves it untouched.
HRESULT Replace(VARIANT* target, Variant value) {
  VariantClear(target);
  *target = value.Detach();
  return S_OK;
}

}  // namespace

std::optional<double> PlainNumberOf(const VARIANT& value) {
  switch (value.vt) {
    case VT_I2:
      return value.iVal;
    case VT_I4:
      return value.lVal;
    case VT_R4:
      return value.fltVal;
    case VT_R8:
      return value.dblVal;
    default:
      return std::nullopt;
  }
}

HRESULT VariantClear(VARIANT* value) {
  if (!value) return E_INVALIDARG;
  // The type and the one member that it may own are read on their own: a copy of the whole value
  // would read back, at once, what was stored a moment ago member by member, and wait for it.
  const VARTYPE type = value->vt;
  const BSTR text = type == VT_BSTR ? value->bstrVal : nullptr;
  IUnknown* const object = type == VT_UNKNOWN ? value->punkVal : nullptr;
  SAFEARRAY* const array = (type & VT_ARRAY) != 0 ? value->parray : nullptr;
  *value = {};
  if (text) SysFreeString(text);
  // The value is already empty here, so a destructor that Release sets off cannot find the old
  // pointer in it.
  if (object) object->Release();
  if (array) SafeArrayDestroy(array);
  return S_OK;
}

HRESULT VariantCopy(VARIANT* target, const VARIANT* source) {
  if (!target || !source) return E_INVALIDARG;
  return CatchComErrors([&] { return Replace(target, Variant(*source)); });
}

HRESULT VariantChangeType(VARIANT* target, const VARIANT* source, VARTYPE type) {
  if (!target || !source) return E_INVALIDARG;
  return CatchComErrors([&] { return Replace(target, Convert(*source, type)); });
}

Variant::Variant(bool value) : VARIANT{.vt = VT_BOOL, .boolVal = ToVariantBool(value)} {}
Variant::Variant(int16_t value) : VARIANT{.vt = VT_I2, .iVal = value} {}
Variant::Variant(int32_t value) : VARIANT{.vt = VT_I4, .lVal = value} {}
Variant::Variant(float value) : VARIANT{.vt = VT_R4, .fltVal = value} {}
Variant::Variant(double value) : VARIANT{.vt = VT_R8, .dblVal = value} {}
Variant::Variant(std::u16string_view text)
    : VARIANT{.vt = VT_BSTR, .bstrVal = Bstr(text).Detach()} {}
Variant::Variant(IUnknown* object)
    : VARIANT{.vt = VT_UNKNOWN, .punkVal = ComPtr(object).Detach()} {}
Variant::Variant(std::span<const int32_t> elements)
    : VARIANT{.vt = VT_ARRAY | VT_I4, .parray = SafeArrayCreateVector(elements)} {}

// The base copy shares the other value's pointers until the lines below replace them or add a
// reference. If one of these throws, ~Variant does not run and the other value keeps what it owns.
Variant::Variant(const VARIANT& other) : VARIANT(other) {
  if (vt == VT_BSTR && bstrVal) bstrVal = Bstr(text()).Detach();
  if (vt == VT_UNKNOWN && punkVal) punkVal->AddRef();
  if (vt & VT_ARRAY) parray = SafeArrayCopy(parray);
}

Variant Variant::Null() {
  Variant value;
  value.vt = VT_NULL;
  return value;
}

Variant Variant::Date(double days) { return Variant(VARIANT{.vt = VT_DATE, .date = days}); }

Variant Variant::ChangeType(VARTYPE type) const { return Convert(*this, type); }

bool Variant::operator==(const Variant& other) const {
  if (vt != other.vt) return false;
  if (vt == VT_BSTR) return text() == other.text();
  if (vt == VT_UNKNOWN) return IsSameObject(punkVal, other.punkVal);
  // Copying a value duplicates its array, so the copy of a non-null array is unequal to its
  // source.
  if (vt & VT_ARRAY) return parray == other.parray;
  // Two null values are equal, as neither has a number.
  return NumberOf(*this) == NumberOf(other);
}
