// Live traffic of a network: its ".rtt" file, and speeds from a feed folder on the levels.

#include "netdataset/realtime_traffic.h"

#include <gmock/gmock.h>

#include <optional>
#include <string>

#include "base/error_matchers.h"
#include "base/exception.h"
#include "base/text/conversion.h"
#include "com/host_objects.h"
#include "com/module_state.h"
#include "com/result_of.h"
#include "host/objects/classes.h"
#include "kit/network/drawing.h"
#include "kit/network/files/time_tables.h"
#include "network/level/level.h"
#include "network/open_network.h"
#include "platform/com/calls.h"
#include "plugin/failing_allocations.h"
#include "traffic/live/network_helpers.h"

namespace jvx {
namespace {

constexpr double kWindowStart = 45299.0;  // 2024-01-08

class RealtimeTraffic : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { host::RegisterHostClasses(); }

  // The feed of "town.rs" in the folder.
  ComPtr<ITrafficFeed> ReadConfig(const std::string& text) {
    // The reader gets the path of the network and finds the ".rtt" file of the same name beside
    // it. No town.rs is written here, so the network itself need not exist.
    folder_.Write("town.rtt", text);
    return ReadRealtimeTrafficConfig(kit::WindowsPath(folder_ / "town.rs"));
  }

  kit::TempFolder folder_;
};

TEST_F(RealtimeTraffic, NamesAFolderFeedUnderEitherRoot) {
  for (const char* root : {"RealtimeTraffic", "RealtimeTrafficDirectory"}) {
    // Blanks around the folder are trimmed and a closing backslash is added to it.
    const auto feed = ReadConfig(kit::FolderFeed("  Z:\\feeds\\today ", root));
    ASSERT_TRUE(feed) << root;
    EXPECT_EQ(Ask(feed.As<ITrafficFeedDirectory>(), &ITrafficFeedDirectory::GetFolder),
              u"Z:\\feeds\\today\\");
  }
  // Root names are matched by case. Another root, or no file at all, gives a null feed rather than
  // an exception.
  EXPECT_FALSE(ReadConfig(kit::FolderFeed("Z:\\feeds\\", "realtimeTraffic")));
  EXPECT_FALSE(ReadConfig("<Traffic Url=\"Z:\\feeds\"/>"));
  EXPECT_FALSE(ReadRealtimeTrafficConfig(kit::WindowsPath(folder_ / "village.rs")));
}

// A configuration that is there names a feed, or fails: the network is not left without it.
TEST_F(RealtimeTraffic, RefusesAConfigurationWithoutItsAttributesOrThatIsNoXml) {
  // Attributes are matched by case too, so "url" does not stand in for "Url". Under a known root
  // that is a failed check, whereas an unknown root merely means no feed.
  EXPECT_THAT([&] { ReadConfig("<RealtimeTraffic url=\"Z:\\feeds\"/>"); },
              FailsWith(ErrorCode::kCheckFailed));
  for (const char* text :
       {"<RealtimeTraffic Url=\"Z:\\feeds\"", "junk", "", "<?xml version=\"1.0\"?>"}) {
    try {
      ReadConfig(text);
      ADD_FAILURE() << text << ": no exception";
    } catch (const CIMExceptionEx& error) {
      // The exact code is left open, except that a file that is no XML must not pass for a lack of
      // memory.
      EXPECT_NE(error.code(), ErrorCode::kOutOfMemory) << text;
      EXPECT_THAT(ToUtf8(error.first_text()), testing::EndsWith("town.rtt")) << text;
    }
  }
}

TEST_F(RealtimeTraffic, ReadsAServiceFeedsConnectionBesideTheConfiguration) {
  folder_.Write("server.ags", "SERVER=traffic.example\nPORT=8080\n");
  const auto feed = ReadConfig(kit::ServiceFeed("server.ags\\", "Traffic", "FeedFolder"));
  ASSERT_TRUE(feed);
  const auto service = feed.As<ITrafficFeedGPService>();
  EXPECT_EQ(Ask(service, &ITrafficFeedGPService::GetServiceName), u"Traffic");
  EXPECT_EQ(Ask(service, &ITrafficFeedGPService::GetTaskName), u"FeedFolder");
  const auto properties = Ask(service, &ITrafficFeedGPService::GetConnectionProperties);
  ASSERT_TRUE(properties);
  // The file spells the name PORT and the lookup port, so case does not matter here; the value
  // comes back as text, not as a number.
  EXPECT_EQ(Ask(properties, &IPropertySet::GetProperty, u"port").text(), u"8080");

  // A file that cannot be read leaves the feed without connection properties.
  const auto lost = ReadConfig(kit::ServiceFeed("missing.ags", "Traffic", "FeedFolder"));
  ASSERT_TRUE(lost);
  EXPECT_FALSE(
      Ask(lost.As<ITrafficFeedGPService>(), &ITrafficFeedGPService::GetConnectionProperties));
}

// Street AB, whose directed edges 0 and 1 are feed keys 0 and 1.
class LiveSpeeds : public RealtimeTraffic {
 protected:
  LiveSpeeds() {
    // The window row holds start and end, a speed row a feed key, start, end and speed. The window
    // lasts the whole day but the speeds stop at 45299.5, which leaves its second half for the
    // case without live speeds.
    feed_.Write("window.csv", "45299,45300\n");
    feed_.Write("speeds.csv", "0,45299,45299.5,42\n1,45299,45299.5,21\n");
  }

  // Writes the network and reads its traffic from the written description; the result is empty
  // when there is no configuration. It fills network_, so it comes before OpenWith, and a second
  // call replaces the network. The return type is qualified because the plain name means the
  // fixture inside this class.
  std::optional<jvx::RealtimeTraffic> SetUpWith(const kit::NetworkLayout& layout) {
    network_.emplace(kit::DrawNetwork("A---B"), layout);
    return SetUpRealtimeTraffic(network_->paths.description);
  }

  kit::NetworkLayout WithFeed() const {
    const std::u16string folder = kit::WindowsPath(feed_.path());
    return {.feed = kit::FolderFeed(std::string(folder.begin(), folder.end()))};
  }

  // The network, its level evaluators served by `speeds`.
  Counted<CStreetsNetDataSourceI> OpenWith(const Counted<CDynamicTrafficEvaluatorFactory>& speeds) {
    // Needs network_ to be filled. The callback sets the factory's source before the network
    // receives it, and hands out a counted pointer to the same object, so the test and the network
    // share one factory.
    return network_->Open(
        {.extensions = {.create_evaluator_factory = [&](const auto&, auto& engine, uint32_t kb) {
           speeds->SetSource(engine, kb);
           return Counted<CTDEvaluatorFactoryI>(speeds);
         }}});
  }

  // As the dataset's window query does.
  static void MoveToWindow(TrafficFeedHolder& holder) {
    // A failed ASSERT_EQ returns from this helper, not from the test, and needs a void function.
    double start = 0;
    double end = 0;
    ASSERT_EQ(RefreshTrafficTimeWindow(holder, 0, 0, &start, &end), S_OK);
    EXPECT_EQ(start, kWindowStart);
  }

  kit::TempFolder feed_;
  std::optional<WrittenNetwork> network_;
};

TEST_F(LiveSpeeds, ComeFromTheFeedOnceTheDatasetAsksForItsWindow) {
  auto traffic = SetUpWith(WithFeed());
  ASSERT_TRUE(traffic);
  ASSERT_EQ(traffic->attributes.size(), 3u);
  EXPECT_EQ(traffic->attributes[1].name, u"BaselineTrafficSpeed");
  const auto network = network_->Open(
      {.extensions = {.create_evaluator_factory = [&](const auto&, auto& engine, uint32_t kb) {
         traffic->SetSource(engine, kb);
         return Counted<CTDEvaluatorFactoryI>(
             MakeCounted<CRtEvaluatorFactory>(nullptr, traffic->attributes));
       }}});
  const auto level = network->GetLevel(0);
  const uint32_t weight = level->FindWeight(u"BaselineTrafficSpeed").value();
  const double noon = kWindowStart + 0.25;

  // The time lies inside a speed row, yet no live speed is given until the window has been asked
  // for. The mask looks at the live bit alone, whatever other sources the value has.
  EXPECT_EQ(level->EvaluateWeightAt(0, ElementKind::kEdge, weight, noon).sources & kLiveSource, 0u);
  MoveToWindow(traffic->refresher->holder());

  const TimedValue along = level->EvaluateWeightAt(0, ElementKind::kEdge, weight, noon);
  EXPECT_EQ(along.value, 42);
  EXPECT_EQ(along.sources, kLiveSource);
  // The value holds until its row ends at 45299.5, and not until the window does at 45300.
  EXPECT_EQ(along.valid_to, kWindowStart + 0.5);
  EXPECT_EQ(level->EvaluateWeightAt(1, ElementKind::kEdge, weight, noon).value, 21);
  // 45299.75 is past the end of the row but inside the window, so lying in the window is not
  // enough.
  EXPECT_EQ(
      level->EvaluateWeightAt(1, ElementKind::kEdge, weight, noon + 0.5).sources & kLiveSource, 0u);
}

// Memory that runs out while the live speeds are set up fails the call that needed them, and the
// next call sets them up: the network does not go on without them.
TEST_F(LiveSpeeds, FailTheCallWhereMemoryRunsOutWhileTheyAreSetUpAndAreSetUpByTheNext) {
  auto traffic = SetUpWith(WithFeed());
  ASSERT_TRUE(traffic);
  const auto network = OpenWith(traffic->factories[1]);
  MoveToWindow(traffic->refresher->holder());
  // Fails the first allocation, then the second, and so on, until a round ends without reaching
  // the n-th. The network is opened once, outside the loop, so a round meets whatever the failed
  // ones before it left behind.
  for (int64_t n = 1;; ++n) {
    SCOPED_TRACE("allocation " + std::to_string(n));
    bool has_data = false;
    std::optional<ErrorCode> failure;
    bool failed = false;
    {
      // The inner block ends the failing before the expectations run, since those may allocate as
      // well; has_failed is read while the object still lives.
      const FailingAllocations allocations(n);
      try {
        has_data = network->HasTimeDependentData();
      } catch (const std::exception& exception) {
        failure = ErrorOf(exception).code();
      }
      failed = allocations.has_failed();
    }
    // A plain false would mean that the network went on without its live speeds.
    EXPECT_TRUE(has_data || failure == ErrorCode::kOutOfMemory);
    if (!failed || HasFailure()) break;
  }
  const auto level = network->GetLevel(0);
  const uint32_t weight = level->FindWeight(u"BaselineTrafficSpeed").value();
  const TimedValue along = level->EvaluateWeightAt(0, ElementKind::kEdge, weight, kWindowStart);
  EXPECT_EQ(along.value, 42);
  EXPECT_EQ(along.sources, kLiveSource);
}

// Memory that runs out while an evaluation takes up the feed's new time fails that evaluation
// alone: the next one takes the time up again, rather than count it as taken up without the feed.
TEST_F(LiveSpeeds, FailTheEvaluationWhereMemoryRunsOutAsTheyTakeUpTheFeedsTimeAndNotTheNext) {
  const double noon = kWindowStart + 0.25;
  // Each round builds everything anew, because the first evaluation after the window moves is the
  // one that takes up the feed's time. A network kept from an earlier round would have done so
  // already.
  for (int64_t n = 1;; ++n) {
    SCOPED_TRACE("allocation " + std::to_string(n));
    auto traffic = SetUpWith(WithFeed());
    ASSERT_TRUE(traffic);
    const auto network = OpenWith(traffic->factories[1]);
    MoveToWindow(traffic->refresher->holder());
    const auto level = network->GetLevel(0);
    const uint32_t weight = level->FindWeight(u"BaselineTrafficSpeed").value();
    std::optional<TimedValue> first;
    bool failed = false;
    {
      const FailingAllocations allocations(n);
      try {
        first = level->EvaluateWeightAt(0, ElementKind::kEdge, weight, noon);
      } catch (const std::exception& exception) {
        EXPECT_EQ(ErrorOf(exception).code(), ErrorCode::kOutOfMemory);
      }
      failed = allocations.has_failed();
    }
    // What an evaluation gives, it gives whole.
    if (first) {
      EXPECT_EQ(first->value, 42);
    }
    // The failing is over, and the same evaluation must give the live 42 whether or not the first
    // one failed.
    const TimedValue next = level->EvaluateWeightAt(0, ElementKind::kEdge, weight, noon);
    EXPECT_EQ(next.value, 42);
    EXPECT_EQ(next.sources, kLiveSource);
    if (!failed || HasFailure()) break;
  }
}

TEST_F(LiveSpeeds, OfAnUpperEdgeComeFromTheEdgesThatItCovers) {
  // AB and BC carry feed keys 0 to 3; the upper level's one edge covers both.
  feed_.Write("speeds.csv", "0,45299,45300,60\n2,45299,45300,30\n");
  kit::NetworkLayout layout = WithFeed();
  network_.emplace(kit::DrawNetwork("A---B---C", {.upper_levels = {{"ABC"}}}), layout);
  auto traffic = SetUpRealtimeTraffic(network_->paths.description);
  ASSERT_TRUE(traffic);
  const auto speeds = traffic->factories[1];
  const auto network = OpenWith(speeds);
  MoveToWindow(traffic->refresher->holder());

  const auto upper = network->GetLevel(1);
  const uint32_t weight = upper->FindWeight(u"BaselineTrafficSpeed").value();
  // One direction of the upper edge covers A to B and B to C, which have live speeds; the other
  // covers the way back, which has none.
  const uint32_t forward = upper->MapEdgePart(0, Stretch{}).front().edge % 2 == 0 ? 0 : 1;
  const TimedValue along =
      upper->EvaluateWeightAt(forward, ElementKind::kEdge, weight, kWindowStart);
  EXPECT_EQ(along.sources, kLiveSource);
  // The halves are averaged by travel time: 2 / (1/60 + 1/30) = 40, where a plain mean would give
  // 45.
  EXPECT_DOUBLE_EQ(along.value, 40);  // half at 60 and half at 30
  const TimedValue back =
      upper->EvaluateWeightAt(forward ^ 1, ElementKind::kEdge, weight, kWindowStart);
  EXPECT_EQ(back.sources & kLiveSource, 0u);
}

TEST_F(LiveSpeeds, AreNotRealTimeOnANetworkWithoutFeedKeys) {
  network_.emplace(kit::DrawNetwork("A---B"), kit::NetworkLayout{});
  const auto feed = CreateHostInstance<ITrafficFeedDirectory>(kFolderTrafficFeedClass);
  ASSERT_EQ(feed->PutFolder(kit::WindowsPath(feed_.path()).c_str()), S_OK);
  // Refresher and factory are built by hand, since this layout names no feed to set them up from.
  // The window still moves, so the lack of live speeds comes from the missing keys and not from a
  // feed that was not asked.
  const auto refresher = CreateDynamicTrafficReaderRefresher(feed.As<ITrafficFeed>().get());
  const auto speeds = CreateDynamicTrafficEvaluatorFactory(refresher, u"Speed", u"");
  const auto network = OpenWith(speeds);
  MoveToWindow(refresher->holder());
  const auto level = network->GetLevel(0);
  const uint32_t weight = level->FindWeight(u"Speed").value();
  EXPECT_EQ(
      level->EvaluateWeightAt(0, ElementKind::kEdge, weight, kWindowStart).sources & kLiveSource,
      0u);
  EXPECT_FALSE(network->HasTimeDependentData());
}

TEST_F(LiveSpeeds, ListTheMembersOfAnExtendedKey) {
  kit::NetworkLayout layout = WithFeed();
  layout.extended_keys = {{4, 5}, {6, -1, 7}};
  network_.emplace(kit::DrawNetwork("A---B"), layout);
  const std::optional<std::u16string> table = FindTrafficKeyTable(network_->paths.description);
  ASSERT_TRUE(table);
  CJVXNetExtendedTrafficKeyTable keys(*table);
  EXPECT_THAT(keys.GetKeys(0), ::testing::ElementsAre(4, 5));
  // The -1 is left out of the list: {6, -1, 7} reads back as 6 and 7.
  EXPECT_THAT(keys.GetKeys(1), ::testing::ElementsAre(6, 7));
  EXPECT_EQ(RESULT_OF(keys.GetKeys(-3)), E_INVALIDARG);
  EXPECT_TRUE(CJVXNetExtendedTrafficKeyTable(u"").GetKeys(0).empty());
}

TEST_F(LiveSpeeds, AreAbsentWithoutAConfiguration) { EXPECT_FALSE(SetUpWith({})); }

}  // namespace
}  // namespace jvx
