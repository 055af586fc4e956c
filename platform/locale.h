// Locale ids and what the system knows about them. The system's locale is that of the environment.

#pragma once

#include <cstdint>
#include <string>
#include <string_view>

using LCID = uint32_t;
using LANGID = uint16_t;
using LCTYPE = uint32_t;

inline constexpr LCID LOCALE_USER_DEFAULT = 0x400;
inline constexpr LCID LOCALE_SYSTEM_DEFAULT = 0x800;

inline constexpr LCTYPE LOCALE_SISO639LANGNAME = 0x59;
inline constexpr LCTYPE LOCALE_SISO3166CTRYNAME = 0x5A;
inline constexpr LCTYPE LOCALE_IDEFAULTANSICODEPAGE = 0x1004;  // "0" for a locale that has none

constexpr LANGID LANGIDFROMLCID(LCID locale) { return static_cast<LANGID>(locale); }

// US English when the environment names no locale that has an id.
LCID GetUserDefaultLCID();

// Returns the units written, terminator included, or those needed when `size` is 0. Returns 0 for
// an unknown locale or type, and for a buffer that is too small.
int32_t GetLocaleInfoW(LCID locale, LCTYPE type, char16_t* buffer, int32_t size);

// The ICU name, such as "de_DE". Empty for an unknown id.
std::string LocaleNameOf(LCID locale);

// The same in every locale: an ASCII capital letter becomes small, any other unit stays.
constexpr char16_t AsciiLower(char16_t unit) {
  return unit >= u'A' && unit <= u'Z' ? unit + (u'a' - u'A') : unit;
}

// Orders two texts without regard to case, character by character.
int32_t lstrcmpiW(std::u16string_view a, std::u16string_view b);
