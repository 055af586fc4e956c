// The ICU objects behind a thread's locale. For the text services only.

#pragma once

#include <unicode/coll.h>
#include <unicode/datefmt.h>
#include <unicode/dtfmtsym.h>
#include <unicode/locid.h>

#include <cstdint>
#include <map>
#include <memory>
#include <utility>

#include "base/exception.h"
#include "base/text/named_converter.h"
#include "base/text/thread_locale.h"

namespace jvx {

struct ThreadLocaleRecord {
  LocaleNames names;
  icu::Locale locale;
  NumberSymbols number_symbols;
  CStlocConv converter;
  bool has_dotless_i = false;  // then even ASCII letters have cases of their own

  // Opened on first use.
  std::unique_ptr<icu::Collator> collator;
  std::unique_ptr<icu::DateFormatSymbols> date_symbols;
  std::map<std::pair<icu::DateFormat::EStyle, icu::DateFormat::EStyle>,
           std::unique_ptr<icu::DateFormat>>
      date_formats;
};

ThreadLocaleRecord& GetThreadLocaleRecord();

// Gives the locale the Latin numbering system. The engine writes every number with ASCII digits,
// and the symbols that stand with them (the decimal symbol, the signs, the digits of a date style)
// must be those of the same system: "3.14" under ar_EG, whose own system writes "٣٫١٤".
void UseLatinDigits(icu::Locale& locale, UErrorCode& status);

// Throws ErrorCode::kUnspecified with the text "ICU Failure". A warning is no failure.
void ThrowIfIcuFailed(UErrorCode status);

// ICU counts in 32 bits.
inline int32_t IcuLength(size_t length) {
  ThrowMemoryExceptionIfFalse(std::in_range<int32_t>(length));
  return static_cast<int32_t>(length);
}

inline std::u16string_view ViewOf(const icu::UnicodeString& text) {
  return {text.getBuffer(), static_cast<size_t>(text.length())};
}

}  // namespace jvx
