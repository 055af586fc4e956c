// The network dataset through the host's interfaces, over the sample networks of the other writer.

#include "host/api/network_dataset.h"

#include <gmock/gmock.h>

#include <filesystem>
#include <string>
#include <vector>

#include "com/module_state.h"
#include "com/result_of.h"
#include "host/api/errors.h"
#include "host/objects/classes.h"
#include "host/objects/data_source.h"
#include "host/objects/workspace.h"
#include "kit/samples.h"
#include "netdataset/network_dataset.h"
#include "plugin/dataset/dataset_helper.h"
#include "plugin/workspace/factory.h"

namespace jvx {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

class SampleNetworkTest : public ::testing::Test {
 protected:
  SampleNetworkTest() {
    host::RegisterHostClasses();
    factory_ = MakeCom<JVXWorkspaceFactory>(DatasetMakers{
        .table = OpenTableDataset, .network = [](const NetworkDatasetRequest& request) {
          return OpenNetworkDataset(request, StandardNetworkServices());
        }});
  }
  ~SampleNetworkTest() override {
    workspace_ = nullptr;
    factory_ = nullptr;
    EXPECT_EQ(LiveObjectCount(), 0);
  }

  ComPtr<INetworkDataset> Open(const char* sample) {
    const auto folder = kit::SamplesFolder() / "networks" / sample;
    workspace_ = host::OpenWorkspace(factory_.As<IWorkspaceFactory>(), folder.string());
    return workspace_->OpenNetwork(u"town").As<INetworkDataset>();
  }

  ComPtr<JVXWorkspaceFactory> factory_;
  ComPtr<host::Workspace> workspace_;
};

std::vector<std::u16string> SourceNames(INetworkDataset& network) {
  std::vector<std::u16string> names;
  for (uint32_t i = 0; i < Ask(&network, &INetworkDataset::GetSourceCount); ++i) {
    const auto source = Ask(&network, &INetworkDataset::GetSource, static_cast<int32_t>(i));
    names.push_back(Ask(source, &INetworkSource::GetName));
  }
  return names;
}

std::vector<std::u16string> AttributeNames(INetworkDataset& network) {
  std::vector<std::u16string> names;
  for (uint32_t i = 0; i < Ask(&network, &INetworkDataset::GetAttributeCount); ++i) {
    const auto attribute = Ask(&network, &INetworkDataset::GetAttribute, static_cast<int32_t>(i));
    names.push_back(Ask(attribute, &INetworkAttribute::GetName));
  }
  return names;
}

TEST_F(SampleNetworkTest, ThreeLevelsHaveASourceAndAHierarchyValueEach) {
  const auto network = Open("levels-three");
  EXPECT_THAT(SourceNames(*network),
              ElementsAre(u"JVX Edge Source", u"JVX Edge Source 2", u"JVX Edge Source 3",
                          u"JVX Junction Source", u"JVX Turn Source"));
  const auto junctions = Ask(network, &INetworkDataset::GetSourceByName, u"jvx junction source");
  EXPECT_EQ(Ask(junctions, &INetworkSource::GetID), 512);
  EXPECT_EQ(Ask(Ask(network, &INetworkDataset::GetSourceByID, 1024u), &INetworkSource::GetName),
            u"JVX Turn Source");
  EXPECT_EQ(Ask(network.As<IDataset>(), &IDataset::GetDatasetType), DatasetType::kNetworkDataset);
  EXPECT_EQ(Ask(network, &INetworkDataset::GetNetworkType), 3);

  const auto hierarchy = Ask(network, &INetworkDataset::GetAttributeByName, u"hierarchy");
  const int32_t id = Ask(hierarchy, &INetworkAttribute::GetID);
  const auto helper = network.As<IJVXNetworkHelper>();
  for (uint32_t level = 0; level < 3; ++level) {
    Variant value;
    ValidityInterval validity;
    ASSERT_EQ(helper->GetEdgeDescriptorValue(level, 0, id, {}, {}, &value, &validity), S_OK);
    EXPECT_EQ(value.vt, VT_I4);
    EXPECT_EQ(value.lVal, static_cast<int32_t>(3 - level));
  }
}

TEST_F(SampleNetworkTest, OneLevelHasNoHierarchy) {
  const auto network = Open("smallest");
  EXPECT_THAT(SourceNames(*network),
              ElementsAre(u"JVX Edge Source", u"JVX Junction Source", u"JVX Turn Source"));
  EXPECT_THAT(AttributeNames(*network), ::testing::Not(::testing::Contains(u"Hierarchy")));
  EXPECT_EQ(RESULT_OF(Ask(network, &INetworkDataset::GetAttributeByName, u"Hierarchy")),
            kErrorAttributeNameNotFound);
}

TEST_F(SampleNetworkTest, EverySampleOpensWithLengthAndItsSources) {
  for (const auto& entry : std::filesystem::directory_iterator(kit::SamplesFolder() / "networks")) {
    SCOPED_TRACE(entry.path().filename().string());
    ComPtr<INetworkDataset> network;
    ASSERT_NO_THROW(network = Open(entry.path().filename().string().c_str()));
    EXPECT_THAT(AttributeNames(*network), ::testing::Contains(u"Length"));
    EXPECT_GE(Ask(network, &INetworkDataset::GetSourceCount), 3u);
    workspace_ = nullptr;
  }
}

}  // namespace
}  // namespace jvx
