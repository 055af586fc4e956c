// Automation's tagged value.

#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <utility>

#include "platform/com/bstr.h"
#include "platform/com/unknown.h"

using VARTYPE = uint16_t;
inline constexpr VARTYPE VT_EMPTY = 0;
inline constexpr VARTYPE VT_NULL = 1;
inline constexpr VARTYPE VT_I2 = 2;
inline constexpr VARTYPE VT_I4 = 3;
inline constexpr VARTYPE VT_R4 = 4;
inline constexpr VARTYPE VT_R8 = 5;
inline constexpr VARTYPE VT_DATE = 7;
inline constexpr VARTYPE VT_BSTR = 8;
inline constexpr VARTYPE VT_BOOL = 11;
inline constexpr VARTYPE VT_UNKNOWN = 13;
inline constexpr VARTYPE VT_ARRAY = 0x2000;  // a flag beside the type of the elements

using VARIANT_BOOL = int16_t;
inline constexpr VARIANT_BOOL VARIANT_TRUE = -1;
inline constexpr VARIANT_BOOL VARIANT_FALSE = 0;
constexpr VARIANT_BOOL ToVariantBool(bool value) { return value ? VARIANT_TRUE : VARIANT_FALSE; }

inline constexpr HRESULT DISP_E_TYPEMISMATCH = MakeHResult(0x80020005);
inline constexpr HRESULT DISP_E_OVERFLOW = MakeHResult(0x8002000A);

struct SAFEARRAY;

// The default value is empty. Whoever holds one frees its text, object or array with VariantClear.
struct VARIANT {
  VARTYPE vt = VT_EMPTY;
  union {
    int64_t llVal = 0;
    int16_t iVal;
    int32_t lVal;
    float fltVal;
    double dblVal;
    double date;  // days since 1899-12-30
    BSTR bstrVal;
    VARIANT_BOOL boolVal;
    IUnknown* punkVal;
    SAFEARRAY* parray;
  };
  void* reserved = nullptr;
};

HRESULT VariantClear(VARIANT* value);
// These two clear `target` when they succeed; it may be `source` itself.
HRESULT VariantCopy(VARIANT* target, const VARIANT* source);
// Converts between numbers, booleans (true is -1) and texts, whose decimal mark is the full stop.
// Integers round half to even. An empty value is zero or the empty text; a null one does not
// convert, nor does a date to or from a text.
HRESULT VariantChangeType(VARIANT* target, const VARIANT* source, VARTYPE type);
// The number of a VT_I2, VT_I4, VT_R4 or VT_R8 value; empty for any other type.
std::optional<double> PlainNumberOf(const VARIANT& value);

// Owns a VARIANT, and can be passed as one. Throws std::bad_alloc and ComError.
class Variant : public VARIANT {
 public:
  Variant() = default;
  explicit Variant(bool value);
  explicit Variant(int16_t value);
  explicit Variant(int32_t value);
  explicit Variant(float value);
  explicit Variant(double value);
  explicit Variant(std::u16string_view text);
  explicit Variant(LPCOLESTR text) : Variant(TextOf(text)) {}
  explicit Variant(IUnknown* object);
  explicit Variant(std::span<const int32_t> elements);
  explicit Variant(const VARIANT& other);
  static Variant Null();
  static Variant Date(double days);

  Variant(const Variant& other) : Variant(static_cast<const VARIANT&>(other)) {}
  Variant(Variant&& other) noexcept : VARIANT(other.Detach()) {}
  Variant& operator=(Variant other) noexcept {
    std::swap<VARIANT>(*this, other);
    return *this;
  }
  ~Variant() { VariantClear(this); }

  [[nodiscard]] VARIANT Detach() { return std::exchange<VARIANT>(*this, VARIANT()); }
  // Clears the value, and serves as a call's out argument.
  VARIANT* Put() {
    VariantClear(this);
    return this;
  }

  Variant ChangeType(VARTYPE type) const;
  int32_t ToInt32() const { return ChangeType(VT_I4).lVal; }
  double ToDouble() const { return ChangeType(VT_R8).dblVal; }
  // Empty unless the value is a text.
  std::u16string_view text() const {
    return vt == VT_BSTR ? std::u16string_view(bstrVal, SysStringLen(bstrVal)) : u"";
  }

  // The same type and value; objects and arrays compare by identity.
  bool operator==(const Variant& other) const;
};
