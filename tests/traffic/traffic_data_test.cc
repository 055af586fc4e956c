// The traffic settings object that a network dataset hands the host.

#include "traffic/traffic_data.h"

#include <gmock/gmock.h>

#include <vector>

#include "com/host_objects.h"
#include "com/module_state.h"
#include "host/core/persistence.h"
#include "host/objects/classes.h"
#include "host/objects/traffic_feeds.h"

namespace jvx {
namespace {

using ::testing::SizeIs;

class TrafficData : public ::testing::Test {
 protected:
  // Runs after the locals of the test body are gone, so a reference leaked by any test here shows
  // up as a live object.
  void TearDown() override { EXPECT_EQ(LiveObjectCount(), 0); }
};

TEST_F(TrafficData, SavesFourteenBytesForNewDocumentsAndNothingForOldOnes) {
  const auto data = MakeCom<JVXTrafficData>(900.0, JVXTrafficData::kDatasetTimeStepKind, nullptr);
  // For document version 3, Save still answers S_OK but writes nothing, so success alone does not
  // mean that there is something to load.
  for (const auto& [document, size] : {std::pair{3, 0u}, std::pair{4, 14u}, std::pair{5, 14u}}) {
    const auto stream = MakeCom<DocumentStream>(document);
    ASSERT_EQ(data->Save(stream.get(), true), S_OK);
    EXPECT_THAT(stream->bytes(), SizeIs(size));
  }
  const auto stream = MakeCom<DocumentStream>();
  ASSERT_EQ(data->Save(stream.get(), true), S_OK);
  // Save leaves the stream positioned behind its bytes, and Load has to start at the first of
  // them.
  stream->Rewind();
  const auto loaded = MakeCom<JVXTrafficData>();
  ASSERT_EQ(loaded->Load(stream.get()), S_OK);
  EXPECT_EQ(Ask(loaded, &ITrafficData::GetTimeStep), 900.0);
  EXPECT_EQ(Ask(loaded, &ITrafficData::GetTimeStepKind), 2);
  // By the COM convention for IsDirty, S_OK means changed and S_FALSE unchanged, so a freshly
  // loaded object reports itself as changed.
  EXPECT_EQ(loaded->IsDirty(), S_OK);

  std::vector<uint8_t> newer(stream->bytes().begin(), stream->bytes().end());
  // The other bytes are those that have just loaded, so the refusal hangs on the first byte alone.
  newer[0] = 1;
  EXPECT_EQ(MakeCom<JVXTrafficData>()->Load(MakeCom<DocumentStream>(5, newer).get()), E_FAIL);
  EXPECT_FALSE(
      Ask(data.As<IDocumentVersionSupport>(), &IDocumentVersionSupport::IsSupportedAtVersion, 3));
}

TEST_F(TrafficData, ACopyIsEqualButNotIdenticalAndHasNoFeed) {
  const auto feed = MakeCom<host::FolderTrafficFeed>().As<ITrafficFeed>();
  const auto data = MakeCom<JVXTrafficData>(60.0, 2, feed.get());
  EXPECT_TRUE(IsSameObject(Ask(data, &IDynamicTrafficData::GetTrafficFeed).get(), feed.get()));
  const auto copy = Ask(data.As<IClone>(), &IClone::Clone);
  // IsEqual passes although only the original has a feed, so the feed does not count towards
  // equality. IsIdentical asks for the same object.
  EXPECT_TRUE(Ask(data.As<IClone>(), &IClone::IsEqual, copy.get()));
  EXPECT_FALSE(Ask(data.As<IClone>(), &IClone::IsIdentical, copy.get()));
  EXPECT_FALSE(Ask(copy.As<IDynamicTrafficData>(), &IDynamicTrafficData::GetTrafficFeed));

  const auto other = MakeCom<JVXTrafficData>();
  // The default object differs at first, which shows that the equality after Assign comes from the
  // values it took over.
  EXPECT_FALSE(Ask(data.As<IClone>(), &IClone::IsEqual, other.As<IClone>().get()));
  ASSERT_EQ(other->Assign(data.As<IClone>().get()), S_OK);
  EXPECT_TRUE(Ask(data.As<IClone>(), &IClone::IsEqual, other.As<IClone>().get()));
}

TEST_F(TrafficData, AssignsOnlyFromTrafficData) {
  // The property set below is created by its class, so the host classes have to be registered
  // first.
  host::RegisterHostClasses();
  const auto properties = CreateHostInstance<IClone>(kPropertySetClass);
  // The source does implement IClone, so it is refused for its type and not for lacking the
  // interface.
  EXPECT_EQ(MakeCom<JVXTrafficData>()->Assign(properties.get()), E_INVALIDARG);
}

}  // namespace
}  // namespace jvx
