/*
 * Converts times between UTC and a zone's local time by adding the offset that holds between two
 * changes. ConvertZoneTime first asks the zone's cache for the direction; on a miss,
 * ComputeZoneTransitions has the changes listed for the years around the time, cuts the window at
 * them and fills the caches of both directions, and the cache is asked again. The list,
 * transitions_, is one scratch vector for all zones, rebuilt for each window. UseComTimeZones
 * gives one converter to every level, so the levels share these caches.
 */
#include "traffic/zones/com_zones.h"

#include <cmath>
#include <cstring>
#include <limits>

#include "base/ole_date.h"
#include "host/core/services.h"
#include "network/level/level.h"
#include "network/network.h"
#include "platform/com/activation.h"
#include "traffic/intervals/calendar.h"

namespace jvx {
namespace {

// Conversions look at the rules of this many days on either side of the time.
constexpr double kZoneWindowDays = 10.0;
constexpr double kMinutesPerDay = 1440;

// Empty for a date that cannot be split into parts.
std::optional<int32_t> YearOf(double date) {
  // Written as a negation so that a NaN is refused too.
  if (!(date <= kTDLatestDate)) return std::nullopt;
  const std::optional<DateParts> parts = OleDateToParts(date);
  if (!parts) return std::nullopt;
  return parts->year;
}

// Whether the date lies at or after the bound. A change of offset and a time at the same moment
// come from different sums, which can differ by a few rounding steps: within them the time counts
// as at the change, and only there, so that a time a fraction of a millisecond earlier stays before
// it.
bool Reaches(double date, double bound) {
  // For a bound near 45000 the tolerance comes to about 8e-11 days, or 7 microseconds.
  constexpr double kRoundingSteps = 8 * std::numeric_limits<double>::epsilon();
  return date >= bound - std::abs(bound) * kRoundingSteps;
}

bool IsAllZero(const TimeZoneTransition& transition) {
  const TimeZoneTransition zero;
  return std::memcmp(&transition, &zero, sizeof zero) == 0;
}

}  // namespace

std::optional<double> TransitionRuleToDate(const TimeZoneTransition& rule, int32_t year) {
  const std::optional<double> first = DateOf(year, rule.month, 1);
  if (!first || *first > kTDLatestDate) return std::nullopt;
  const int32_t weekday = WeekdayOf(year, rule.month, 1);
  // Counts from 0 for the 1st of the month. The 8 is right where WeekdayOf numbers the days one
  // higher than the rule does: rule weekday 0 and a first of the month numbered 6 give (0 - 6 + 8)
  // % 7 = 2, the 3rd.
  int32_t day = (rule.weekday - weekday + 8) % 7;
  const int32_t length = DaysInMonth(year, rule.month);
  // Week 5 is the last such weekday of the month.
  for (int32_t week = 1; week < rule.week; ++week) {
    // Stays inside the month: from 2, week 5 goes by 9, 16 and 23 to 30, the 31st, in a month of
    // 31 days, but stops at 23, the 24th, in one of 30.
    if (day + 7 >= length) break;
    day += 7;
  }
  return *first + day + rule.hour / 24.0 + rule.minute / kMinutesPerDay + rule.second / 86400.0 +
         rule.millisecond * kOleDaysPerMillisecond;
}

HRESULT CNullComTimeZoneConverter::LocalToUtc(uint32_t, double time, double* out) {
  *out = time;
  return S_OK;
}

HRESULT CNullComTimeZoneConverter::UtcToLocal(uint32_t, double time, double* out) {
  *out = time;
  return S_OK;
}

std::optional<double> CComTimeZoneConverter::ZoneIntervalCache::Convert(double time) const {
  for (size_t i = 0; i < count_; ++i) {
    const Entry& entry = entries_[i];
    // Start and end go through the same test, so a time at the border of two neighbouring
    // intervals belongs to the later one alone.
    if (Reaches(time, entry.start) && !Reaches(time, entry.end)) return time + entry.shift;
  }
  return std::nullopt;
}

void CComTimeZoneConverter::ZoneIntervalCache::AddZoneInterval(double start, double end,
                                                               double shift) {
  // Raising the count first makes room at the back; in a full cache the count stays, and the shift
  // overwrites the last entry.
  if (count_ < kCachedIntervals) ++count_;
  for (size_t i = count_ - 1; i > 0; --i) entries_[i] = entries_[i - 1];
  entries_[0] = {start, end, shift};
}

HRESULT CComTimeZoneConverter::Initialize(const CTimeZoneReaderI& zones) {
  zones_.assign(zones.GetZoneCount(), Zone{});
  ComPtr<IUnknown> created;
  HRESULT result = QmCreateInstance(kTimeZoneServiceClass, nullptr, CLSCTX_ALL, IUnknown::kIid,
                                    created.PutVoid());
  if (FAILED(result)) return result;
  if (FAILED(result = OleRun(created.get()))) return result;
  ComPtr<ITimeZoneService> service;
  if (FAILED(result = created->QueryInterface(ITimeZoneService::kIid, service.PutVoid()))) {
    return result;
  }
  for (uint32_t index = 0; index < zones_.size(); ++index) {
    const std::optional<std::u16string_view> name = zones.GetZoneName(index);
    if (!name) return E_UNEXPECTED;
    const Bstr text(*name);
    ComPtr<ITimeZoneInfo> info;
    // An unknown name is no failure here, so one such zone does not keep the others from being
    // converted.
    if (!FAILED(service->FindTimeZone(text.get(), info.Put()))) zones_[index].info = info;
  }
  return S_OK;
}

HRESULT CComTimeZoneConverter::ConvertZoneTime(uint32_t index, Direction direction, double time,
                                               double* out) {
  *out = time;
  if (index >= zones_.size()) return E_INVALIDARG;
  // Comes before any look at the zone's rules, so zone 0 passes through even if the service does
  // not know its name.
  if (index == 0) return S_OK;
  Zone& zone = zones_[index];
  ZoneIntervalCache& cache = zone.caches[static_cast<size_t>(direction)];
  if (const std::optional<double> converted = cache.Convert(time)) {
    *out = *converted;
    return S_OK;
  }
  const HRESULT result = ComputeZoneTransitions(zone, direction, time);
  if (FAILED(result)) return result;
  const std::optional<double> converted = cache.Convert(time);
  if (!converted) return E_UNEXPECTED;
  *out = *converted;
  return S_OK;
}

HRESULT CComTimeZoneConverter::ComputeZoneTransitions(Zone& zone, Direction direction,
                                                      double time) {
  if (!zone.info) return E_INVALIDARG;
  double low = time - kZoneWindowDays;
  const double high = time + kZoneWindowDays;
  // A date without a year counts as -1. If only the window's end has none, no year is built,
  // transitions_ stays empty, and ConvertZoneTime answers E_UNEXPECTED.
  const int32_t first_year = YearOf(low).value_or(-1);
  const int32_t last_year = YearOf(high).value_or(-1);
  const HRESULT result = BuildZoneTransitions(*zone.info, first_year, last_year);
  if (FAILED(result)) return result;
  if (transitions_.empty()) return S_OK;

  const bool to_utc = direction == Direction::kLocalToUtc;
  ZoneIntervalCache& same = zone.caches[static_cast<size_t>(direction)];
  ZoneIntervalCache& other = zone.caches[1 - static_cast<size_t>(direction)];
  double previous = transitions_.front().offset_minutes / kMinutesPerDay;
  // The window's first interval starts at its own start, not at some transition long before it.
  double start = low;
  double other_start = low + (to_utc ? -previous : previous);
  for (const Transition& transition : transitions_) {
    if (!(high > low)) break;
    // Transition dates are local, on the clock before the change, so the offset before it leads to
    // UTC. With 60 minutes changing to 120 at 02:00 local, the moment is 01:00 UTC; UTC times
    // before it get 60 minutes added, later ones 120.
    const double moment = to_utc ? transition.date : transition.date - previous;
    const double shift = to_utc ? -previous : previous;
    previous = transition.offset_minutes / kMinutesPerDay;
    if (low >= moment) {
      // The change lies at or before the window's start, so the interval reaches back to it, in
      // both time scales.
      start = moment;
      other_start = moment + shift;
      continue;
    }
    const double end = moment >= high ? high : moment;
    same.AddZoneInterval(start, end, shift);
    // The same interval in the other time scale, with the opposite shift, so that a conversion
    // back can be answered without asking the service.
    other.AddZoneInterval(other_start, end + shift, -shift);
    low = start = end;
    other_start = end + shift;
  }
  return S_OK;
}

// Lists the changes from first_year through the year after last_year, in date order. The extra
// year supplies a change past the window's end, which ComputeZoneTransitions needs to close its
// last interval. A year without a rule of its own takes the base rule.
HRESULT CComTimeZoneConverter::BuildZoneTransitions(ITimeZoneInfo& zone, int32_t first_year,
                                                    int32_t last_year) {
  transitions_.clear();
  ComPtr<ITimeZoneRule> base;
  HRESULT result = zone.GetBaseRule(base.Put());
  if (FAILED(result)) return result;
  int32_t rule_count = 0;
  if (FAILED(result = zone.GetYearRuleCount(&rule_count))) return result;

  bool year_rules = rule_count > 0;
  int32_t current = 0;
  // Moves on to the zone's next rule year; after the last, no year has a rule of its own.
  const auto next_rule_year = [&] {
    int32_t next = 0;
    const HRESULT asked = zone.GetNextRuleYear(current, &next);
    if (FAILED(asked)) return asked;
    if (next > current) {
      current = next;
    } else {
      year_rules = false;
    }
    return S_OK;
  };
  if (year_rules) {
    int32_t first_rule = 0;
    int32_t last_rule = 0;
    if (FAILED(result = zone.GetFirstRuleYear(&first_rule))) return result;
    if (FAILED(result = zone.GetLastRuleYear(&last_rule))) return result;
    // Year rules that end before these years or begin after them are left aside: with rules for
    // 2007 to 2010 and years 2024 to 2025, the base rule serves throughout.
    year_rules = first_rule <= last_year + 1 && last_rule >= first_year;
    current = first_rule;
    while (year_rules && current < first_year) {
      if (FAILED(result = next_rule_year())) return result;
    }
  }

  for (int32_t year = first_year; year <= last_year + 1; ++year) {
    ComPtr<ITimeZoneRule> rule = base;
    if (year_rules && year == current) {
      ComPtr<ITimeZoneRule> own;
      if (FAILED(result = zone.GetYearRule(year, own.Put()))) return result;
      rule = own;
      if (FAILED(result = next_rule_year())) return result;
    }
    if (FAILED(result = AddYear(*rule, year))) return result;
  }
  return S_OK;
}

// Adds the offset in force at new year first, then the year's changes, if it has them. Offsets are
// the minutes added to UTC to get local time: a bias of 60 with a standard bias of 0 and a
// daylight bias of -60 gives 60 and 120.
HRESULT CComTimeZoneConverter::AddYear(ITimeZoneRule& rule, int32_t year) {
  int32_t bias = 0;
  int32_t standard_bias = 0;
  int32_t daylight_bias = 0;
  HRESULT result = rule.GetBias(&bias);
  if (FAILED(result)) return result;
  if (FAILED(result = rule.GetStandardBias(&standard_bias))) return result;
  if (FAILED(result = rule.GetDaylightBias(&daylight_bias))) return result;
  const int32_t standard = bias - standard_bias;
  const int32_t daylight = bias - daylight_bias;
  const std::optional<double> new_year = DateOf(year, 1, 1);
  if (!new_year) return E_UNEXPECTED;

  TimeZoneTransition to_standard;
  if (FAILED(result = rule.GetStandardTransition(&to_standard))) return result;
  // A blank standard transition marks a year without daylight saving, so one entry is enough.
  if (IsAllZero(to_standard)) {
    transitions_.push_back({*new_year, standard});
    return S_OK;
  }
  TimeZoneTransition to_daylight;
  if (FAILED(result = rule.GetDaylightTransition(&to_daylight))) return result;
  const std::optional<double> standard_from = TransitionRuleToDate(to_standard, year);
  const std::optional<double> daylight_from = TransitionRuleToDate(to_daylight, year);
  if (!standard_from || !daylight_from) return E_UNEXPECTED;
  if (*daylight_from <= *standard_from) {
    transitions_.insert(
        transitions_.end(),
        {{*new_year, standard}, {*daylight_from, daylight}, {*standard_from, standard}});
  } else {
    // Daylight saving spans the new year, as in the south.
    transitions_.insert(
        transitions_.end(),
        {{*new_year, daylight}, {*standard_from, standard}, {*daylight_from, daylight}});
  }
  return S_OK;
}

// A failure becomes an empty result, not the unchanged time that the zone converter may leave in
// `out`.
std::optional<double> CComTimeConverter::LocalToUtc(uint32_t zone, double time) {
  double out = time;
  if (FAILED(zones_->LocalToUtc(zone, time, &out))) return std::nullopt;
  return out;
}

std::optional<double> CComTimeConverter::UtcToLocal(uint32_t zone, double time) {
  double out = time;
  if (FAILED(zones_->UtcToLocal(zone, time, &out))) return std::nullopt;
  return out;
}

Counted<CTimeConverterI> CreateComTimeConverter(Counted<CComTimeZoneConverterI> zones) {
  return MakeCounted<CComTimeConverter>(std::move(zones));
}

HRESULT UseComTimeZones(CStreetsNetDataSourceI& network) {
  const Counted<CTimeZoneReaderI> zones = network.GetTimeZoneReader();
  if (!zones) return S_OK;
  Counted<CComTimeZoneConverterI> converter = MakeCounted<CNullComTimeZoneConverter>();
  if (zones->HasZoneNames()) {
    auto named = MakeCounted<CComTimeZoneConverter>();
    // Done before any level is touched, so a failure here leaves every level with the converter it
    // had.
    const HRESULT result = named->Initialize(*zones);
    if (FAILED(result)) return result;
    converter = std::move(named);
  }
  const Counted<CTimeConverterI> time_converter = CreateComTimeConverter(converter);
  for (uint32_t number = 0; number < network.GetLevelCount(); ++number) {
    const Counted<CTimeZoneConverterI> level = network.BorrowLevel(number)->GetTimeZoneConverter();
    if (!level) return E_FAIL;
    level->SetTimeConverter(time_converter);
  }
  return S_OK;
}

}  // namespace jvx
