// The time-zone service over ICU's zone database. Zones are found by their Windows names, or by
// their ICU ids. Each year from 1970 to 2037 has a rule of its own, made from the changes of offset
// that ICU gives inside that year; the rule of 2037 stands for every other year. A rule has one
// daylight offset, so a year whose changes carry two converts part of the year wrongly: Lord Howe's
// 1985, +11:30 until 3 March and +11:00 from October, is an hour off from 1 January to 3 March.

#include "host/api/time_zones.h"

#include <unicode/basictz.h>
#include <unicode/tzrule.h>
#include <unicode/tztrans.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <memory>
#include <optional>
#include <tuple>
#include <vector>

#include "host/objects/classes.h"
#include "host/objects/host_object.h"

namespace host {
namespace {

constexpr int32_t kFirstRuleYear = 1970;
constexpr int32_t kLastRuleYear = 2037;
constexpr double kMillisPerMinute = 60000;
constexpr double kMillisPerDay = 86400000;
constexpr std::array<int32_t, 12> kDaysOfMonth = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

struct RuleValues {
  int32_t bias = 0;
  int32_t daylight_bias = 0;
  TimeZoneTransition to_daylight = {};
  TimeZoneTransition to_standard = {};
};

bool IsLeap(int32_t year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

// Days from 1 January 1970 to that day.
int64_t DaysFromCivil(int32_t year, int32_t month, int32_t day) {
  year -= month <= 2;
  const int64_t era = (year >= 0 ? year : year - 399) / 400;
  const int64_t year_of_era = year - era * 400;
  const int64_t day_of_year = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  const int64_t day_of_era = year_of_era * 365 + year_of_era / 4 - year_of_era / 100 + day_of_year;
  return era * 146097 + day_of_era - 719468;
}

// A moment of local wall time, in milliseconds since 1970, as the week of its month that holds it.
TimeZoneTransition TransitionAt(double wall_millis) {
  const auto days = static_cast<int64_t>(std::floor(wall_millis / kMillisPerDay));
  auto millis = static_cast<int64_t>(wall_millis - static_cast<double>(days) * kMillisPerDay);
  // Civil date of `days`, after Howard Hinnant's algorithm.
  const int64_t z = days + 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const int64_t day_of_era = z - era * 146097;
  const int64_t year_of_era =
      (day_of_era - day_of_era / 1460 + day_of_era / 36524 - day_of_era / 146096) / 365;
  const int64_t day_of_year =
      day_of_era - (365 * year_of_era + year_of_era / 4 - year_of_era / 100);
  const int64_t mp = (5 * day_of_year + 2) / 153;
  const auto day = static_cast<int32_t>(day_of_year - (153 * mp + 2) / 5 + 1);
  const auto month = static_cast<int32_t>(mp < 10 ? mp + 3 : mp - 9);
  const auto year = static_cast<int32_t>(year_of_era + era * 400 + (month <= 2));
  const int32_t length = kDaysOfMonth[month - 1] + (month == 2 && IsLeap(year));
  // 1 January 1970 was a Thursday.
  const auto weekday = static_cast<uint16_t>(((days % 7) + 7 + 4) % 7);
  const auto week = static_cast<uint16_t>(day + 7 > length ? 5 : (day - 1) / 7 + 1);
  TimeZoneTransition transition = {
      .month = static_cast<uint16_t>(month), .weekday = weekday, .week = week};
  transition.hour = static_cast<uint16_t>(millis / 3600000);
  millis %= 3600000;
  transition.minute = static_cast<uint16_t>(millis / 60000);
  millis %= 60000;
  transition.second = static_cast<uint16_t>(millis / 1000);
  transition.millisecond = static_cast<uint16_t>(millis % 1000);
  return transition;
}

// The offset from UTC, in milliseconds, under a rule of the zone.
int32_t OffsetOf(const icu::TimeZoneRule& rule) {
  return rule.getRawOffset() + rule.getDSTSavings();
}

// A change of the offset, at a moment of the wall time before it.
struct OffsetChange {
  double wall_millis = 0;
  int32_t before = 0;
  int32_t after = 0;
  bool daylight_before = false;
};

// The changes whose wall time falls inside the year, in their order.
std::vector<OffsetChange> ChangesInYear(const icu::BasicTimeZone& zone, int32_t year) {
  const double begin = static_cast<double>(DaysFromCivil(year, 1, 1)) * kMillisPerDay;
  const double end = static_cast<double>(DaysFromCivil(year + 1, 1, 1)) * kMillisPerDay;
  std::vector<OffsetChange> changes;
  icu::TimeZoneTransition transition;
  // No offset is a day or more away from UTC, so a day's margin finds every change of the year.
  for (UDate from = begin - kMillisPerDay; zone.getNextTransition(from, false, transition) &&
                                           transition.getTime() < end + kMillisPerDay;
       from = transition.getTime()) {
    const icu::TimeZoneRule* before = transition.getFrom();
    const icu::TimeZoneRule* after = transition.getTo();
    if (!before || !after || OffsetOf(*before) == OffsetOf(*after)) continue;
    const double wall = transition.getTime() + OffsetOf(*before);
    if (wall < begin || wall >= end) continue;
    changes.push_back({wall, OffsetOf(*before), OffsetOf(*after), before->getDSTSavings() != 0});
  }
  return changes;
}

// How long, in milliseconds of the year from `begin` to `end`, a rule that goes from the offset
// before change `into` to the one after it, and back at change `back` (none: at the year's end),
// gives another offset than the zone.
double Misconverted(const std::vector<OffsetChange>& changes, size_t into,
                    std::optional<size_t> back, double begin, double end) {
  const int32_t outside = changes[into].before;
  const int32_t inside = changes[into].after;
  double wrong = 0;
  // Segment k runs from change k - 1 (the year's begin for k = 0) to change k (its end).
  for (size_t k = 0; k <= changes.size(); ++k) {
    const double from = k == 0 ? begin : changes[k - 1].wall_millis;
    const double to = k == changes.size() ? end : changes[k].wall_millis;
    const int32_t actual = k == 0 ? changes[0].before : changes[k - 1].after;
    const int32_t ruled = k > into && (!back || k <= *back) ? inside : outside;
    if (actual != ruled) wrong += to - from;
  }
  return wrong;
}

// The rule in force in the year. A rule has one offset besides the standard one, in force
// between two changes: a year that changes only once, as when a zone gives up daylight saving,
// has its second change in the last millisecond of the year. A year with more changes, as where
// daylight saving pauses for a month, gets the pair of changes whose rule is wrong for the
// shortest time.
RuleValues RuleOfYear(const icu::BasicTimeZone& zone, int32_t year) {
  RuleValues values;
  const std::vector<OffsetChange> changes = ChangesInYear(zone, year);
  if (changes.empty()) {
    UErrorCode status = U_ZERO_ERROR;
    int32_t raw = 0;
    int32_t savings = 0;
    zone.getOffset(static_cast<double>(DaysFromCivil(year, 7, 1)) * kMillisPerDay, false, raw,
                   savings, status);
    if (U_SUCCESS(status)) values.bias = static_cast<int32_t>((raw + savings) / kMillisPerMinute);
    return values;
  }
  const double year_begin = static_cast<double>(DaysFromCivil(year, 1, 1)) * kMillisPerDay;
  const double year_end = static_cast<double>(DaysFromCivil(year + 1, 1, 1)) * kMillisPerDay - 1;
  size_t into = 0;
  std::optional<size_t> back;
  double least = std::numeric_limits<double>::infinity();
  for (size_t i = 0; i < changes.size(); ++i) {
    const auto consider = [&](std::optional<size_t> j) {
      const double wrong = Misconverted(changes, i, j, year_begin, year_end);
      if (wrong < least) std::tie(least, into, back) = std::tuple(wrong, i, j);
    };
    for (size_t j = i + 1; j < changes.size(); ++j) {
      if (changes[j].after == changes[i].before) consider(j);
    }
    consider(std::nullopt);
  }
  const OffsetChange& first = changes[into];
  const TimeZoneTransition into_other = TransitionAt(first.wall_millis);
  const TimeZoneTransition out_of_other =
      TransitionAt(back ? changes[*back].wall_millis : year_end);
  // A year that starts in daylight saving (south of the equator) leaves it first.
  const bool starts_in_daylight = first.daylight_before;
  const int32_t standard = starts_in_daylight ? first.after : first.before;
  const int32_t daylight = starts_in_daylight ? first.before : first.after;
  values.bias = static_cast<int32_t>(standard / kMillisPerMinute);
  values.daylight_bias = static_cast<int32_t>((standard - daylight) / kMillisPerMinute);
  values.to_daylight = starts_in_daylight ? out_of_other : into_other;
  values.to_standard = starts_in_daylight ? into_other : out_of_other;
  return values;
}

class TimeZoneRule final : public Implements<ComObject, ITimeZoneRule> {
 public:
  explicit TimeZoneRule(RuleValues values) : values_(values) {}

  HRESULT GetBias(int32_t* minutes) override { return HandOut(minutes, values_.bias); }
  HRESULT GetDaylightTransition(TimeZoneTransition* out) override {
    return HandOut(out, values_.to_daylight);
  }
  HRESULT GetDaylightBias(int32_t* minutes) override {
    return HandOut(minutes, values_.daylight_bias);
  }
  HRESULT GetStandardTransition(TimeZoneTransition* out) override {
    return HandOut(out, values_.to_standard);
  }
  HRESULT GetStandardBias(int32_t* minutes) override { return HandOut(minutes, 0); }

 private:
  RuleValues values_;
};

class TimeZoneInfo final : public Implements<ComObject, ITimeZoneInfo> {
 public:
  explicit TimeZoneInfo(std::unique_ptr<icu::BasicTimeZone> zone) : zone_(std::move(zone)) {}

  HRESULT GetBaseRule(ITimeZoneRule** rule) override { return Hand(kLastRuleYear, rule); }
  HRESULT GetYearRuleCount(int32_t* count) override {
    return HandOut(count, kLastRuleYear - kFirstRuleYear + 1);
  }
  HRESULT GetFirstRuleYear(int32_t* year) override { return HandOut(year, kFirstRuleYear); }
  HRESULT GetLastRuleYear(int32_t* year) override { return HandOut(year, kLastRuleYear); }
  HRESULT GetNextRuleYear(int32_t year, int32_t* next) override {
    return HandOut(next, year < kFirstRuleYear  ? kFirstRuleYear
                         : year < kLastRuleYear ? year + 1
                                                : year);
  }
  HRESULT GetYearRule(int32_t year, ITimeZoneRule** rule) override {
    if (year < kFirstRuleYear || year > kLastRuleYear) return E_INVALIDARG;
    return Hand(year, rule);
  }

 private:
  HRESULT Hand(int32_t year, ITimeZoneRule** rule) {
    if (!rule) return E_POINTER;
    *rule = MakeCom<TimeZoneRule>(RuleOfYear(*zone_, year)).Detach();
    return S_OK;
  }

  std::unique_ptr<icu::BasicTimeZone> zone_;
};

class TimeZoneService final : public Implements<ComObject, ITimeZoneService> {
 public:
  HRESULT FindTimeZone(BSTR name, ITimeZoneInfo** zone) override {
    if (!zone) return E_POINTER;
    *zone = nullptr;
    const icu::UnicodeString text(name, static_cast<int32_t>(SysStringLen(name)));
    UErrorCode status = U_ZERO_ERROR;
    icu::UnicodeString id;
    icu::TimeZone::getIDForWindowsID(text, "001", id, status);
    if (U_FAILURE(status) || id.isEmpty()) id = text;
    std::unique_ptr<icu::TimeZone> found(icu::TimeZone::createTimeZone(id));
    if (!found || *found == icu::TimeZone::getUnknown()) return E_INVALIDARG;
    auto* basic = dynamic_cast<icu::BasicTimeZone*>(found.get());
    if (!basic) return E_INVALIDARG;
    found.release();
    *zone = MakeCom<TimeZoneInfo>(std::unique_ptr<icu::BasicTimeZone>(basic)).Detach();
    return S_OK;
  }
};

}  // namespace

std::vector<HostClass> TimeZoneClasses() {
  return {{kTimeZoneServiceClass, CreateComObject<TimeZoneService>}};
}

}  // namespace host
