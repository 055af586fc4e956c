#include "base/text/date_text.h"

#include <unicode/gregocal.h>
#include <unicode/timezone.h>

#include <chrono>
#include <limits>

#include "base/text/format.h"
#include "base/text/locale_record.h"
#include "platform/system_time.h"

namespace jvx {
namespace {

namespace chrono = std::chrono;
using Style = icu::DateFormat::EStyle;
using Symbols = icu::DateFormatSymbols;

// A date with every field in its range.
struct Moment {
  explicit Moment(const DateParts& parts)
      : time(chrono::sys_days(chrono::year(parts.year) / 1 / 1 + chrono::months(parts.month - 1)) +
             chrono::days(parts.day - 1) + chrono::hours(parts.hour) +
             chrono::minutes(parts.minute) + chrono::seconds(parts.second)) {}

  chrono::sys_seconds time;
  chrono::sys_days day = chrono::floor<chrono::days>(time);
  chrono::year_month_day date{day};
  chrono::hh_mm_ss<chrono::seconds> clock{time - day};
  int64_t weekday = chrono::weekday(day).c_encoding();  // 0 is Sunday
  int64_t days_into_year = (day - chrono::sys_days(date.year() / 1 / 1)).count();
};

const Symbols& ThreadDateSymbols() {
  ThreadLocaleRecord& record = GetThreadLocaleRecord();
  if (!record.date_symbols) {
    UErrorCode status = U_ZERO_ERROR;
    auto symbols = std::make_unique<Symbols>(record.locale, status);
    ThrowIfIcuFailed(status);
    record.date_symbols = std::move(symbols);
  }
  return *record.date_symbols;
}

using NameList = const icu::UnicodeString* (Symbols::*)(int32_t&) const;

std::u16string NameFrom(NameList list, int64_t index) {
  int32_t count = 0;
  const icu::UnicodeString* names = (ThreadDateSymbols().*list)(count);
  return std::u16string(index < count ? ViewOf(names[index]) : u"");
}

std::unique_ptr<icu::DateFormat> MakeDateFormat(icu::Locale locale, Style date, Style time) {
  UErrorCode status = U_ZERO_ERROR;
  locale.setKeywordValue("calendar", "gregorian", status);
  // The numbers of the other conversions are ASCII, and one text has one kind of digits.
  UseLatinDigits(locale, status);
  icu::GregorianCalendar calendar(*icu::TimeZone::getGMT(), locale, status);
  calendar.setGregorianChange(std::numeric_limits<UDate>::lowest(), status);
  std::unique_ptr<icu::DateFormat> format(
      icu::DateFormat::createDateTimeInstance(date, time, locale));
  ThrowIfIcuFailed(format ? status : U_MISSING_RESOURCE_ERROR);
  format->setCalendar(calendar);
  return format;
}

std::u16string WriteInStyle(const Moment& moment, Style date, Style time) {
  ThreadLocaleRecord& record = GetThreadLocaleRecord();
  std::unique_ptr<icu::DateFormat>& format = record.date_formats[{date, time}];
  if (!format) format = MakeDateFormat(record.locale, date, time);
  icu::UnicodeString text;
  format->format(static_cast<UDate>(chrono::milliseconds(moment.time.time_since_epoch()).count()),
                 text);
  return std::u16string(ViewOf(text));
}

// Week 1 starts on the year's first day that has the weekday `first_weekday`.
int64_t WeekOfYear(const Moment& moment, int first_weekday) {
  const int64_t days_into_week = (moment.weekday + 7 - first_weekday) % 7;
  return (moment.days_into_year + 7 - days_into_week) / 7;
}

std::u16string Convert(char16_t letter, bool alternate, const Moment& moment, bool daylight) {
  const auto number = [alternate](int64_t value, int digits) {
    return FormatText(u"%0*d", alternate ? 1 : digits, value);
  };
  const Style date_style = alternate ? Style::kFull : Style::kShort;
  const int year = static_cast<int>(moment.date.year());
  const unsigned month = static_cast<unsigned>(moment.date.month());
  const int64_t hour = moment.clock.hours().count();

  // clang-format off
  switch (letter) {
    case u'a': return NameFrom(&Symbols::getShortWeekdays, UCAL_SUNDAY + moment.weekday);
    case u'A': return NameFrom(&Symbols::getWeekdays, UCAL_SUNDAY + moment.weekday);
    case u'b': return NameFrom(&Symbols::getShortMonths, month - 1);
    case u'B': return NameFrom(&Symbols::getMonths, month - 1);
    case u'c': return WriteInStyle(moment, date_style, Style::kMedium);
    case u'd': return number(static_cast<unsigned>(moment.date.day()), 2);
    case u'H': return number(hour, 2);
    case u'I': return number((hour + 11) % 12 + 1, 2);
    case u'j': return number(moment.days_into_year + 1, 3);
    case u'm': return number(month, 2);
    case u'M': return number(moment.clock.minutes().count(), 2);
    case u'p': return NameFrom(&Symbols::getAmPmStrings, hour / 12);
    case u'S': return number(moment.clock.seconds().count(), 2);
    case u'U': return number(WeekOfYear(moment, 0), 2);
    case u'W': return number(WeekOfYear(moment, 1), 2);
    case u'w': return number(moment.weekday, 1);
    case u'x': return WriteInStyle(moment, date_style, Style::kNone);
    case u'X': return WriteInStyle(moment, Style::kNone, Style::kMedium);
    case u'y': return number(year % 100, 2);
    case u'Y': return number(year, 4);
    case u'z':
    case u'Z': return GetTimeZoneName(daylight);
    case u'%': return u"%";
    default: return {};
  }
  // clang-format on
}

}  // namespace

std::u16string FormatDate(std::u16string_view pattern, const DateParts& date, bool daylight) {
  const Moment moment(date);
  std::u16string text;
  for (size_t i = 0; i < pattern.size(); ++i) {
    if (pattern[i] != u'%') {
      text += pattern[i];
      continue;
    }
    const bool alternate = pattern.substr(i).starts_with(u"%#");
    i += alternate ? 2 : 1;
    if (i < pattern.size()) text += Convert(pattern[i], alternate, moment, daylight);
  }
  return text;
}

}  // namespace jvx
