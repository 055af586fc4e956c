/*
 * Checks how live values are laid over values from files, using fakes in place of both sources.
 * OneAttribute stands for a factory and hands out EvenValues evaluators, whose value, time step
 * and source tell which side answered. The fixture gives one such factory for the file and one for
 * the feed to the factory under test. The last test skips the factories and joins two evaluators
 * directly.
 */
#include "traffic/live_factory.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "traffic/timed_fakes.h"

namespace jvx {
namespace {

// Has a value for even elements only.
class EvenValues : public CTDWeightsEvalI {
 public:
  // The step and the source are passed on unchanged, so a test can recognise them in the combined
  // result.
  EvenValues(double value, uint32_t step, uint32_t source)
      : value_(value), step_(step), source_(source) {}
  TimedValue Evaluate(uint32_t element, TDQueryTime) override {
    if (element % 2) return {.no_value = true};
    return {.value = value_, .sources = source_};
  }
  uint32_t GetEdgeFlags(uint32_t element) override { return element % 2 ? 0 : source_; }
  void ResetCaches() override {}
  uint32_t GetTimeStep() override { return step_; }
  // Just the live fake claims to have data, so a combined evaluator that reports data shows that
  // one side is enough.
  bool HasData() override { return source_ == kLiveSource; }

 private:
  double value_;
  uint32_t step_;
  uint32_t source_;
};

class OneAttribute : public CTDEvaluatorFactoryI {
 public:
  OneAttribute(std::u16string name, double value, uint32_t step, uint32_t source)
      : name_(std::move(name)), value_(value), step_(step), source_(source) {}
  bool HasAttribute(std::u16string_view name, ElementKind kind) override {
    // The comparison is exact, so this fake does not know "speed" or "SPEED". Matching names
    // regardless of case is left to the factory under test.
    return name == name_ && kind == ElementKind::kEdge;
  }
  Counted<CTDWeightsEvalI> CreateEvaluator(uint32_t, std::u16string_view name, CWeightsManagerI&,
                                           const Counted<CTimeZoneConverterI>&,
                                           ElementKind kind) override {
    if (!HasAttribute(name, kind)) return nullptr;
    // Each call makes a new evaluator, so getting the same one twice means that the factory under
    // test kept it.
    return MakeCounted<EvenValues>(value_, step_, source_);
  }

 private:
  std::u16string name_;
  double value_;
  uint32_t step_;
  uint32_t source_;
};

class LiveFactory : public testing::Test {
 protected:
  Counted<CTDWeightsEvalI> Make(std::u16string_view name) {
    return factory_.CreateEvaluator(0, name, weights_, nullptr, ElementKind::kEdge);
  }

  Counted<CTDEvaluatorFactoryI> files_ = MakeCounted<OneAttribute>(u"Speed", 50, 0, kFileSource);
  Counted<CTDEvaluatorFactoryI> feed_ = MakeCounted<OneAttribute>(u"Speed", 70, 900, kLiveSource);
  // Declared after files_ and feed_, which its initializer reads. "Closed" is registered without a
  // live factory and is unknown to the file as well, so no evaluator can be made for it.
  CRtEvaluatorFactory factory_{
      files_, {{u"SPEED", ElementKind::kEdge, feed_}, {u"Closed", ElementKind::kEdge, nullptr}}};
  NoWeights weights_;
};

TEST_F(LiveFactory, LiveValuesWinAndTheFileFillsIn) {
  EXPECT_TRUE(factory_.HasAttribute(u"speed", ElementKind::kEdge));
  EXPECT_FALSE(factory_.HasAttribute(u"Speed", ElementKind::kTurn));
  const Counted<CTDWeightsEvalI> speed = Make(u"Speed");
  ASSERT_TRUE(speed);
  // Both sides have a value for element 4, and the live 70 beats the 50 of the file. Element 5 is
  // odd, so neither side has one. The flags are the union of both sides.
  EXPECT_EQ(speed->Evaluate(4, {}).value, 70);
  EXPECT_EQ(speed->Evaluate(4, {}).sources, kLiveSource);
  EXPECT_EQ(speed->Evaluate(5, {}).no_value, true);
  EXPECT_EQ(speed->GetEdgeFlags(4), kLiveSource | kFileSource);
  EXPECT_EQ(speed->GetTimeStep(), 900u);
  EXPECT_TRUE(speed->HasData());
  EXPECT_EQ(Make(u"speed"), speed);
  EXPECT_FALSE(Make(u"Closed"));
}

TEST(CombinedEvaluator, CombinesTimeSteps) {
  const auto Step = [](uint32_t file, uint32_t live) {
    return CRtEvaluatorEx(MakeCounted<EvenValues>(1, file, kFileSource),
                          MakeCounted<EvenValues>(2, live, kLiveSource))
        .GetTimeStep();
  };
  // The combined step is the greatest common divisor, so that changes on either side fall on it:
  // 900 and 600 give 300. A step of 0 leaves the other side's step as it is.
  EXPECT_EQ(Step(900, 600), 300u);
  EXPECT_EQ(Step(0, 900), 900u);
  EXPECT_EQ(CRtEvaluatorEx(nullptr, nullptr).GetTimeStep(), kNoTimeStep);
  EXPECT_TRUE(CRtEvaluatorEx(nullptr, nullptr).Evaluate(0, {}).no_value);
}

}  // namespace
}  // namespace jvx
