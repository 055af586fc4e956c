// Time-dependent files and time zones as the levels of a written network use them.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "base/error_matchers.h"
#include "base/ole_date.h"
#include "kit/network/drawing.h"
#include "network/open_network.h"
#include "traffic/timed_fakes.h"
#include "traffic/zones/com_zones.h"

namespace jvx {
namespace {

// A street takes two numbers, one for each direction, so kAB + 1 is AB driven the other way and BC
// starts at 2.
constexpr DirectedEdge kAB = 0, kBC = 2;
constexpr double kHour = 1.0 / 24;
constexpr double kSecond = 1.0 / 86400;

// Midnight as a count of days, which is why the tests add hours as fractions of a day.
double Day() { return *OleDateFromParts({2024, 5, 2}); }

kit::NetworkModel Corner() {
  kit::NetworkModel model = kit::DrawNetwork(R"(
          C
          |
      A---B   )");
  // The speed gives away the hour it was read for: 43 can only come from hour 13, and a lookup
  // that took 12:30 UTC for local time would give 42.
  for (int hour = 0; hour < 24; ++hour) model.street("AB").hourly_speeds.push_back(30 + hour);
  model.street("AB").closures = {kit::Daily(7, 9)};
  model.street("BC").closures = {kit::Daily(7, 9)};
  for (kit::Street& street : model.streets) street.zone_id = 7;
  model.street("BC").zone_id = 9;  // not in the table
  return model;
}

class TimedNetwork : public testing::Test {
 protected:
  TimedNetwork()
      : files_(Corner(), {.time_zones = {{0, 0, ""}, {7, 1, ""}}}),
        network_(files_.Open(TimedOptions())) {}

  CNetworkLevelI& level() const { return *network_->BorrowLevel(0); }
  // Takes the time in UTC. The result of FindWeight is dereferenced unchecked, so the name must
  // belong to a weight of level 0.
  TimedValue At(double utc, std::u16string_view name, DirectedEdge edge) const {
    return level().EvaluateWeightAt(edge, ElementKind::kEdge, *level().FindWeight(name), utc);
  }

  // Must stay declared before network_, whose initializer opens the network from it. Destruction
  // runs the other way round, so the network is released first.
  WrittenNetwork files_;
  Counted<CStreetsNetDataSourceI> network_;
};

TEST_F(TimedNetwork, HourlySpeedsAreReadAtLocalTime) {
  // 12:30 UTC is 13:30 in the zone of the streets.
  const TimedValue speed = At(Day() + 12.5 * kHour, u"BaselineTrafficSpeed", kAB);
  EXPECT_FALSE(speed.no_value);
  EXPECT_NEAR(speed.value, 43, 1e-3);
  // The limits come back in UTC: local hour 13 to 14 is 12 to 13 here.
  EXPECT_NEAR(speed.valid_from, Day() + 12 * kHour, 1e-9);
  EXPECT_NEAR(speed.valid_to, Day() + 13 * kHour, 1e-9);
  EXPECT_TRUE(speed.sources & kFileSource);
}

TEST_F(TimedNetwork, ClosuresHoldDuringTheirRuleInLocalTime) {
  // 6:30 UTC is 7:30 local, inside the closure from 7 to 9.
  const TimedValue closed = At(Day() + 6.5 * kHour, u"TimedClosure", kAB);
  EXPECT_FALSE(closed.no_value);
  EXPECT_EQ(closed.value, 1);
  EXPECT_NEAR(closed.valid_from, Day() + 6 * kHour, 1e-9);
  // The closure's validity stops a second short of the full hour, at 8:59:59 local time.
  EXPECT_NEAR(closed.valid_to, Day() + 8 * kHour - kSecond, 1e-9);

  // 9:00 UTC is 10:00 local, an hour after the closure ends.
  const TimedValue open = At(Day() + 9 * kHour, u"TimedClosure", kAB + 1);
  EXPECT_NE(open.value, 1);
  // BC lies in a zone that the table lacks.
  EXPECT_THAT([&] { At(Day(), u"TimedClosure", kBC); }, FailsWith(ErrorCode::kBadValue));
}

TEST_F(TimedNetwork, ZonesOfElementsComeFromTheirEdges) {
  const Counted<CTimeZoneConverterI> zones = level().GetTimeZoneConverter();
  ASSERT_TRUE(zones);
  EXPECT_EQ(zones->GetZoneIndex(kAB, ElementKind::kEdge), 1u);
  EXPECT_EQ(zones->GetZoneIndex(1, ElementKind::kJunction), 1u);
  // BC stores zone 9, so the lookup throws instead of falling back to another zone.
  EXPECT_THAT([&] { zones->GetZoneIndex(kBC, ElementKind::kEdge); },
              FailsWith(ErrorCode::kBadValue));
  // Without turns, the turn weights have no zones.
  EXPECT_THAT([&] { zones->GetZoneIndex(0, ElementKind::kTurn); }, FailsWith(ErrorCode::kBadValue));
  EXPECT_NEAR(zones->UtcToLocal(kAB, ElementKind::kEdge, 2.0), 2.0 + kHour, 1e-12);
  EXPECT_NEAR(zones->LocalToUtc(kAB, ElementKind::kEdge, 2.0 + kHour), 2.0, 1e-12);
  EXPECT_FALSE(zones->HasZoneNames());

  // Zones without names are then not converted at all.
  ASSERT_EQ(UseComTimeZones(*network_), S_OK);
  // This converter was fetched before the switch, so the switch also reaches converters already
  // handed out. The same call gave 2.0 + kHour above.
  EXPECT_EQ(zones->UtcToLocal(kAB, ElementKind::kEdge, 2.0), 2.0);
}

}  // namespace
}  // namespace jvx
