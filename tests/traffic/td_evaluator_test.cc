#include "traffic/tables/td_evaluator.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "base/ole_date.h"
#include "kit/network/files/time_tables.h"
#include "kit/temp_folder.h"
#include "network/weights/manager.h"
#include "traffic/evaluator_factories.h"

namespace jvx {
namespace {

class NoWeights : public CWeightsManagerI {
 public:
  uint32_t GetCount() const override { return 0; }
  const WeightDescription& Describe(uint32_t) const override { return description_; }
  Counted<CWeightsEvalI> CreateEvaluator(uint32_t) override { return nullptr; }

 private:
  WeightDescription description_;
};

double At(int year, int month, int day, int hour) {
  return *OleDateFromParts({year, month, day, hour});
}

TEST(TimeDependentTable, EdgesOfBothDirectionsReadTheirLevelsRecords) {
  const kit::TimeSpan rush = kit::Daily(7, 9);
  const uint32_t start = kit::RuleCode(rush.start);
  const uint32_t stop = kit::RuleCode(rush.stop);
  kit::TempFolder folder;
  const std::u16string path = kit::WriteRuleTable(
      folder / "speeds.rdc",
      kit::RuleTable({{.element = 5, .level = 1, .start = start, .stop = stop, .value = 30},
                      {.element = 5, .level = 0, .start = start, .stop = stop, .value = 20},
                      {.element = 6, .level = 0, .start = start, .stop = stop, .value = 50}}));
  CRdcEvaluatorFactory factory;
  factory.AddTable(path, u"Speed", ElementKind::kEdge);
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
  EXPECT_TRUE(level0->Evaluate(10, {QueryTimeKind::kLocal, At(2024, 5, 2, 12)}).no_value);
  EXPECT_TRUE(level0->Evaluate(14, {QueryTimeKind::kLocal, rush_hour}).no_value);
  EXPECT_EQ(level0->GetEdgeFlags(12), kFileSource);
  EXPECT_EQ(level0->GetEdgeFlags(14), 0u);

  const auto level1 = factory.CreateEvaluator(1, u"Speed", weights, nullptr, ElementKind::kEdge);
  EXPECT_EQ(level1->Evaluate(11, {QueryTimeKind::kLocal, rush_hour}).value, 30);
}

}  // namespace
}  // namespace jvx
