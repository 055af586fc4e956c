/*
 * Turns numbers, Automation dates, unit codes and shapes into short texts, and reads a date text
 * back into an Automation date. FormatDate and ParseDate meet in two inverse calendar functions
 * that count days from 1970-01-01, with kDaysBeforeUnixEpoch shifting between the two day counts.
 * Both treat the fraction of a day before day 0 as counting away from zero, so a change to one
 * needs the same change in the other. Values that cannot be shown give an empty string, and a date
 * text that does not parse gives nullopt.
 */
#include "tools/jvxhost/formatting.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <optional>

namespace jvxhost {
namespace {

constexpr int64_t kMillisecondsPerDay = 86'400'000;
// Day 0 of Automation dates is 1899-12-30, which is this many days before 1970-01-01.
constexpr int64_t kDaysBeforeUnixEpoch = 25'569;
// 9999-12-31 and 0001-01-01 as Automation dates.
constexpr double kLastDay = 2'958'465;
constexpr double kFirstDay = -693'593;

struct CivilDate {
  int64_t year;
  int month;  // 1 to 12
  int day;    // from 1
};

// The proleptic Gregorian date of a day counted from 1970-01-01.
CivilDate CivilFromDays(int64_t days) {
  // Moves day 0 to 0000-03-01. With years starting in March, a leap day is the last day of its
  // year and shifts no month.
  days += 719'468;
  // An era is 400 years, or 146,097 days. Division truncates toward zero, so negative days are
  // lowered first to round down: day -1 falls in era -1, not 0.
  const int64_t era = (days >= 0 ? days : days - 146'096) / 146'097;
  const int64_t day_of_era = days - era * 146'097;
  // Takes out the leap days before dividing by 365, which gives 0 to 399. For 1970-01-01 the day
  // of the era is 135,080, and (135,080 - 92 + 3 - 0) / 365 is 369.
  const int64_t year_of_era =
      (day_of_era - day_of_era / 1'460 + day_of_era / 36'524 - day_of_era / 146'096) / 365;
  const int64_t day_of_year =
      day_of_era - (365 * year_of_era + year_of_era / 4 - year_of_era / 100);
  // Five months from March on span 153 days. Day 306 of such a year gives (1530 + 2) / 153 = 10,
  // which is January, and the next line gives day 306 - 306 + 1 = 1.
  const int64_t month_from_march = (5 * day_of_year + 2) / 153;
  const int day = static_cast<int>(day_of_year - (153 * month_from_march + 2) / 5 + 1);
  const int month =
      static_cast<int>(month_from_march < 10 ? month_from_march + 3 : month_from_march - 9);
  // January and February close a year that began in March, so they belong to the next calendar
  // year: 369 + 4 * 400 + 1 = 1970.
  return {year_of_era + era * 400 + (month <= 2 ? 1 : 0), month, day};
}

// The inverse of CivilFromDays.
int64_t DaysFromCivil(int64_t year, int month, int day) {
  year -= month <= 2 ? 1 : 0;
  const int64_t era = (year >= 0 ? year : year - 399) / 400;
  const int64_t year_of_era = year - era * 400;
  // The day is not checked against its month: 31 April comes out as the number of 1 May, which
  // ParseDate uses to detect it.
  const int64_t day_of_year = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
  const int64_t day_of_era = year_of_era * 365 + year_of_era / 4 - year_of_era / 100 + day_of_year;
  return era * 146'097 + day_of_era - 719'468;
}

std::string Plural(size_t count, const char* noun) {
  return std::to_string(count) + " " + noun + (count == 1 ? "" : "s");
}

}  // namespace

std::string FormatNumber(double value) {
  std::array<char, 32> text;
  // Without a precision, to_chars writes the shortest text that reads back as the same double.
  // That takes at most 24 characters, so the buffer suffices and the error code is not looked at.
  const auto end = std::to_chars(text.data(), text.data() + text.size(), value).ptr;
  return {text.data(), end};
}

std::string FormatDate(double days, char between_date_and_time) {
  // Written as a negation so that NaN, which fails both comparisons, is refused too, before the
  // cast to an integer. The bounds are a day wider because of the time of day: -693,593.5 is noon
  // on 0001-01-01.
  if (!(days > kFirstDay - 1 && days < kLastDay + 1)) return {};
  // The fraction is the time of day even before day 0, where it counts away from zero.
  const double whole = std::trunc(days);
  // -1.25 gives day -1 and a fraction of 0.25, which is 06:00 on 1899-12-29.
  int64_t day = static_cast<int64_t>(whole);
  int64_t milliseconds = std::llround(std::abs(days - whole) * kMillisecondsPerDay);
  // Rounding can reach a full day: 0.999999999 becomes 86,400,000 milliseconds, which must show as
  // midnight of the next day and not as 24:00:00.
  if (milliseconds >= kMillisecondsPerDay) {
    milliseconds -= kMillisecondsPerDay;
    ++day;
  }
  const CivilDate date = CivilFromDays(day - kDaysBeforeUnixEpoch);
  // The carry above can pass 9999-12-31, so the year is checked again.
  if (date.year < 1 || date.year > 9999) return {};

  const int64_t seconds = milliseconds / 1000;
  std::array<char, 32> text;
  int length = std::snprintf(text.data(), text.size(), "%04d-%02d-%02d%c%02d:%02d:%02d",
                             static_cast<int>(date.year), date.month, date.day,
                             between_date_and_time, static_cast<int>(seconds / 3600),
                             static_cast<int>(seconds / 60 % 60), static_cast<int>(seconds % 60));
  // Milliseconds appear only when they are not zero. ParseDate does not take them.
  if (milliseconds % 1000 != 0) {
    length += std::snprintf(text.data() + length, text.size() - length, ".%03d",
                            static_cast<int>(milliseconds % 1000));
  }
  return {text.data(), static_cast<size_t>(length)};
}

std::optional<double> ParseDate(std::string_view text) {
  int fields[6] = {};
  constexpr size_t kWidths[6] = {4, 2, 2, 2, 2, 2};
  // What must follow each field; the last has no separator, and the length check after the loop
  // refuses further text.
  constexpr char kAfter[6] = {'-', '-', 'T', ':', ':', '\0'};
  size_t at = 0;
  for (size_t i = 0; i < 6; ++i) {
    if (text.size() < at + kWidths[i]) return std::nullopt;
    const char* begin = text.data() + at;
    const auto [stop, error] = std::from_chars(begin, begin + kWidths[i], fields[i]);
    // from_chars stops early at a character that is no digit, so a field such as "5-" is refused
    // for not filling its width.
    if (error != std::errc() || stop != begin + kWidths[i]) return std::nullopt;
    at += kWidths[i];
    if (kAfter[i] != '\0') {
      if (at >= text.size() || text[at] != kAfter[i]) return std::nullopt;
      ++at;
    }
  }
  if (at != text.size()) return std::nullopt;
  const auto [year, month, day, hour, minute, second] = fields;
  if (year < 1 || month < 1 || month > 12 || day < 1 || hour > 23 || minute > 59 || second > 59) {
    return std::nullopt;
  }
  const int64_t days = DaysFromCivil(year, month, day);
  // For 31 April the day comes back as 1, not 31. This is the only upper limit on the day.
  if (CivilFromDays(days).day != day) return std::nullopt;  // 31 April and the like
  const double whole = static_cast<double>(days + kDaysBeforeUnixEpoch);
  // 06:00 on 1899-12-29 has a whole of -1 and a time of 0.25, and so becomes -1.25.
  const double time = (hour * 3600 + minute * 60 + second) / 86'400.0;
  // Before day 0 the fraction counts away from zero, as FormatDate reads it.
  return whole >= 0 ? whole + time : whole - time;
}

std::string HostUnitName(int32_t units) {
  switch (units) {
    case 5:
      return "miles";
    case 9:
      return "meters";
    case 10:
      return "kilometers";
    case 20:
      return "seconds";
    case 21:
      return "minutes";
    case 22:
      return "hours";
    case 23:
      return "days";
  }
  // Any other code has no name here and gives an empty string.
  return {};
}

std::string ShapeSummary(const host::Geometry& shape) {
  const size_t points = shape.points().size();
  switch (shape.type()) {
    case GeometryType::kNone:
      return {};
    case GeometryType::kPoint:
      return "point (" + FormatNumber(shape.points()[0].x) + ", " +
             FormatNumber(shape.points()[0].y) + ")";
    case GeometryType::kMultipoint:
      return "multipoint, " + Plural(points, "point");
    case GeometryType::kPolyline:
      return "polyline, " + Plural(shape.part_count(), "part") + ", " + Plural(points, "point");
    case GeometryType::kPolygon:
      return "polygon, " + Plural(shape.part_count(), "ring") + ", " + Plural(points, "point");
  }
  return {};
}

// Counts the bytes that do not continue a UTF-8 sequence, so a two-byte "é" counts once. Each code
// point counts as one column, wide and combining ones included.
size_t DisplayWidth(std::string_view text) {
  size_t width = 0;
  for (const char byte : text) {
    if ((static_cast<unsigned char>(byte) & 0xC0) != 0x80) ++width;
  }
  return width;
}

}  // namespace jvxhost
