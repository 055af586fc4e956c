#include "host/api/time_zones.h"

#include <gmock/gmock.h>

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
