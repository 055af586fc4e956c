// The timed networks of another writer, read through the evaluators of their files and zones.

#include <gmock/gmock.h>

#include <filesystem>
#include <string>

#include "base/ole_date.h"
#include "host/objects/classes.h"
#include "kit/profile.h"
#include "kit/samples.h"
#include "network/open_network.h"
#include "traffic/timed_fakes.h"
#include "traffic/zones/com_zones.h"

namespace jvx {
namespace {

// What one pass over a level's edges found. `values` counts readings that came from the timed
// file, and `closed` counts those among them that are not zero.
struct Survey {
  uint32_t values = 0;
  uint32_t closed = 0;
};

// Reads the weight of each edge at 24 times of Monday 8 January 2024 and checks bounds as it goes.
// A level without the weight gives zeros, so callers can add up several names.
Survey SurveyWeight(CNetworkLevelI& level, std::u16string_view name) {
  Survey survey;
  const std::optional<uint32_t> weight = level.FindWeight(name);
  if (!weight) return survey;
  const double monday = *OleDateFromParts({2024, 1, 8});
  for (int hour = 0; hour < 24; ++hour) {
    // Asks at five minutes to each full hour: hour 7 gives 07:55, inside an interval that ends at
    // 08:00.
    const double time = monday + (hour + 55.0 / 60) / 24;
    for (uint32_t edge = 0; edge < level.GetElementCount(ElementKind::kEdge); ++edge) {
      const TimedValue value = level.EvaluateWeightAt(edge, ElementKind::kEdge, *weight, time);
      // Defaults and gaps are left out, so the bounds below apply to recorded values alone.
      if (!(value.sources & kFileSource) || value.no_value) continue;
      ++survey.values;
      EXPECT_LE(value.valid_from, time);
      EXPECT_GE(value.valid_to, time);
      // Speeds in km/h, closures 0 or 1.
      const bool closure = name == u"TimedClosure";
      EXPECT_GE(value.value, closure ? 0 : 1);
      EXPECT_LE(value.value, closure ? 1 : 200);
      // Recorded speeds are at least 1 and would count here too, so `closed` has a meaning for
      // closures only.
      if (value.value != 0) ++survey.closed;
    }
  }
  return survey;
}

TEST(TimedSampleNetworks, ReadTheirSpeedsAndClosures) {
  host::RegisterHostClasses();
  int count = 0;
  for (const auto& sample :
       std::filesystem::directory_iterator(kit::SamplesFolder() / "networks")) {
    if (!sample.path().filename().string().starts_with("timed-")) continue;
    SCOPED_TRACE(sample.path());
    const Counted<CStreetsNetDataSourceI> network =
        OpenNetwork({kit::WindowsPath(sample.path() / "town.rs"),
                     kit::WindowsPath(sample.path() / "streets.jvx")},
                    TimedOptions());
    ASSERT_EQ(UseComTimeZones(*network), S_OK);
    const bool speeds = std::filesystem::exists(sample.path() / "speeds.rdt");
    const bool closures = std::filesystem::exists(sample.path() / "closures.rdc");
    uint32_t closed = 0;
    for (uint32_t number = 0; number < network->GetLevelCount(); ++number) {
      CNetworkLevelI& level = *network->BorrowLevel(number);
      const uint32_t speed_values = SurveyWeight(level, u"BaselineTrafficSpeed").values +
                                    SurveyWeight(level, u"Speed").values;
      // Checked on each level, whereas closures are summed over the levels, since a single level
      // may have none.
      if (speeds) {
        EXPECT_GT(speed_values, 0u) << number;
      }
      closed += SurveyWeight(level, u"TimedClosure").closed;
    }
    if (closures) {
      EXPECT_GT(closed, 0u);
    }
    ++count;
  }
  // An exact count keeps the test from passing when the loop finds too few folders.
  EXPECT_EQ(count, 5);
}

}  // namespace
}  // namespace jvx
