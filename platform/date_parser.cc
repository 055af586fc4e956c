// VarDateFromStr: cuts the text into numbers and words, takes the time off its end, and gives what
// is left the roles of day, month and year.

#include <unicode/dtfmtsym.h>
#include <unicode/smpdtfmt.h>
#include <unicode/uchar.h>

#include <algorithm>
#include <array>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <vector>

#include "platform/com/variant.h"
#include "platform/system_time.h"

namespace {

// Longer numbers are capped at this value, which still fits the 16-bit fields of a time.
constexpr uint32_t kOutOfRange = 10000;  // for every field
constexpr uint32_t kFirstYear = 100;
// A year of two digits below this lies in the 2000s, any other in the 1900s.
constexpr uint32_t kTwoDigitYearPivot = 30;

struct Token {
  enum class Kind { kNumber, kMonth, kHalfDay, kColon };

  Kind kind;
  uint32_t value = 0;  // a month from 1; a half day as 0 or 12
  size_t digits = 0;
};

using Kind = Token::Kind;
using Tokens = std::span<const Token>;

enum class Order { kMonthDayYear, kDayMonthYear, kYearMonthDay };

// How a locale writes dates.
struct Customs {
  Order order = Order::kMonthDayYear;
  std::map<icu::UnicodeString, Token> words;  // by WordKey
};

// Serves both storing and lookup, so "Jan.", "JAN" and "jan" meet in one key, as do "p.m." and
// "PM".
icu::UnicodeString WordKey(icu::UnicodeString word) {
  return word.findAndReplace(u".", u"").foldCase();
}

void AddWords(const icu::Locale& locale, Customs& customs) {
  using Symbols = icu::DateFormatSymbols;
  UErrorCode status = U_ZERO_ERROR;
  const Symbols symbols(locale, status);
  if (U_FAILURE(status)) return;

  int32_t count = 0;
  // Some languages inflect a month's name inside a date, so both forms are entered. emplace keeps
  // the first meaning of a word that occurs twice.
  for (const auto context : {Symbols::FORMAT, Symbols::STANDALONE}) {
    for (const auto width : {Symbols::WIDE, Symbols::ABBREVIATED}) {
      const icu::UnicodeString* names = symbols.getMonths(count, context, width);
      for (int32_t i = 0; i < count; ++i) {
        customs.words.emplace(WordKey(names[i]), Token{Kind::kMonth, i + 1u});
      }
    }
  }
  const icu::UnicodeString* halves = symbols.getAmPmStrings(count);
  for (int32_t i = 0; i < count; ++i) {
    customs.words.emplace(WordKey(halves[i]), Token{Kind::kHalfDay, i * 12u});
  }
}

// Compares where the letters first occur in the short pattern: "dd.MM.yy" puts the day first,
// "yy-MM-dd" the year, and "M/d/yy" neither, which leaves the month. Without a pattern all three
// positions are -1 and the result is month, day, year.
Order OrderOf(const icu::Locale& locale) {
  const std::unique_ptr<icu::DateFormat> format(
      icu::DateFormat::createDateInstance(icu::DateFormat::kShort, locale));
  icu::UnicodeString pattern;
  if (const auto* simple = dynamic_cast<const icu::SimpleDateFormat*>(format.get())) {
    simple->toPattern(pattern);
  }
  const int32_t day = pattern.indexOf(u'd');
  const int32_t month = pattern.indexOf(u'M');
  if (day < month) return Order::kDayMonthYear;
  return pattern.indexOf(u'y') < month ? Order::kYearMonthDay : Order::kMonthDayYear;
}

const Customs& CustomsOf(const std::string& locale_name) {
  static std::mutex mutex;
  static std::map<std::string, Customs> known;
  // Held while an entry is filled, so that no other thread reads it half made. The returned
  // reference outlives the lock because map entries do not move.
  const std::lock_guard lock(mutex);
  const auto [entry, is_new] = known.try_emplace(locale_name);
  Customs& customs = entry->second;
  if (is_new) {
    const icu::Locale locale(locale_name.c_str());
    customs.order = OrderOf(locale);
    AddWords(locale, customs);
    // US English words come last, so that the locale's own meaning wins where a word is in both.
    AddWords(icu::Locale::getUS(), customs);
  }
  return customs;
}

bool IsSeparator(char16_t unit) {
  return u_isUWhiteSpace(unit) ||
         std::u16string_view(u"/-.,").find(unit) != std::u16string_view::npos;
}

// A full stop inside a word belongs to it, as in "p.m."; one that stands before a word is skipped
// as a separator.
bool IsInWord(char16_t unit) {
  return unit == u'.' || (U_GET_GC_MASK(unit) & (U_GC_L_MASK | U_GC_M_MASK)) != 0;
}

// Empty when the text holds an unknown word or sign.
std::optional<std::vector<Token>> Tokenize(std::u16string_view text, const Customs& customs) {
  std::vector<Token> tokens;
  for (auto next = text.begin(); next != text.end();) {
    if (IsSeparator(*next)) {
      ++next;
    } else if (*next == u':') {
      tokens.push_back({Kind::kColon});
      ++next;
    } else if (u_isdigit(*next)) {
      Token& number = tokens.emplace_back(Token{Kind::kNumber});
      // `digits` counts leading zeros too, so "0030" is told apart from the two-digit year "30".
      for (; next != text.end() && u_isdigit(*next); ++next, ++number.digits) {
        // Capping at each step keeps the product far below the limit of 32 bits, however long the
        // number is.
        number.value = std::min(number.value * 10 + u_charDigitValue(*next), kOutOfRange);
      }
    } else {
      icu::UnicodeString word;
      for (; next != text.end() && IsInWord(*next); ++next) word += *next;
      const auto known = customs.words.find(WordKey(word));
      // An empty word means a sign such as "#", at which the loop would not advance.
      if (word.isEmpty() || known == customs.words.end()) return std::nullopt;
      tokens.push_back(known->second);
    }
  }
  return tokens;
}

// Removes the last token if it is of that kind, and returns its value.
std::optional<uint32_t> TakeLast(Tokens& tokens, Kind kind) {
  if (tokens.empty() || tokens.back().kind != kind) return std::nullopt;
  const uint32_t value = tokens.back().value;
  // Shortens only the caller's view; the tokens themselves stay.
  tokens = tokens.first(tokens.size() - 1);
  return value;
}

// Takes h:mm, h:mm:ss, or either or a bare hour with AM or PM. False for a malformed time.
bool TakeTime(Tokens& tokens, SYSTEMTIME& time) {
  const std::optional<uint32_t> half_day = TakeLast(tokens, Kind::kHalfDay);
  // Neither AM or PM nor a colon before the last token: there is no time, and `time` keeps what it
  // had.
  if (!half_day && (tokens.size() < 2 || tokens.rbegin()[1].kind != Kind::kColon)) return true;

  std::array<uint16_t, 3> fields = {};
  size_t count = 0;
  do {
    const std::optional<uint32_t> number = TakeLast(tokens, Kind::kNumber);
    if (!number || ++count > fields.size()) return false;
    // Numbers arrive from the end, and each pushes the earlier ones back. "10:30:15" passes
    // through {15, 0, 0} and {30, 15, 0} to {10, 30, 15}, and "10:30" ends as {10, 30, 0}, so the
    // hour is first in each form.
    fields = {static_cast<uint16_t>(*number), fields[0], fields[1]};
  } while (TakeLast(tokens, Kind::kColon));

  if (half_day && fields[0] > 12) return false;
  // The remainder makes 12 AM hour 0 and 12 PM hour 12; 5 PM gives 17.
  time.wHour = half_day ? fields[0] % 12 + *half_day : fields[0];
  time.wMinute = fields[1];
  time.wSecond = fields[2];
  return true;
}

bool ReadDate(Tokens tokens, Order order, SYSTEMTIME& time) {
  if (tokens.size() != 3) return false;
  // Signs in the text outrank the locale's order. A long first number is tested before the month
  // names, so "2020 Jan 5" starts with its year. Where the locale puts the year first, "3/4/2020"
  // is read as March 4.
  if (tokens[0].digits > 2) {
    order = Order::kYearMonthDay;
  } else if (tokens[0].kind == Kind::kMonth) {
    order = Order::kMonthDayYear;
  } else if (tokens[1].kind == Kind::kMonth) {
    order = Order::kDayMonthYear;
  } else if (order == Order::kYearMonthDay && tokens[2].digits > 2) {
    order = Order::kMonthDayYear;
  }
  const Token& year = tokens[order == Order::kYearMonthDay ? 0 : 2];
  const Token& month = tokens[order == Order::kMonthDayYear ? 0 : 1];
  const Token& day = tokens[order == Order::kDayMonthYear   ? 0
                            : order == Order::kMonthDayYear ? 1
                                                            : 2];
  // Also refuses a stray colon or a second month name among the three tokens.
  if (year.kind != Kind::kNumber || day.kind != Kind::kNumber) return false;
  if (month.kind != Kind::kNumber && month.kind != Kind::kMonth) return false;

  // "29" means 2029 and "30" means 1930, but a year of three or more digits is taken as written.
  const uint32_t century = year.digits > 2 ? 0 : year.value < kTwoDigitYearPivot ? 2000 : 1900;
  time.wYear = century + year.value;
  time.wMonth = month.value;
  time.wDay = day.value;
  return true;
}

}  // namespace

HRESULT VarDateFromStr(std::u16string_view text, LCID locale, uint32_t flags, double* date) {
  const std::string locale_name = LocaleNameOf(locale);
  if (locale_name.empty() || flags != 0 || !date) return E_INVALIDARG;
  const Customs& customs = CustomsOf(locale_name);
  const std::optional<std::vector<Token>> tokens = Tokenize(text, customs);
  // A text of separators alone gives no tokens.
  if (!tokens || tokens->empty()) return DISP_E_TYPEMISMATCH;

  SYSTEMTIME time = {.wYear = 1899, .wMonth = 12, .wDay = 30};  // the day of a time alone
  Tokens rest = *tokens;
  // The time must go first, since ReadDate accepts exactly three tokens.
  if (!TakeTime(rest, time)) return DISP_E_TYPEMISMATCH;
  // With nothing left, the preset day stays, so "18:00" gives 0.75.
  if (!rest.empty() && !ReadDate(rest, customs.order, time)) return DISP_E_TYPEMISMATCH;
  // Catches capped years as well: "12345" arrives here as 10000.
  if (time.wYear < kFirstYear || time.wYear >= kOutOfRange) return DISP_E_OVERFLOW;
  return SystemTimeToVariantTime(&time, date) ? S_OK : DISP_E_TYPEMISMATCH;
}
