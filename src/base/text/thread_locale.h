// Whatever depends on a language (case mapping, collation, number and date text, the default code
// page) follows the locale of the calling thread. A thread starts with ICU's default locale, and
// its locale ends with it.

#pragma once

#include <string>
#include <string_view>

#include "platform/locale.h"

namespace jvx {

struct LocaleNames {
  std::string language = {};  // ISO 639; empty selects ICU's default locale and its code page
  std::string country = {};   // ISO 3166
  std::string variant = {};
  std::string code_page = {};  // an ICU converter name; empty or unknown selects the locale's own

  friend bool operator==(const LocaleNames&, const LocaleNames&) = default;
};

// Both answer false, and change nothing, when ICU cannot make the locale.
bool SetThreadLocaleRecord(const LocaleNames& names);
bool SetThreadLocaleNames(std::u16string_view language, std::u16string_view country,
                          std::u16string_view code_page);

// The names in force; the code page is never empty.
const LocaleNames& GetThreadLocaleNames();
// LOCALE_USER_DEFAULT for a locale that has no id.
LCID GetThreadLocaleId();

// The ICU converter name of a locale's ANSI code page; "windows-1252" when it has none.
std::string DeriveCodePageName(const std::string& locale_name);

struct NumberSymbols {
  std::u16string decimal;
  std::u16string grouping;
  std::u16string plus;
  std::u16string minus;
  std::u16string exponent;
  std::u16string infinity;
  std::u16string not_a_number;
};

// The symbols that the locale gives ASCII digits, which are those of its Latin numbering system
// whatever digits the locale writes itself. None is empty. Valid until the thread's locale changes.
const NumberSymbols& GetLocaleNumberSymbols();

}  // namespace jvx
