/*
 * Tests the conversion between local time and UTC by named zones, mostly against a made-up zone
 * service. The ComZones fixture registers TableService, which looks a name up in Zones() and hands
 * out a TableZone, which in turn hands out TableRule objects. A zone's number in a conversion is
 * its position in the list given to NamedZones. TableZone counts the requests for base rules in a
 * static member, by which one test sees when the converter computes anew and when it reuses
 * intervals. HostZones does without the fixture and uses the host's own classes.
 */
#include "traffic/zones/com_zones.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "base/ole_date.h"
#include "host/objects/classes.h"
#include "platform/com/activation.h"
#include "platform/com/object.h"

namespace jvx {
namespace {

// Times are OLE dates, counted in days, so an hour is a fraction of one.
constexpr double kHour = 1.0 / 24;

// Biases are minutes, positive to the east, and the daylight bias is subtracted: 570 and -60 give
// 570 + 60 = 630 minutes, 10.5 hours, in summer.
struct RuleData {
  int32_t bias = 0;
  int32_t daylight_bias = 0;
  TimeZoneTransition to_daylight = {};
  TimeZoneTransition to_standard = {};
};

class TableRule final : public Implements<ComObject, ITimeZoneRule> {
 public:
  explicit TableRule(RuleData data) : data_(data) {}
  // The comma makes each of these returns store the value first and then yield S_OK.
  HRESULT GetBias(int32_t* minutes) override { return *minutes = data_.bias, S_OK; }
  HRESULT GetDaylightTransition(TimeZoneTransition* out) override {
    return *out = data_.to_daylight, S_OK;
  }
  HRESULT GetDaylightBias(int32_t* minutes) override {
    return *minutes = data_.daylight_bias, S_OK;
  }
  HRESULT GetStandardTransition(TimeZoneTransition* out) override {
    return *out = data_.to_standard, S_OK;
  }
  // Always zero, so standard time is the bias alone.
  HRESULT GetStandardBias(int32_t* minutes) override { return *minutes = 0, S_OK; }

 private:
  RuleData data_;
};

struct ZoneData {
  RuleData base;
  std::map<int32_t, RuleData> years = {};
};

class TableZone final : public Implements<ComObject, ITimeZoneInfo> {
 public:
  // The number of times that a zone's rules were worked through.
  static inline int rules_asked = 0;

  explicit TableZone(ZoneData data) : data_(std::move(data)) {}
  HRESULT GetBaseRule(ITimeZoneRule** rule) override {
    // Counted here and not in GetYearRule, so a zone with rules for single years does not count
    // twice.
    ++rules_asked;
    return Hand(data_.base, rule);
  }
  HRESULT GetYearRuleCount(int32_t* count) override {
    return *count = static_cast<int32_t>(data_.years.size()), S_OK;
  }
  HRESULT GetFirstRuleYear(int32_t* year) override {
    return *year = data_.years.empty() ? 0 : data_.years.begin()->first, S_OK;
  }
  HRESULT GetLastRuleYear(int32_t* year) override {
    return *year = data_.years.empty() ? 0 : data_.years.rbegin()->first, S_OK;
  }
  // Gives back `year` itself when no later year has a rule, which a caller has to take as the end.
  // With a rule for 2030 alone, 2029 leads to 2030, and 2030 to 2030.
  HRESULT GetNextRuleYear(int32_t year, int32_t* next) override {
    const auto found = data_.years.upper_bound(year);
    return *next = found == data_.years.end() ? year : found->first, S_OK;
  }
  HRESULT GetYearRule(int32_t year, ITimeZoneRule** rule) override {
    const auto found = data_.years.find(year);
    return found == data_.years.end() ? E_INVALIDARG : Hand(found->second, rule);
  }

 private:
  // Detach passes the reference on to the caller, who has to release it. The rule holds its own
  // copy of the data and can outlive the zone.
  static HRESULT Hand(const RuleData& data, ITimeZoneRule** rule) {
    *rule = MakeCom<TableRule>(data).Detach();
    return S_OK;
  }
  ZoneData data_;
};

// Central Europe: one hour east, two in summer, from the last Sunday of March at 01:00 to the
// last Sunday of October at 02:00.
const RuleData kCentral = {.bias = 60,
                           .daylight_bias = -60,
                           .to_daylight = {.month = 3, .weekday = 0, .week = 5, .hour = 1},
                           .to_standard = {.month = 10, .weekday = 0, .week = 5, .hour = 2}};

// Summer from October to April, nine and a half hours east.
const RuleData kSouthern = {.bias = 570,
                            .daylight_bias = -60,
                            .to_daylight = {.month = 10, .weekday = 0, .week = 1, .hour = 2},
                            .to_standard = {.month = 4, .weekday = 0, .week = 1, .hour = 3}};

// "Nowhere", which the fixture also names, has no entry here, so that its lookup fails.
const std::map<std::u16string, ZoneData>& Zones() {
  static const std::map<std::u16string, ZoneData> zones = {
      {u"UTC", {}},
      {u"Central", {kCentral}},
      {u"Southern", {kSouthern}},
      {u"Changing", {kCentral, {{2030, {.bias = 120}}}}},
  };
  return zones;
}

class TableService final : public Implements<ComObject, ITimeZoneService> {
 public:
  // Each call makes a new TableZone; the counter still adds up across them because it is static.
  HRESULT FindTimeZone(BSTR name, ITimeZoneInfo** zone) override {
    const auto found = Zones().find(std::u16string(name, SysStringLen(name)));
    if (found == Zones().end()) return E_INVALIDARG;
    *zone = MakeCom<TableZone>(found->second).Detach();
    return S_OK;
  }
};

// Supplies names and nothing else of use: no index is found and each shift is 0, so the offsets
// that the tests expect have to come from the zones' rules.
class NamedZones final : public CTimeZoneReaderI {
 public:
  explicit NamedZones(std::vector<std::u16string> names) : names_(std::move(names)) {}
  uint32_t GetZoneCount() const override { return static_cast<uint32_t>(names_.size()); }
  std::optional<uint32_t> FindZoneIndex(int32_t) const override { return std::nullopt; }
  std::optional<double> GetShift(uint32_t) const override { return 0; }
  bool HasZoneNames() const override { return true; }
  // The view points into names_ and ends with the reader, which the tests pass to Initialize as a
  // temporary.
  std::optional<std::u16string_view> GetZoneName(uint32_t zone) const override {
    if (zone >= names_.size()) return std::nullopt;
    return names_[zone];
  }

 private:
  std::vector<std::u16string> names_;
};

// The parts must form a valid date, since the result is dereferenced unchecked. At(2024, 7, 15,
// 12) is 45488.5.
double At(int year, int month, int day, int hour = 0, int minute = 0) {
  return *OleDateFromParts({year, month, day, hour, minute});
}

class ComZones : public testing::Test {
 protected:
  ComZones() {
    // Zone numbers follow this order: 0 UTC, 1 Central, 2 Southern, 3 Nowhere, 4 Changing. The
    // unknown name does not make Initialize fail; only a conversion with it does.
    EXPECT_EQ(converter_.Initialize(
                  NamedZones({u"UTC", u"Central", u"Southern", u"Nowhere", u"Changing"})),
              S_OK);
  }
  double ToUtc(uint32_t zone, double local) {
    double out = 0;
    EXPECT_EQ(converter_.LocalToUtc(zone, local, &out), S_OK);
    return out;
  }
  double ToLocal(uint32_t zone, double utc) {
    double out = 0;
    EXPECT_EQ(converter_.UtcToLocal(zone, utc, &out), S_OK);
    return out;
  }

  // Declared before converter_, so the service is registered before the converter exists and until
  // after it is destroyed.
  const ClassRegistration service_{kTimeZoneServiceClass,
                                   MakeClassObject(CreateComObject<TableService>)};
  CComTimeZoneConverter converter_;
};

TEST(TransitionRule, FindsTheWeekdayOfTheMonth) {
  const TimeZoneTransition last_sunday_of_march = kCentral.to_daylight;
  // 25 March 2012 at 01:00. The literal is rounded to six places, hence the wider tolerance.
  EXPECT_NEAR(*TransitionRuleToDate(last_sunday_of_march, 2012), 40993.041667, 1e-6);
  // February 2004 has five Sundays, the last on the 29th.
  EXPECT_EQ(*TransitionRuleToDate({.month = 2, .weekday = 0, .week = 5}, 2004), At(2004, 2, 29));
  // May 2024 has four Mondays; the fifth is the last of them.
  EXPECT_EQ(*TransitionRuleToDate({.month = 5, .weekday = 1, .week = 5}, 2024), At(2024, 5, 27));
  EXPECT_FALSE(TransitionRuleToDate({.month = 13}, 2024));
}

TEST_F(ComZones, DaylightSavingChangesTheOffset) {
  // 60 + 60 minutes in summer make two hours; in winter the bias of 60 stands alone.
  EXPECT_NEAR(ToUtc(1, 45488.5), 45488.5 - 2 * kHour, 1e-9);  // July
  EXPECT_NEAR(ToUtc(1, 45306.5), 45306.5 - kHour, 1e-9);      // January
  EXPECT_NEAR(ToLocal(1, 45488.5 - 2 * kHour), 45488.5, 1e-9);
  // Around the change on 31 March 2024 at 01:00 local.
  EXPECT_NEAR(ToUtc(1, At(2024, 3, 31, 0)), At(2024, 3, 31, 0) - kHour, 1e-9);
  // Midnight and 03:00 lie on either side of the hour that the clocks skip.
  EXPECT_NEAR(ToUtc(1, At(2024, 3, 31, 3)), At(2024, 3, 31, 3) - 2 * kHour, 1e-9);
  // Early on New Year's day, before any transition of the window's first year.
  EXPECT_NEAR(ToLocal(1, At(2024, 1, 1, 0)), At(2024, 1, 1, 1), 1e-9);
}

TEST_F(ComZones, SouthernZonesStartTheYearInSummer) {
  // January is still in the summer time that began the October before, so the offset at the start
  // of a year comes from the previous year's change.
  EXPECT_NEAR(ToUtc(2, At(2024, 1, 15, 12)), At(2024, 1, 15, 12) - 10.5 * kHour, 1e-9);
  EXPECT_NEAR(ToUtc(2, At(2024, 7, 15, 12)), At(2024, 7, 15, 12) - 9.5 * kHour, 1e-9);
}

TEST_F(ComZones, YearRulesReplaceTheBaseRule) {
  EXPECT_NEAR(ToUtc(4, At(2030, 7, 1)), At(2030, 7, 1) - 2 * kHour, 1e-9);
  // July is two hours east under the base rule too; January, with one hour there, shows that the
  // rule of 2030 replaced it. In 2031 the base rule applies again.
  EXPECT_NEAR(ToUtc(4, At(2030, 1, 15)), At(2030, 1, 15) - 2 * kHour, 1e-9);
  EXPECT_NEAR(ToUtc(4, At(2031, 1, 15)), At(2031, 1, 15) - kHour, 1e-9);
}

TEST_F(ComZones, EachDirectionKeepsTheIntervalsOfFourWindows) {
  // An interval reaches back to the last change of the offset, so summer days of five years.
  const double days[] = {At(2020, 7, 1, 12), At(2021, 7, 1, 12), At(2022, 7, 1, 12),
                         At(2023, 7, 1, 12), At(2024, 7, 1, 12)};
  // The counter is shared by all tests in the process, so it starts afresh here.
  TableZone::rules_asked = 0;
  for (int i = 0; i < 4; ++i) EXPECT_NEAR(ToUtc(1, days[i]), days[i] - 2 * kHour, 1e-9);
  EXPECT_EQ(TableZone::rules_asked, 4);
  // The same computations gave the other direction its intervals.
  for (int i = 0; i < 4; ++i) EXPECT_NEAR(ToLocal(1, days[i] - 2 * kHour), days[i], 1e-9);
  EXPECT_EQ(TableZone::rules_asked, 4);

  // A fifth window drops the oldest.
  ToUtc(1, days[4]);
  // The window of 2024 takes the place of that of 2020. 2021 is therefore still answered without a
  // new computation, and 2020 needs the sixth.
  EXPECT_EQ(TableZone::rules_asked, 5);
  EXPECT_NEAR(ToUtc(1, days[1]), days[1] - 2 * kHour, 1e-9);
  EXPECT_EQ(TableZone::rules_asked, 5);
  EXPECT_NEAR(ToUtc(1, days[0]), days[0] - 2 * kHour, 1e-9);
  EXPECT_EQ(TableZone::rules_asked, 6);
}

// The host's own rules of US Eastern time, both ways, in the years when its daylight saving moved
// from the first Sunday of April to the second Sunday of March: 2 April 2006 and 11 March 2007, at
// 02:00. At the moment of the change, 07:00 UTC, the clocks already read 03:00; a fraction of a
// millisecond before it they read 01:59:59.999 and more.
TEST(HostZones, ConvertEasternTimeInTheYearsOfItsNewRules) {
  // Registered before the converter is initialized, as the zones of this test come from the host's
  // classes and not from TableService.
  host::RegisterHostClasses();
  CComTimeZoneConverter converter;
  ASSERT_EQ(converter.Initialize(NamedZones({u"UTC", u"Eastern Standard Time"})), S_OK);
  constexpr uint32_t kEastern = 1;
  constexpr double kStandard = -5 * kHour;
  constexpr double kDaylight = -4 * kHour;
  // About 3.5e-9 days, more than the tolerance of 1e-9 below, so the step is not lost in it.
  constexpr double kJustBefore = 0.3 / 86'400'000;  // 0.3 ms
  // No case lies in the skipped hour from 02:00 to 03:00, which could not come back unchanged.
  // Noon on 12 March 2006 would be daylight time if the rule of 2007 were applied to 2006.
  const struct {
    double local;
    double offset;
  } cases[] = {
      {At(2006, 3, 12, 12), kStandard},
      {At(2006, 4, 1, 12), kStandard},
      {At(2006, 4, 2, 1, 30), kStandard},
      {At(2006, 4, 2, 3), kDaylight},
      {At(2006, 4, 3, 12), kDaylight},
      {At(2007, 3, 10, 12), kStandard},
      {At(2007, 3, 11, 1, 59), kStandard},
      {At(2007, 3, 11, 3), kDaylight},
      {At(2007, 3, 12, 12), kDaylight},
      {At(2007, 4, 1, 12), kDaylight},
      {At(2006, 12, 31, 23, 30), kStandard},
      {At(2007, 1, 1, 0, 30), kStandard},
      {At(2006, 4, 2, 2) - kJustBefore, kStandard},
      {At(2007, 3, 11, 2) - kJustBefore, kStandard},
      {At(2007, 3, 11, 3) + kJustBefore, kDaylight},
  };
  for (const auto& [local, offset] : cases) {
    SCOPED_TRACE(local);
    double utc = 0;
    ASSERT_EQ(converter.LocalToUtc(kEastern, local, &utc), S_OK);
    EXPECT_NEAR(utc, local - offset, 1e-9);
    double back = 0;
    // Starts from the expected UTC, not from the computed one, so that an error in one direction
    // cannot hide one in the other.
    ASSERT_EQ(converter.UtcToLocal(kEastern, local - offset, &back), S_OK);
    EXPECT_NEAR(back, local, 1e-9);
  }
}

TEST_F(ComZones, ZoneZeroAndUnknownZones) {
  double out = 0;
  EXPECT_EQ(converter_.LocalToUtc(0, 45000.25, &out), S_OK);
  EXPECT_EQ(out, 45000.25);
  // Zone 3 has a name that the service does not know, and zone 5 is past the five names. 3e6 days
  // is later than the year 9999, where OLE dates end, and gives a different error.
  EXPECT_EQ(converter_.LocalToUtc(3, 45000.25, &out), E_INVALIDARG);
  EXPECT_EQ(converter_.LocalToUtc(5, 45000.25, &out), E_INVALIDARG);
  EXPECT_EQ(converter_.LocalToUtc(1, 3e6, &out), E_UNEXPECTED);

  // With the null converter, even a zone number that nothing defines leaves the time as it is.
  CComTimeConverter adapter(MakeCounted<CNullComTimeZoneConverter>());
  EXPECT_EQ(adapter.UtcToLocal(7, 2.5), 2.5);
}

}  // namespace
}  // namespace jvx
