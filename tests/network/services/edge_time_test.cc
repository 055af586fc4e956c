// The travel time along an edge while its value changes, on one level and down the levels.

#include "network/services/edge_time.h"

#include <gmock/gmock.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "base/error_matchers.h"
#include "network/avenue.h"
#include "network/open_network.h"
#include "network/services/edge_source.h"
#include "network/services/level_mapper.h"
#include "network/services/scripted_turns.h"
#include "network/time/evaluator.h"
#include "network/time/zones.h"

namespace jvx {
namespace {

using testing::DoubleNear;
using testing::ElementsAre;
using testing::FieldsAre;

// Times are in days while the schedules give seconds, so one second is this fraction of a day.
constexpr double kSecond = 1.0 / 86400;
constexpr double kStart = 10;  // a departure or arrival, in days

constexpr auto kDeparture = TimeMode::kDeparture;
constexpr auto kArrival = TimeMode::kArrival;

// The seconds that a whole edge takes at a moment, and the interval over which that holds.
using Schedule = std::function<TimedValue(uint32_t level, double time)>;

// One call of ScheduledTimes::Evaluate: what was asked for and the length stored at that moment.
// from and to are fractions of the edge.
struct Reading {
  uint32_t level;
  DirectedEdge edge;
  double from;
  double to;
  double time;
  double length;  // the edge's "Length" at the time, in metres
};

// Stands in for the evaluator of real data: it answers from a schedule and logs its calls, so a
// test can check both the total time and the steps that led to it.
class ScheduledTimes : public CEdgeTimeBasicEvaluatorI {
 public:
  ScheduledTimes(CStreetsNetDataSourceI& network, Schedule schedule)
      : network_(network), schedule_(std::move(schedule)) {}

  EdgeTimePiece Evaluate(uint32_t level, DirectedEdge edge, FractionRange range,
                         TimeQuery when) override {
    CNetworkLevelI& source = *network_.BorrowLevel(level);
    // The length is read during the call and not afterwards, because a walk down the levels may
    // change it for the time being.
    readings.push_back(
        {level, edge, range.from, range.to, when.time,
         *source.GetWeightValue(edge, ElementKind::kEdge, *source.FindWeight(u"Length")) *
             kit::kMetresPerMile});
    TimedValue value = schedule_(level, when.time);
    // The schedule speaks of the whole edge, so the range takes its share: 200 s over 0.4 to 1
    // becomes 120 s. The validity interval is passed on unchanged.
    value.value *= range.length();
    // The position reached is the far end of the range in the direction of travel. An arrival is
    // worked backwards, so there it is the start of the range. The answer covers the full range
    // even if the value expires earlier; cutting it is up to the caller.
    return {value, when.mode == kArrival ? range.from : range.to};
  }
  void SetZone(uint32_t) override {}

  std::vector<Reading> readings;

 private:
  CStreetsNetDataSourceI& network_;
  Schedule schedule_;
};

// The members depend on each other in order: the files must exist before the network opens, and
// edge_time refers to the open network.
struct Travel {
  Travel() : network(files.Open()), edge_time(*network, 2) {}

  // In seconds.
  double Seconds(Schedule schedule, LevelEdge edge, TimeMode mode, Stretch positions = {}) {
    // A new evaluator for each call keeps the readings of one travel apart from those of the last.
    ScheduledTimes times(*network, std::move(schedule));
    const TimedValue days = edge_time.GetEdgeTime(
        edge, times, edge_time.GetLength(edge.level, edge.edge), {mode, kStart}, positions);
    readings = times.readings;
    // A missing value becomes NaN, so tests can tell it from a travel time of zero.
    return days.no_value ? std::numeric_limits<double>::quiet_NaN() : days.value / kSecond;
  }

  WrittenNetwork files{Avenue()};
  Counted<CStreetsNetDataSourceI> network;
  CEdgeTimeEvaluator edge_time;
  std::vector<Reading> readings;
};

// 100 s until 40 s after the start, 200 s from then on; or, for an arrival, 100 s from 40 s before
// it.
TimedValue SlowsDown(uint32_t, double time) {
  // The moment of change belongs to the later value: at exactly 40 s after the start the answer is
  // already 200.
  if (time < kStart + 40 * kSecond) return {.value = 100, .valid_to = kStart + 40 * kSecond};
  return {.value = 200, .valid_from = kStart + 40 * kSecond};
}
TimedValue WasSlower(uint32_t, double time) {
  // The mirror image for walking backwards: at exactly 40 s before the arrival the slower value
  // applies, so a walk that reaches the boundary enters the next interval.
  if (time > kStart - 40 * kSecond) return {.value = 100, .valid_from = kStart - 40 * kSecond};
  return {.value = 200, .valid_to = kStart - 40 * kSecond};
}

TEST(EdgeTime, StepsThroughTheIntervalsOfAnEdge) {
  Travel travel;
  const DirectedEdge ab = travel.files.model.Edge("AB");
  // In 40 s at 100 s per edge 0.4 of the edge is done. The remaining 0.6 at 200 s per edge takes
  // 120 s, 160 s in total.
  EXPECT_NEAR(travel.Seconds(SlowsDown, {0, ab}, kDeparture), 160, 1e-6);
  // The rest is read one second after the value changed.
  ASSERT_EQ(travel.readings.size(), 2u);
  EXPECT_NEAR(travel.readings[1].from, 0.4, 1e-9);
  EXPECT_NEAR(travel.readings[1].time, kStart + 41 * kSecond, 1e-12);

  // An arrival uses up the last 0.4 of the edge first, so the second reading covers 0 to 0.6 and
  // lies before the arrival time.
  EXPECT_NEAR(travel.Seconds(WasSlower, {0, ab}, kArrival), 160, 1e-6);
  ASSERT_EQ(travel.readings.size(), 2u);
  EXPECT_NEAR(travel.readings[1].to, 0.6, 1e-9);
  EXPECT_NEAR(travel.readings[1].time, kStart - 41 * kSecond, 1e-12);

  // A stretch takes its share.
  EXPECT_NEAR(travel.Seconds(SlowsDown, {0, ab}, kDeparture, {50, 80}), 30, 1e-6);
  // No value is a valid answer that is passed through, unlike the NaN value of the next test,
  // which is a failure.
  EXPECT_TRUE(std::isnan(travel.Seconds(
      [](uint32_t, double) { return TimedValue{.no_value = true}; }, {0, ab}, kDeparture)));
}

TEST(EdgeTime, FailsWhereTheIntervalsGetItNowhere) {
  Travel travel;
  const DirectedEdge ab = travel.files.model.Edge("AB");
  // The interval lies behind the travel, at no time or at a time long after it.
  const Schedule stuck = [](uint32_t, double) {
    // The interval ends at time 0, long before a departure at kStart, so it offers no time in
    // which to move forward.
    return TimedValue{.value = 100, .valid_from = 0, .valid_to = 0};
  };
  const Schedule stuck_ahead = [](uint32_t, double) {
    // An arrival moves towards earlier times, so for it the useless interval is one that begins
    // after kStart.
    return TimedValue{.value = 100, .valid_from = 2 * kStart, .valid_to = 2 * kStart};
  };
  const Schedule nan = [](uint32_t, double) {
    // NaN makes every ordering comparison false, so it has to be caught explicitly or it would
    // slip through the tests for progress.
    return TimedValue{.value = std::numeric_limits<double>::quiet_NaN()};
  };
  for (const TimeMode mode : {kDeparture, kArrival}) {
    EXPECT_THAT(
        [&] {
          travel.Seconds(mode == kDeparture ? stuck : stuck_ahead, {0, ab}, mode);
        },
        FailsWith(ErrorCode::kCheckFailed));
    // The failure must be thrown. A NaN returned by Seconds would only mean that there is no
    // value.
    EXPECT_THAT([&] { travel.Seconds(nan, {0, ab}, mode); }, FailsWith(ErrorCode::kCheckFailed));
  }
}

// The upper edge is priced at 1000 s and its three parts at 100 s each, so a total of 1000 or 300
// shows which way was taken.
TEST(EdgeTime, GoesDownToThePartsOfAnUpperEdgeOnlyWhenItMust) {
  Travel travel;
  const kit::Network& model = travel.files.model;
  const DirectedEdge ad = model.Edge("AD", 1);
  const Schedule fits = [](uint32_t level, double) {
    return TimedValue{.value = level == 1 ? 1000.0 : 100.0};
  };
  // Without bounds the upper value outlasts the travel, and a single reading is enough.
  EXPECT_NEAR(travel.Seconds(fits, {1, ad}, kDeparture), 1000, 1e-6);
  EXPECT_EQ(travel.readings.size(), 1u);

  // The upper value changes on the way, so each part is priced on its own.
  const Schedule changes = [](uint32_t level, double) {
    // Valid for one second either side of the start, the value cannot cover a travel of 1000 s,
    // which forces the way down.
    if (level == 1) {
      return TimedValue{
          .value = 1000, .valid_from = kStart - kSecond, .valid_to = kStart + kSecond};
    }
    return TimedValue{.value = 100};
  };
  EXPECT_NEAR(travel.Seconds(changes, {1, ad}, kDeparture), 300, 1e-6);
  // Matches one reading of a whole edge on the bottom level.
  const auto part = [](DirectedEdge edge, double time, double length) {
    return FieldsAre(0, edge, 0, 1, DoubleNear(time, 1e-9), DoubleNear(length, 1e-3));
  };
  // The upper edge is tried first and stays in the log. Each part then starts when the one before
  // it has ended, 100 s later, and the part lengths add up to the 1000 metres of the upper edge.
  EXPECT_THAT(travel.readings, ElementsAre(FieldsAre(1, ad, 0, 1, kStart, DoubleNear(1000, 1e-3)),
                                           part(model.Edge("AB"), kStart, 400),
                                           part(model.Edge("BC"), kStart + 100 * kSecond, 300),
                                           part(model.Edge("CD"), kStart + 200 * kSecond, 300)));
  // An arrival walks the parts from the last.
  EXPECT_NEAR(travel.Seconds(changes, {1, ad}, kArrival), 300, 1e-6);
  // Reading 0 is again the attempt on the upper edge, so the first part visited is at index 1.
  EXPECT_EQ(travel.readings[1].edge, model.Edge("CD"));

  // Half of the edge covers its first part and a third of the second.
  EXPECT_NEAR(travel.Seconds(changes, {1, ad}, kDeparture, {0, 50}), 100 + 100.0 / 3, 1e-6);

  // The lengths are back as they are stored.
  CNetworkLevelI& bottom = *travel.network->BorrowLevel(0);
  const uint32_t length = *bottom.FindWeight(u"Length");
  // The walk just above took only 100 of the 300 metres of BC and never reached CD. Any length
  // still altered from a walk would show up in these two reads.
  EXPECT_NEAR(
      *bottom.GetWeightValue(model.Edge("CD"), ElementKind::kEdge, length) * kit::kMetresPerMile,
      300, 1e-3);
  EXPECT_NEAR(
      *bottom.GetWeightValue(model.Edge("BC"), ElementKind::kEdge, length) * kit::kMetresPerMile,
      300, 1e-3);
}

// One value over intervals of ten seconds, until a minute after the start.
class Steady : public CTDWeightsEvalI {
 public:
  explicit Steady(bool stuck) : stuck_(stuck) {}

  TimedValue Evaluate(uint32_t, TDQueryTime when) override {
    // Rounds the time down to a grid of ten seconds that begins at kStart: 15 s after the start
    // lies in the interval from 10 to 20 s.
    const double start = kStart + std::floor((when.time - kStart) / (10 * kSecond)) * 10 * kSecond;
    // The stuck variant returns the first interval whatever the time, so asking for the next one
    // leads nowhere.
    if (stuck_) return {false, 100, kStart, kStart + 10 * kSecond, kFileSource};
    // The different value a minute after the start marks where joining would have to stop in any
    // case.
    if (when.time >= kStart + 60 * kSecond) {
      return {false, 200, kStart + 60 * kSecond, kUnboundedTime, kFileSource};
    }
    return {false, 100, start, start + 10 * kSecond, kFileSource};
  }
  uint32_t GetEdgeFlags(uint32_t) override { return kFileSource; }
  void ResetCaches() override {}
  uint32_t GetTimeStep() override { return 10; }
  bool HasData() override { return false; }

 private:
  bool stuck_;
};

// Offers an evaluator for the attribute Time alone and passes the stuck flag on to it.
struct SteadyFactory : CTDEvaluatorFactoryI {
  explicit SteadyFactory(bool stuck) : stuck(stuck) {}
  bool HasAttribute(std::u16string_view name, ElementKind) override { return name == u"Time"; }
  Counted<CTDWeightsEvalI> CreateEvaluator(uint32_t, std::u16string_view, CWeightsManagerI&,
                                           const Counted<CTimeZoneConverterI>&,
                                           ElementKind) override {
    return MakeCounted<Steady>(stuck);
  }
  bool stuck;
};

TEST(EdgeTime, JoinsTheIntervalsThatHaveOneValue) {
  const WrittenNetwork files(Avenue());
  for (const bool stuck : {false, true}) {
    const auto network =
        files.Open({.extensions = {.create_evaluator_factory = [&](const auto&, auto&, uint32_t) {
                      return MakeCounted<SteadyFactory>(stuck);
                    }}});
    CEdgeTimeBasicEvaluatorNetDS times(*network, 0, u"Time");
    const DirectedEdge ab = files.model.Edge("AB");
    // 0.45 of the edge at 100 s takes 45 s, more than one interval of ten seconds.
    const auto read = [&] { return times.Evaluate(0, ab, {0, 0.45}, {kDeparture, kStart}); };
    if (stuck) {
      // Intervals that do not advance must end in a failed check, since joining them would
      // otherwise go on for ever.
      EXPECT_THAT(read, FailsWith(ErrorCode::kCheckFailed));
      continue;
    }
    // Five intervals are joined into one that ends at 50 s. It stops there, although the value
    // stays the same until 60 s, because the 45 s of travel are covered.
    EXPECT_THAT(read(), FieldsAre(FieldsAre(false, DoubleNear(45, 1e-9), kStart,
                                            DoubleNear(kStart + 50 * kSecond, 1e-9), kFileSource),
                                  0.45));
    // A short travel needs no more than its own interval.
    EXPECT_THAT(times.Evaluate(0, ab, {0, 0.01}, {kDeparture, kStart + 15 * kSecond}).value,
                FieldsAre(false, 1, kStart + 10 * kSecond, DoubleNear(kStart + 20 * kSecond, 1e-9),
                          kFileSource));
  }
  // No factory is given here and no weight has this name, so the constructor itself fails.
  EXPECT_THAT([&] { CEdgeTimeBasicEvaluatorNetDS(*files.Open(), 0, u"Nothing"); },
              FailsWith(ErrorCode::kCheckFailed));
}

// Every edge lies in zone 7, an hour ahead of UTC.
class HourAhead final : public CTimeZoneConverterI, public CTimeConverterI, public CountedObject {
 public:
  static constexpr uint32_t kZone = 7;
  static constexpr double kShift = 1.0 / 24;

  // Local clocks run ahead, so the way to UTC subtracts the shift and the way back adds it. These
  // overloads go by element and ignore which one it is.
  double LocalToUtc(uint32_t, ElementKind, double time) override { return time - kShift; }
  double UtcToLocal(uint32_t, ElementKind, double time) override { return time + kShift; }
  uint32_t GetZoneIndex(uint32_t, ElementKind) override { return kZone; }
  bool HasZoneNames() const override { return true; }
  std::optional<std::u16string_view> GetZoneName(uint32_t) const override { return u"east"; }
  void SetTimeConverter(Counted<CTimeConverterI>) override {}
  // One object plays both parts, so it hands out a counted reference to itself, and a converter
  // set from outside is ignored.
  Counted<CTimeConverterI> GetTimeConverter() override { return Share<CTimeConverterI>(this); }

  std::optional<double> LocalToUtc(uint32_t zone, double time) override {
    // The overloads that go by zone know a single zone and answer others with no value.
    if (zone != kZone) return std::nullopt;
    return time - kShift;
  }
  std::optional<double> UtcToLocal(uint32_t zone, double time) override {
    if (zone != kZone) return std::nullopt;
    return time + kShift;
  }
};

// SlowsDown in local time, an hour ahead.
class SlowsDownLocally : public CTDWeightsEvalI {
 public:
  TimedValue Evaluate(uint32_t, TDQueryTime when) override {
    // Fails the test if a query arrives in UTC, which would otherwise show only as a result that
    // is an hour off.
    EXPECT_EQ(when.kind, QueryTimeKind::kLocal);
    // SlowsDown is defined in UTC, so the time goes back by the shift before the call and the
    // bounds of the answer go forward by it.
    TimedValue value = SlowsDown(0, when.time - HourAhead::kShift);
    // An open end stays as it is, so that it still compares equal to the unbounded time.
    if (value.valid_from != -kUnboundedTime) value.valid_from += HourAhead::kShift;
    if (value.valid_to != kUnboundedTime) value.valid_to += HourAhead::kShift;
    value.sources = kFileSource;
    return value;
  }
  uint32_t GetEdgeFlags(uint32_t) override { return kFileSource; }
  void ResetCaches() override {}
  uint32_t GetTimeStep() override { return 60; }
  bool HasData() override { return false; }
};

struct LocalFactory : CTDEvaluatorFactoryI {
  // Junctions are refused, so the evaluator serves edges only.
  bool HasAttribute(std::u16string_view name, ElementKind kind) override {
    return name == u"Time" && kind == ElementKind::kEdge;
  }
  Counted<CTDWeightsEvalI> CreateEvaluator(uint32_t, std::u16string_view, CWeightsManagerI&,
                                           const Counted<CTimeZoneConverterI>&,
                                           ElementKind) override {
    return MakeCounted<SlowsDownLocally>();
  }
};

TEST(EdgeTime, ReadsInTheZoneOfTheEdgeAndAnswersInUtc) {
  const WrittenNetwork files(Avenue(), {.time_zones = {{}}});
  OpenOptions options;
  options.extensions.create_evaluator_factory = [](const auto&, auto&, uint32_t) {
    return MakeCounted<LocalFactory>();
  };
  options.extensions.create_zone_converter =
      [](CNetworkLevelI&, CWeightsManagerI&, CWeightsManagerI&, const Counted<CTimeZoneReaderI>&) {
        return MakeCounted<HourAhead>();
      };
  const auto network = files.Open(options);
  const DirectedEdge ab = files.model.Edge("AB");

  CEdgeTimeBasicEvaluatorNetDS times(*network, 0, u"Time");
  EXPECT_THAT(
      [&] {
        // Before a zone is set, the evaluator cannot turn the time into a local one and refuses to
        // answer.
        times.Evaluate(0, ab, {}, {kDeparture, kStart});
      },
      FailsWith(ErrorCode::kBadValue));
  times.SetZone(HourAhead::kZone);
  // The bound is back in UTC, 40 s after the start. The value is the full 50 s for half the edge
  // although it expires before that; the evaluator does not cut it.
  EXPECT_THAT(
      times.Evaluate(0, ab, {0, 0.5}, {kDeparture, kStart}).value,
      FieldsAre(false, 50, -kUnboundedTime, DoubleNear(kStart + 40 * kSecond, 1e-9), kFileSource));

  // The edge source hands the edge's zone over before it asks.
  const auto mapper = MakeCounted<CLevelMapper>(network);
  const std::vector<std::u16string> time = {u"Time"};
  const auto edges =
      CreateEdgeLevel({0, mapper, MakeCounted<ScriptedTurns>(), u"streets.SHAPE", time});
  EXPECT_TRUE(edges->HasTimeZones());
  EXPECT_EQ(edges->GetEdgeTimeZone(ab), HourAhead::kZone);
  const uint32_t weight = edges->FindWeight(u"Time").value();
  // The same walk as for SlowsDown: 40 s for 0.4 of the edge, then 120 s for the rest. It would
  // fail with a bad value if the source had not set the zone. The total is reported with open
  // bounds, not with the interval of either step.
  EXPECT_THAT(
      edges->GetEdgeValueWhole(ab, weight, {kDeparture, kStart}),
      FieldsAre(false, DoubleNear(160, 1e-6), -kUnboundedTime, kUnboundedTime, kStaticSource));
  // Without a time it is the stored value.
  EXPECT_EQ(edges->GetEdgeValueWhole(ab, weight, {}).value,
            network->BorrowLevel(0)->GetWeightValue(ab, ElementKind::kEdge, weight));
}

}  // namespace
}  // namespace jvx
