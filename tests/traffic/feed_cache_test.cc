// Live values of one speed attribute, over a scripted feed and a small network model.

#include "traffic/live/feed_cache.h"

#include <gmock/gmock.h>

#include <map>
#include <tuple>

#include "host/core/services.h"
#include "platform/com/calls.h"
#include "platform/com/object.h"
#include "platform/debug_output.h"

namespace jvx {
namespace {

// Times are counted in days, so a minute is 1/1440 and a quarter hour, 15 * kMinute, is 1/96.
constexpr double kMinute = 1.0 / 1440;
constexpr double kFeedTime = 45299.0;  // the window starts at midnight

struct Speed {
  double from;
  double to;
  float value;
};

// Speeds for each feed key, and how often it was asked.
class ScriptedReader final : public Implements<ComObject, ITrafficFeedReader> {
 public:
  // The lookup uses operator[], so asking for a key that no test filled adds an empty list and
  // ends in S_FALSE.
  std::map<int32_t, std::vector<Speed>> speeds;
  int32_t unit = 0;
  int requests = 0;

  HRESULT Open(LPCOLESTR, IPropertySet*) override { return S_OK; }
  HRESULT GetTimeWindow(double, double, double* start, double* end) override {
    *start = kFeedTime;
    *end = kFeedTime + 1;
    return S_OK;
  }
  // Slices are half open: a time equal to the end of one belongs to the next. Each call counts,
  // also one that finds nothing, and S_FALSE leaves the outputs untouched.
  HRESULT GetValue(int32_t key, double time, float* value, double* from, double* to) override {
    ++requests;
    for (const Speed& speed : speeds[key]) {
      if (speed.from <= time && time < speed.to) {
        *value = speed.value;
        *from = speed.from;
        *to = speed.to;
        return S_OK;
      }
    }
    return S_FALSE;
  }
  HRESULT GetSpeedUnit(int32_t* out) override { return HandOut(out, unit); }
};

// Four quarter hours from the feed time.
std::vector<Speed> QuarterHours(std::initializer_list<float> values) {
  // Each slice starts at the very sum that ends the one before it, so rounding leaves no gap or
  // overlap between them. QuarterHours({50, 40}) gives 50 for minutes 0 to 15 and 40 for minutes
  // 15 to 30.
  std::vector<Speed> speeds;
  double start = kFeedTime;
  for (const float value : values) {
    speeds.push_back({start, start + 15 * kMinute, value});
    start += 15 * kMinute;
  }
  return speeds;
}

// Edge keys map to feed keys by a table; hyperedges cover what the table says.
struct Model {
  std::map<std::pair<uint32_t, TrafficDirection>, int32_t> keys;
  std::map<uint32_t, std::vector<CoveredEdge>> covers;
  std::map<uint32_t, double> stored_speeds;
  std::map<int32_t, std::vector<int32_t>> extended;
};

// The helpers hold a reference to the model, not a copy. Tests can therefore fill the model after
// the cache has been built, and the model has to outlive the cache.
TrafficHelpers HelpersOver(const Model& model) {
  struct Keys final : CTrafficKeyAttributeEvaluatorI {
    const Model& model;
    explicit Keys(const Model& m) : model(m) {}
    int32_t GetKey(uint32_t edge_key, TrafficDirection direction) override {
      const auto found = model.keys.find({edge_key, direction});
      // An edge missing from the table has no feed key, which is how a test makes an edge that the
      // feed does not serve.
      return found == model.keys.end() ? kNoTrafficKey : found->second;
    }
  };
  struct Speeds final : CSpeedAttributeEvaluatorI {
    const Model& model;
    explicit Speeds(const Model& m) : model(m) {}
    TimedValue GetSpeed(uint32_t edge_key, TrafficDirection, double) override {
      // at() throws for an edge without an entry, so a test must list a stored speed for each edge
      // whose stored speed gets asked for.
      return {.value = model.stored_speeds.at(edge_key), .sources = kStaticSource};
    }
  };
  struct Hyperedges final : CHyperEdgeHelperI {
    const Model& model;
    explicit Hyperedges(const Model& m) : model(m) {}
    void GetCoveredEdges(uint32_t edge_key, TrafficDirection,
                         std::vector<CoveredEdge>& covered) override {
      covered = model.covers.at(edge_key);
    }
  };
  struct Extended final : CExtendedTrafficKeyTableI {
    const Model& model;
    explicit Extended(const Model& m) : model(m) {}
    const std::vector<int32_t>& GetKeys(int32_t key) override { return model.extended.at(key); }
  };
  return {std::make_unique<Keys>(model), std::make_unique<Speeds>(model),
          std::make_unique<Hyperedges>(model), std::make_unique<Extended>(model)};
}

// Member order matters: the holder takes the reader, and the cache takes the holder and helpers
// that refer to the model. The cache is declared last, so it is built after them and destroyed
// before them.
class FeedCache : public ::testing::Test {
 protected:
  // Moves the feed to its window, as the dataset's window query does.
  void AdvanceWindow() {
    double start = 0;
    double end = 0;
    // The refresh works on the holder alone. The cache then finds itself behind and is told to
    // catch up, and a window that did not change skips that second step.
    ASSERT_EQ(RefreshTrafficTimeWindow(holder_, 0, 0, &start, &end), S_OK);
    if (cache_.IsBehindFeed()) cache_.OnTrafficFeedTime();
  }

  ComPtr<ScriptedReader> reader_ = MakeCom<ScriptedReader>();
  TrafficFeedHolder holder_ = {.reader = reader_};
  Model model_;
  TrafficFeedCache cache_{holder_, HelpersOver(model_), 1 << 20};
};

TEST_F(FeedCache, HasNoValuesBeforeTheFirstWindowAndDoesNotAskTheFeed) {
  model_.keys[{10, 1}] = 7;
  reader_->speeds[7] = QuarterHours({50});
  ASSERT_TRUE(cache_.IsBehindFeed());
  // Catching up before any window was read must not make the cache believe it has data.
  // HasDynamicValue is already true here because it goes by the key, without a request to the
  // reader.
  cache_.OnTrafficFeedTime();
  EXPECT_FALSE(cache_.has_feed_data());
  EXPECT_TRUE(cache_.HasDynamicValue(10, 1));
  EXPECT_EQ(reader_->requests, 0);

  // The capture has to exist before the window moves, since the text is written during that move.
  // Day 45299 is 2024-01-08, counted from 1899-12-30.
  const DebugOutputCapture output;
  AdvanceWindow();
  EXPECT_TRUE(cache_.has_feed_data());
  EXPECT_THAT(output.texts(), ::testing::Contains(u"FeedTime    2024-01-08 00:00:00\n"));
  // The same window again changes nothing.
  const uint32_t generation = holder_.generation;
  AdvanceWindow();
  EXPECT_EQ(holder_.generation, generation);
}

TEST_F(FeedCache, AsksTheFeedOnceForEachEdgeAndSlice) {
  model_.keys[{10, 1}] = 7;
  reader_->speeds[7] = QuarterHours({50, 40, 30, 20});
  AdvanceWindow();

  // Minute 20 lies in the second slice, minutes 15 to 30, so the value is 40 and valid from minute
  // 15. Minute 25 shares that slice and must cost no request, while minute 50 lies in the fourth
  // slice and has to be fetched.
  const TrafficLookup first = cache_.GetEdgeValue(10, 1, kFeedTime + 20 * kMinute);
  EXPECT_EQ(first.status, TrafficLookupStatus::kValue);
  EXPECT_EQ(first.value, 40);
  EXPECT_EQ(first.valid_from, kFeedTime + 15 * kMinute);
  const int requests = reader_->requests;
  EXPECT_EQ(cache_.GetEdgeValue(10, 1, kFeedTime + 25 * kMinute).value, 40);
  EXPECT_EQ(reader_->requests, requests);
  EXPECT_EQ(cache_.GetEdgeValue(10, 1, kFeedTime + 50 * kMinute).value, 20);
  EXPECT_GT(reader_->requests, requests);
}

TEST_F(FeedCache, ScalesKilometresToMiles) {
  model_.keys[{10, 1}] = 7;
  reader_->speeds[7] = QuarterHours({100});
  reader_->unit = kKilometersPerHourSpeedUnit;
  AdvanceWindow();
  // The reader reports kilometres per hour and the cache gives miles, so 100 comes out as about
  // 62.1.
  EXPECT_DOUBLE_EQ(cache_.GetEdgeValue(10, 1, kFeedTime).value,
                   100 * ConvertUnits(1, HostUnit::kKilometers, HostUnit::kMiles));
}

TEST_F(FeedCache, GivesEdgesWithoutKeysOrSpeedsNoValue) {
  // Edge key 10 stays without a feed key and gives kNoData. Keys 12 and 14 are known to the feed,
  // but 0 and infinity are not usable speeds, so they give kNoValue instead.
  model_.keys[{12, 1}] = 8;
  model_.keys[{14, 1}] = 9;
  reader_->speeds[8] = QuarterHours({0});
  reader_->speeds[9] = QuarterHours({std::numeric_limits<float>::infinity()});
  AdvanceWindow();
  EXPECT_EQ(cache_.GetEdgeValue(10, 1, kFeedTime).status, TrafficLookupStatus::kNoData);
  EXPECT_FALSE(cache_.HasDynamicValue(10, 1));
  EXPECT_EQ(cache_.GetEdgeValue(12, 1, kFeedTime).status, TrafficLookupStatus::kNoValue);
  EXPECT_EQ(cache_.GetEdgeValue(14, 1, kFeedTime).status, TrafficLookupStatus::kNoValue);
}

TEST_F(FeedCache, TakesTheFirstMemberOfAnExtendedKeyWithData) {
  // Extended keys count downwards from kFirstExtendedKey, so subtracting 5 names entry 5 of the
  // extended table. Its first member, 3, has no speeds and is passed over; the tag tells that the
  // value came from 4.
  model_.keys[{10, 2}] = kFirstExtendedKey - 5;
  model_.extended[5] = {3, 4};
  reader_->speeds[4] = QuarterHours({25});
  AdvanceWindow();
  const TrafficLookup found = cache_.GetEdgeValue(10, 2, kFeedTime);
  EXPECT_EQ(found.value, 25);
  EXPECT_EQ(found.tag, 4);
  EXPECT_TRUE(cache_.HasDynamicValue(10, 2));
}

TEST_F(FeedCache, AveragesAHyperedgeOverTheTimeOnItsHalves) {
  // Edge 5 of level 1 (key 83) covers edges 4 and 6 of level 0 by halves.
  model_.covers[83] = {{8, 1, 0, 0.5}, {12, 1, 0.5, 1}};
  model_.keys[{8, 1}] = 1;
  model_.keys[{12, 1}] = 2;
  reader_->speeds[1] = QuarterHours({60});
  reader_->speeds[2] = QuarterHours({30});
  AdvanceWindow();
  // Half the length at 60 and half at 30 take 0.5/60 + 0.5/30 = 0.025, and 1/0.025 is 40. A plain
  // mean of the speeds would give 45. No single feed key stands behind the result, hence the tag
  // -1.
  const TrafficLookup found = cache_.GetEdgeValue(83, 1, kFeedTime);
  EXPECT_EQ(found.status, TrafficLookupStatus::kValue);
  EXPECT_DOUBLE_EQ(found.value, 40);
  EXPECT_EQ(found.tag, -1);

  // A covered edge without live data counts with its stored speed.
  model_.covers[163] = {{8, 1, 0, 0.5}, {16, 1, 0.5, 1}};
  model_.stored_speeds[16] = 20;
  EXPECT_DOUBLE_EQ(cache_.GetEdgeValue(163, 1, kFeedTime).value, 30);
}

TEST_F(FeedCache, GivesAHyperedgeNoValueWhereACoveredEdgeHasNone) {
  model_.covers[83] = {{8, 1, 0, 0.5}, {12, 1, 0.5, 1}};
  model_.keys[{8, 1}] = 1;
  model_.keys[{12, 1}] = 2;
  model_.stored_speeds[12] = 50;
  reader_->speeds[1] = QuarterHours({60, 60});
  reader_->speeds[2] = QuarterHours({30});
  AdvanceWindow();
  // At minute 20 key 1 still has a slice but key 2 has run out. The stored 50 must not step in,
  // because edge 12 does have a feed key. The missing value holds from minute 15, where the first
  // slices end.
  const TrafficLookup found = cache_.GetEdgeValue(83, 1, kFeedTime + 20 * kMinute);
  EXPECT_EQ(found.status, TrafficLookupStatus::kNoValue);
  EXPECT_EQ(found.valid_from, kFeedTime + 15 * kMinute);
}

TEST_F(FeedCache, GivesAHyperedgeNoValueWhereACoveredEdgeHasNoSpeed) {
  // Edge 5 of level 1 is live on one half and has a stored speed of 0 on the other.
  model_.covers[83] = {{8, 1, 0, 0.5}, {16, 1, 0.5, 1}};
  model_.keys[{8, 1}] = 1;
  // A speed of 0 would make the time on that half infinite, so the whole hyperedge has no value.
  model_.stored_speeds[16] = 0;
  reader_->speeds[1] = QuarterHours({60});
  // Edge 5 of level 2 covers nothing.
  model_.covers[167] = {};
  AdvanceWindow();
  EXPECT_EQ(cache_.GetEdgeValue(83, 1, kFeedTime).status, TrafficLookupStatus::kNoValue);
  // With no covered edges there is nothing to average, and the answer is kNoData rather than
  // kNoValue.
  EXPECT_EQ(cache_.GetEdgeValue(167, 1, kFeedTime).status, TrafficLookupStatus::kNoData);
}

TEST_F(FeedCache, StopsFollowingAFeedWhoseValidityNeverEnds) {
  model_.keys[{10, 1}] = 7;
  // One slice covers all time, so no later slice exists to step to. The bound on requests catches
  // a cache that keeps asking past an end that never comes.
  reader_->speeds[7] = {{-kUnboundedTime, kUnboundedTime, 45}};
  AdvanceWindow();
  EXPECT_EQ(cache_.GetEdgeValue(10, 1, kFeedTime).value, 45);
  EXPECT_LT(reader_->requests, 10);
}

}  // namespace
}  // namespace jvx
