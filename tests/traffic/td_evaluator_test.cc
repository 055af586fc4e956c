/*
 * Checks the timed values that evaluators read from rule tables, which the tests write to
 * temporary folders. A query starts from an edge number, is moved to local time by a zone
 * converter when it is given in UTC, and is matched with the rules of the edge's element. The
 * answer carries a value, its sources and a validity in the query's own time. Evaluators come from
 * the factory in the first test and are built directly on a shared table in the DailySpeeds tests.
 */
#include "traffic/tables/td_evaluator.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "base/exception.h"
#include "base/ole_date.h"
#include "kit/network/files/time_tables.h"
#include "kit/temp_folder.h"
#include "network/time/zones.h"
#include "network/weights/evaluator.h"
#include "network/weights/manager.h"
#include "traffic/evaluator_factories.h"
#include "traffic/intervals/calendar.h"
#include "traffic/timed_fakes.h"

namespace jvx {
namespace {

double At(int year, int month, int day, int hour) {
  return *OleDateFromParts({year, month, day, hour});
}

// Two edge numbers share one element, one for each direction: 10 and 11 read element 5, 12 reads
// element 6, and 14 would read element 7, which has no record.
TEST(TimeDependentTable, EdgesOfBothDirectionsReadTheirLevelsRecords) {
  const kit::TimeSpan rush = kit::Daily(7, 9);
  const uint32_t start = kit::RuleCode(rush.start);
  const uint32_t stop = kit::RuleCode(rush.stop);
  kit::TempFolder folder;
  // Element 5 has a record on both levels, with level 1 written first, so a reader that ignored
  // the level would give 30 where 20 is expected.
  const std::u16string path = kit::WriteRuleTable(
      folder / "speeds.rdc",
      kit::RuleTable({{.element = 5, .level = 1, .start = start, .stop = stop, .value = 30},
                      {.element = 5, .level = 0, .start = start, .stop = stop, .value = 20},
                      {.element = 6, .level = 0, .start = start, .stop = stop, .value = 50}}));
  CRdcEvaluatorFactory factory;
  factory.AddTable(path, u"Speed", ElementKind::kEdge);
  // The attribute is found whatever its case, but only for the element kind it was added with.
  EXPECT_TRUE(factory.HasAttribute(u"speed", ElementKind::kEdge));
  EXPECT_FALSE(factory.HasAttribute(u"Speed", ElementKind::kTurn));

  NoWeights weights;
  const auto level0 = factory.CreateEvaluator(0, u"Speed", weights, nullptr, ElementKind::kEdge);
  ASSERT_TRUE(level0);
  const double rush_hour = At(2024, 5, 2, 8);
  for (const uint32_t edge : {10u, 11u}) {
    const TimedValue value = level0->Evaluate(edge, {QueryTimeKind::kLocal, rush_hour});
    EXPECT_FALSE(value.no_value);
    EXPECT_EQ(value.value, 20);
    EXPECT_EQ(value.sources, kFileSource);
  }
  // Noon lies outside the rule, and edge 14 has no record: both give no value rather than a value
  // of zero.
  EXPECT_TRUE(level0->Evaluate(10, {QueryTimeKind::kLocal, At(2024, 5, 2, 12)}).no_value);
  EXPECT_TRUE(level0->Evaluate(14, {QueryTimeKind::kLocal, rush_hour}).no_value);
  // The flags take no time: they tell whether the edge has records in the file, even when none of
  // them holds just now.
  EXPECT_EQ(level0->GetEdgeFlags(12), kFileSource);
  EXPECT_EQ(level0->GetEdgeFlags(14), 0u);

  const auto level1 = factory.CreateEvaluator(1, u"Speed", weights, nullptr, ElementKind::kEdge);
  EXPECT_EQ(level1->Evaluate(11, {QueryTimeKind::kLocal, rush_hour}).value, 30);
}

// "Speedtdflag" is 1 for edge 5 alone.
class FlagWeights : public CWeightsManagerI {
 public:
  uint32_t GetCount() const override { return 1; }
  const WeightDescription& Describe(uint32_t) const override { return description_; }
  Counted<CWeightsEvalI> CreateEvaluator(uint32_t) override { return MakeCounted<OnlyFive>(); }

 private:
  class OnlyFive : public CWeightsEvalI {
   public:
    // Other edges get a real 0 and not an empty weight, so they are known to be unflagged.
    std::optional<double> GetWeight(uint32_t edge) override { return edge == 5 ? 1 : 0; }
    double GetWeightSimple(uint32_t edge) override { return *GetWeight(edge); }
  };
  // The attribute's name followed by "tdflag", by which the evaluator of "Speed" finds the weight.
  WeightDescription description_ = {.name = u"Speedtdflag"};
};

// One table in which elements 5 and 6 have the same speed of 25 from 07:00 to 09:00. Any
// difference between their edges therefore comes from the weights or the zone. The folder is
// declared before the reader, so the fixture lets go of the reader first.
class DailySpeeds : public testing::Test {
 protected:
  DailySpeeds() {
    const kit::TimeSpan rush = kit::Daily(7, 9);
    std::vector<kit::RuleRecord> records;
    for (const uint32_t edge : {5u, 6u}) {
      records.push_back({.element = edge,
                         .start = kit::RuleCode(rush.start),
                         .stop = kit::RuleCode(rush.stop),
                         .value = 25});
    }
    reader_ = CTDTableReader::Open(
        kit::WriteRuleTable(folder_ / "speeds.rdc", kit::RuleTable(records, "Speed")));
  }

  kit::TempFolder folder_;
  Counted<CTDTableReader> reader_;
};

TEST_F(DailySpeeds, FlagWeightLeavesOutUnflaggedEdges) {
  FlagWeights flags;
  CTDEvaluator evaluator(reader_, 0, u"Speed", flags, nullptr, ElementKind::kEdge);
  const double rush_hour = At(2024, 5, 2, 8);
  EXPECT_EQ(evaluator.Evaluate(10, {QueryTimeKind::kLocal, rush_hour}).value, 25);
  // Edge 12 reads element 6, which has a record at this hour, yet the flag weight keeps it out. As
  // the flag does not depend on time, the answer holds without end.
  const TimedValue unflagged = evaluator.Evaluate(12, {QueryTimeKind::kLocal, rush_hour});
  EXPECT_TRUE(unflagged.no_value);
  EXPECT_EQ(unflagged.sources, 0u);
  EXPECT_EQ(unflagged.valid_to, kUnboundedTime);
}

TEST_F(DailySpeeds, UtcQueriesAreEvaluatedAtLocalTime) {
  NoWeights weights;
  CTDEvaluator evaluator(reader_, 0, u"Speed", weights, MakeCounted<OneHourEast>(),
                         ElementKind::kEdge);
  // 06:30 UTC is 07:30 local; the rule holds from 06:00 to 07:59:59 UTC.
  const TimedValue utc =
      evaluator.Evaluate(10, {QueryTimeKind::kUtc, At(2024, 5, 2, 6) + 0.5 / 24});
  EXPECT_EQ(utc.value, 25);
  // The ends are compared as doubles; 1e-9 of a day is less than a thousandth of a second.
  EXPECT_NEAR(utc.valid_from, At(2024, 5, 2, 6), 1e-9);
  EXPECT_NEAR(utc.valid_to, At(2024, 5, 2, 8) - 1.0 / 86400, 1e-9);
  // The same clock reading taken as local time is 06:30, half an hour before the rule begins.
  EXPECT_TRUE(
      evaluator.Evaluate(10, {QueryTimeKind::kLocal, At(2024, 5, 2, 6) + 0.5 / 24}).no_value);
  // The table's attribute is "Speed", so asking for another one fails when the evaluator is built,
  // not at the first query.
  EXPECT_THROW(CTDEvaluator(reader_, 0, u"Closure", weights, nullptr, ElementKind::kEdge),
               CException);
}

// A zone that is `minutes` ahead of UTC all year.
class FixedZone final : public CTimeZoneConverterI, public CountedObject {
 public:
  // OLE dates count in days, so the minutes are divided by 1440: 330 minutes become about 0.229.
  explicit FixedZone(int minutes) : shift_(minutes / 1440.0) {}
  double LocalToUtc(uint32_t, ElementKind, double time) override { return time - shift_; }
  double UtcToLocal(uint32_t, ElementKind, double time) override { return time + shift_; }
  uint32_t GetZoneIndex(uint32_t, ElementKind) override { return 1; }
  bool HasZoneNames() const override { return false; }
  std::optional<std::u16string_view> GetZoneName(uint32_t) const override { return {}; }
  void SetTimeConverter(Counted<CTimeConverterI>) override {}
  Counted<CTimeConverterI> GetTimeConverter() override { return nullptr; }

 private:
  double shift_;
};

// Whatever local time the zone gives, the validity comes back around the query's own time, and
// the value is the one that holds at that local time: also in half-hour zones, and before 30
// December 1899, where a date's time of day counts away from its day.
TEST_F(DailySpeeds, ValidityOfAUtcQueryHoldsTheQueryInEveryZone) {
  NoWeights weights;
  // Half-hour zones ahead of and behind UTC, a whole hour, and no shift. At 330 minutes, 07:00
  // local is 01:30 UTC.
  for (const int minutes : {330, -210, 60, 0}) {
    CTDEvaluator evaluator(reader_, 0, u"Speed", weights, MakeCounted<FixedZone>(minutes),
                           ElementKind::kEdge);
    // The last two start before day zero of OLE dates, and the two days from 29 December 1899 run
    // across it.
    for (const double day : {At(2024, 3, 4, 0), At(1899, 1, 1, 0), At(1899, 12, 29, 0)}) {
      // Steps of 15 minutes, 192 for each start, meet both ends of the rule exactly in each of the
      // zones.
      for (TDSeconds second = 0; second < 2 * kTDSecondsPerDay; second += 900) {
        // Counts in whole seconds, because adding to a negative OLE date goes wrong: 06:00 on 29
        // December 1899 is -1.25, while -1 + 0.25 is 18:00 of the next day.
        const TDSeconds query = SecondsOf(day) + second;
        SCOPED_TRACE(testing::Message() << minutes << " min, " << OleTimeOf(query));
        const TimedValue value = evaluator.Evaluate(10, {QueryTimeKind::kUtc, OleTimeOf(query)});
        // The same sum as in FixedZone::UtcToLocal, so the expected minute comes from the very
        // number that the evaluator is given.
        const double local = OleTimeOf(query) + minutes / 1440.0;
        const int32_t minute = TDCalendarDateFromTime(local).minute_of_day;
        // The rule holds from minute 420 up to but not including minute 540.
        EXPECT_EQ(value.no_value, minute < 7 * 60 || minute >= 9 * 60);
        EXPECT_LE(SecondsOf(value.valid_from), query);
        EXPECT_GE(SecondsOf(value.valid_to), query);
      }
    }
  }
}

TEST(TimeDependentTable, NeedsItsRuleFields) {
  kit::TempFolder folder;
  kit::Table table = kit::RuleTable({{.element = 1}});
  // Drops the field together with its cell in each row, so the table stays consistent and the
  // absent field is what makes it fail.
  table.fields.erase(table.fields.begin() + 3);  // "Stop"
  for (auto& row : table.rows) row.erase(row.begin() + 3);
  EXPECT_THROW(CTDTableReader::Open(kit::WriteRuleTable(folder / "bad.rdc", table)),
               CArchiveException);
}

}  // namespace
}  // namespace jvx
