#include "platform/locale.h"

#include <unicode/locid.h>
#include <unicode/uchar.h>

#include <algorithm>
#include <array>
#include <compare>

namespace {

constexpr LCID kInvariantLocale = 0x7F;  // what ICU makes of the "C" locale
constexpr LCID kUsEnglish = 0x409;

struct AnsiCodePage {
  std::string_view number;
  std::string_view locales;  // each between blanks
};

// A locale that is not listed, by its script or by its language alone, has code page 1252.
constexpr AnsiCodePage kAnsiCodePages[] = {
    {"0", " am as bn bo dv gu hi hy ka km kn kok lo ml mr my ne or pa ps sa si syr ta te "},
    {"874", " th "},
    {"932", " ja "},
    {"936", " zh "},
    {"949", " ko "},
    {"950", " zh_Hant "},
    {"1250", " bs cs hr hu pl ro sk sl sq sr_Latn tk "},
    {"1251", " az_Cyrl ba be bg bs_Cyrl kk ky mk mn ru sah sr tg tt uk uz_Cyrl "},
    {"1253", " el "},
    {"1254", " az tr uz "},
    {"1255", " he "},
    {"1256", " ar fa ug ur "},
    {"1257", " et lt lv "},
    {"1258", " vi "},
};

std::string_view AnsiCodePageOf(icu::Locale locale) {
  UErrorCode status = U_ZERO_ERROR;
  locale.addLikelySubtags(status);
  const std::string language = locale.getLanguage();
  for (const std::string& name : {language + '_' + locale.getScript(), language}) {
    for (const AnsiCodePage& page : kAnsiCodePages) {
      if (page.locales.find(' ' + name + ' ') != std::string_view::npos) return page.number;
    }
  }
  return "1252";
}

std::string_view InfoOf(const icu::Locale& locale, LCTYPE type) {
  switch (type) {
    case LOCALE_SISO639LANGNAME:
      return locale.getLanguage();
    case LOCALE_SISO3166CTRYNAME:
      return locale.getCountry();
    case LOCALE_IDEFAULTANSICODEPAGE:
      return AnsiCodePageOf(locale);
    default:
      return {};
  }
}

}  // namespace

LCID GetUserDefaultLCID() {
  const LCID id = icu::Locale::getDefault().getLCID();
  return id == 0 || id == kInvariantLocale ? kUsEnglish : id;
}

int32_t GetLocaleInfoW(LCID locale, LCTYPE type, char16_t* buffer, int32_t size) {
  const std::string name = LocaleNameOf(locale);
  if (name.empty()) return 0;
  const icu::Locale named(name.c_str());
  const std::string_view info = InfoOf(named, type);
  if (info.empty()) return 0;

  const auto needed = static_cast<int32_t>(info.size() + 1);
  if (size == 0) return needed;
  if (size < needed) return 0;
  *std::copy(info.begin(), info.end(), buffer) = 0;
  return needed;
}

std::string LocaleNameOf(LCID locale) {
  if (locale == LOCALE_USER_DEFAULT || locale == LOCALE_SYSTEM_DEFAULT) {
    locale = GetUserDefaultLCID();
  }
  if (locale == 0) return {};
  std::array<char, ULOC_FULLNAME_CAPACITY> name;
  UErrorCode status = U_ZERO_ERROR;
  const int32_t length = uloc_getLocaleForLCID(locale, name.data(), name.size(), &status);
  return U_SUCCESS(status) ? std::string(name.data(), length) : std::string();
}

int32_t lstrcmpiW(std::u16string_view a, std::u16string_view b) {
  const std::strong_ordering order = std::lexicographical_compare_three_way(
      a.begin(), a.end(), b.begin(), b.end(),
      [](char16_t x, char16_t y) { return u_toupper(x) <=> u_toupper(y); });
  return static_cast<int32_t>(std::is_gt(order)) - static_cast<int32_t>(std::is_lt(order));
}
