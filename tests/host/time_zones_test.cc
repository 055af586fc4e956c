#include "host/api/time_zones.h"

#include <gmock/gmock.h>

#include <string>

#include "host/objects/classes.h"

namespace host {
namespace {

using ::testing::FieldsAre;

ComPtr<ITimeZoneInfo> Find(std::u16string_view name) {
  RegisterHostClasses();
  ComPtr<ITimeZoneService> service;
  EXPECT_EQ(CoCreateInstance(kTimeZoneServiceClass, nullptr, CLSCTX_ALL, ITimeZoneService::kIid,
                             service.PutVoid()),
            S_OK);
  ComPtr<ITimeZoneInfo> zone;
  const Bstr text(name);
  if (FAILED(service->FindTimeZone(text.get(), zone.Put()))) return nullptr;
  return zone;
}

struct Rule {
  int32_t bias = 0;
  int32_t daylight_bias = 0;
  TimeZoneTransition to_daylight;
  TimeZoneTransition to_standard;
};

Rule Read(ITimeZoneRule& rule) {
  Rule read;
  EXPECT_EQ(rule.GetBias(&read.bias), S_OK);
  EXPECT_EQ(rule.GetDaylightBias(&read.daylight_bias), S_OK);
  EXPECT_EQ(rule.GetDaylightTransition(&read.to_daylight), S_OK);
  EXPECT_EQ(rule.GetStandardTransition(&read.to_standard), S_OK);
  return read;
}

auto Transition(uint16_t month, uint16_t week, uint16_t hour) {
  return FieldsAre(0, month, 0, week, hour, 0, 0, 0);
}

TEST(TimeZones, WindowsNamesGiveTheRulesOfTheirZones) {
  const ComPtr<ITimeZoneInfo> europe = Find(u"W. Europe Standard Time");
  ASSERT_TRUE(europe);
  ComPtr<ITimeZoneRule> rule;
  ASSERT_EQ(europe->GetYearRule(2012, rule.Put()), S_OK);
  const Rule in_2012 = Read(*rule);
  EXPECT_EQ(in_2012.bias, 60);
  EXPECT_EQ(in_2012.daylight_bias, -60);
  EXPECT_THAT(in_2012.to_daylight, Transition(3, 5, 2));
  EXPECT_THAT(in_2012.to_standard, Transition(10, 5, 3));

  int32_t next = 0;
  EXPECT_EQ(europe->GetNextRuleYear(2012, &next), S_OK);
  EXPECT_EQ(next, 2013);

  const ComPtr<ITimeZoneInfo> eastern = Find(u"Eastern Standard Time");
  ASSERT_TRUE(eastern);
  ASSERT_EQ(eastern->GetBaseRule(rule.Put()), S_OK);
  const Rule base = Read(*rule);
  EXPECT_EQ(base.bias, -300);
  EXPECT_THAT(base.to_daylight, Transition(3, 2, 2));
  EXPECT_THAT(base.to_standard, Transition(11, 1, 2));
}

TEST(TimeZones, EachYearHasTheRuleInForceThen) {
  struct Case {
    std::u16string_view zone;
    int32_t year;
    int32_t bias;
    int32_t daylight_bias;
    TimeZoneTransition to_daylight;
    TimeZoneTransition to_standard;
  };
  const Case cases[] = {
      // Daylight saving from the first Sunday of April to the last of October until 2006, then
      // from the second Sunday of March to the first of November.
      {u"Eastern Standard Time", 2006, -300, -60, {0, 4, 0, 1, 2}, {0, 10, 0, 5, 2}},
      {u"Eastern Standard Time", 2007, -300, -60, {0, 3, 0, 2, 2}, {0, 11, 0, 1, 2}},
      // South of the equator the year starts in summer, which ended on the last Sunday of March
      // in 2007 and on the first Sunday of April from 2008.
      {u"AUS Eastern Standard Time", 2007, 600, -60, {0, 10, 0, 5, 2}, {0, 3, 0, 5, 3}},
      {u"AUS Eastern Standard Time", 2008, 600, -60, {0, 10, 0, 1, 2}, {0, 4, 0, 1, 3}},
      // One hour more from the last Sunday of March 2011, and then all year round.
      {u"Russian Standard Time", 2011, 180, -60, {0, 3, 0, 5, 2}, {0, 12, 6, 5, 23, 59, 59, 999}},
      {u"Russian Standard Time", 2012, 240, 0, {}, {}},
      // Daylight saving that paused for a month: from the night of 15 May to that of 25
      // September 2014, from the last Sunday of April to that of September 2012. A rule that
      // ends at the pause is wrong for longer.
      {u"Egypt Standard Time", 2014, 120, -60, {0, 5, 5, 3, 0}, {0, 9, 5, 5, 0}},
      {u"Morocco Standard Time", 2012, 0, -60, {0, 4, 0, 5, 2}, {0, 9, 0, 5, 3}},
  };
  for (const Case& each : cases) {
    SCOPED_TRACE(testing::Message()
                 << std::string(each.zone.begin(), each.zone.end()) << " " << each.year);
    const ComPtr<ITimeZoneInfo> zone = Find(each.zone);
    ASSERT_TRUE(zone);
    ComPtr<ITimeZoneRule> rule;
    ASSERT_EQ(zone->GetYearRule(each.year, rule.Put()), S_OK);
    const Rule read = Read(*rule);
    EXPECT_EQ(read.bias, each.bias);
    EXPECT_EQ(read.daylight_bias, each.daylight_bias);
    const auto Same = [](const TimeZoneTransition& t) {
      return FieldsAre(t.year, t.month, t.weekday, t.week, t.hour, t.minute, t.second,
                       t.millisecond);
    };
    EXPECT_THAT(read.to_daylight, Same(each.to_daylight));
    EXPECT_THAT(read.to_standard, Same(each.to_standard));
  }
}

TEST(TimeZones, ZonesWithoutDaylightSavingHaveNoTransitions) {
  const ComPtr<ITimeZoneInfo> utc = Find(u"UTC");
  ASSERT_TRUE(utc);
  ComPtr<ITimeZoneRule> rule;
  ASSERT_EQ(utc->GetBaseRule(rule.Put()), S_OK);
  const Rule read = Read(*rule);
  EXPECT_EQ(read.bias, 0);
  EXPECT_THAT(read.to_standard, FieldsAre(0, 0, 0, 0, 0, 0, 0, 0));
  EXPECT_FALSE(Find(u"Nowhere Standard Time"));
}

}  // namespace
}  // namespace host
