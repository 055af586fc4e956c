// OLE dates: days since 30 December 1899 in the proleptic Gregorian calendar. The fraction is the
// time of day, and counts away from zero: -1.25 is 29 December 1899, 06:00.

#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "platform/locale.h"

namespace jvx {

inline constexpr double kOleDaysPerMillisecond = 1.1574074074074074e-8;

struct DateParts {
  int32_t year = 0;
  int32_t month = 1;  // 1 to 12
  int32_t day = 1;    // from 1
  int32_t hour = 0;
  int32_t minute = 0;
  int32_t second = 0;
  // These two follow from the others. OleDateToParts gives them, and no function reads them.
  int32_t weekday = 0;      // 1 is Sunday
  int32_t day_of_year = 0;  // from 1

  friend bool operator==(const DateParts&, const DateParts&) = default;
};

// Empty unless the parts are a real date and time in the years 0 to 9999.
std::optional<double> OleDateFromParts(const DateParts& parts);
// Rounds to the second. Empty outside the years 100 to 9999.
std::optional<DateParts> OleDateToParts(double date);
// Empty when the text is no date, or one out of range.
std::optional<double> ParseOleDate(std::u16string_view text, LCID locale);

}  // namespace jvx
