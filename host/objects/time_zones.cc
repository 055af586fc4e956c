// The time-zone service over ICU's zone database. Zones are found by their Windows names, or by
// their ICU ids. Each year from 1970 to 2037 has a rule of its own, made from the transitions that
// ICU gives for that year; the rule of 2037 stands for every other year.

#include "host/api/time_zones.h"

#include <unicode/basictz.h>
#include <unicode/tzrule.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>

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

RuleValues RuleOfYear(const icu::BasicTimeZone& zone, int32_t year) {
  UErrorCode status = U_ZERO_ERROR;
  const double middle = static_cast<double>(DaysFromCivil(year, 7, 1)) * kMillisPerDay;
  icu::InitialTimeZoneRule* initial = nullptr;
  icu::AnnualTimeZoneRule* standard = nullptr;
  icu::AnnualTimeZoneRule* daylight = nullptr;
  zone.getSimpleRulesNear(middle, initial, standard, daylight, status);
  const std::unique_ptr<icu::InitialTimeZoneRule> own_initial(initial);
  const std::unique_ptr<icu::AnnualTimeZoneRule> own_standard(standard);
  const std::unique_ptr<icu::AnnualTimeZoneRule> own_daylight(daylight);
  RuleValues values;
  if (U_FAILURE(status) || !initial) return values;
  if (!standard || !daylight) {
    values.bias = static_cast<int32_t>((initial->getRawOffset() + initial->getDSTSavings()) /
                                       kMillisPerMinute);
    return values;
  }
  const int32_t raw = standard->getRawOffset();
  const int32_t savings = daylight->getDSTSavings();
  values.bias = static_cast<int32_t>(raw / kMillisPerMinute);
  values.daylight_bias = static_cast<int32_t>(-savings / kMillisPerMinute);
  UDate to_daylight = 0;
  UDate to_standard = 0;
  if (daylight->getStartInYear(year, raw, 0, to_daylight) &&
      standard->getStartInYear(year, raw, savings, to_standard)) {
    // Each change is written in the wall time before it.
    values.to_daylight = TransitionAt(to_daylight + raw);
    values.to_standard = TransitionAt(to_standard + raw + savings);
  }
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
