// The network dataset through the host's interfaces, over the sample networks of the other writer.

#include "host/api/network_dataset.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <limits>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "base/ole_date.h"
#include "base/text/conversion.h"
#include "com/host_objects.h"
#include "com/module_state.h"
#include "com/result_of.h"
#include "host/api/errors.h"
#include "host/api/names.h"
#include "host/api/network_description.h"
#include "host/api/network_elements.h"
#include "host/api/plugin_workspace.h"
#include "host/api/time_query.h"
#include "host/api/traffic.h"
#include "host/core/file_system_path.h"
#include "host/core/services.h"
#include "host/objects/classes.h"
#include "host/objects/data_source.h"
#include "host/objects/workspace.h"
#include "kit/network/drawing.h"
#include "kit/network/files/time_tables.h"
#include "kit/samples.h"
#include "kit/table/table.h"
#include "kit/temp_folder.h"
#include "netdataset/attribute_parameter.h"
#include "netdataset/network_dataset.h"
#include "netdataset/parameter_array.h"
#include "netdataset/seen_network.h"
#include "netdataset/traffic_edges.h"
#include "network/open_network.h"
#include "network/services/edge_source.h"
#include "network/services/junction_source.h"
#include "network/turn/source.h"
#include "platform/com/bstr.h"
#include "platform/com/error_info.h"
#include "platform/com/safe_array.h"
#include "platform/file_interceptor.h"
#include "platform/last_error.h"
#include "platform/registry.h"
#include "plugin/dataset/dataset_helper.h"
#include "plugin/native_types.h"
#include "plugin/workspace/factory.h"

namespace jvx {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

// Tests open a sample in place when they just read it, and a copy in the temporary folder when
// they rename, delete or edit it. Either way one workspace is held at a time, in the fixture, so
// that its place on disk stays open for as long as the test needs it.
class SampleNetworkTest : public ::testing::Test {
 protected:
  SampleNetworkTest() {
    host::RegisterHostClasses();
    // The factory is given its two dataset makers here. The one for networks passes the standard
    // services along, and tests that need another behaviour replace a host class or intercept
    // files instead of changing this.
    factory_ = MakeCom<JVXWorkspaceFactory>(DatasetMakers{
        .table = OpenTableDataset, .network = [](const NetworkDatasetRequest& request) {
          return OpenNetworkDataset(request, StandardNetworkServices());
        }});
  }
  // Locals of a test are gone before this runs, so after the workspace and the factory are
  // released no object should be left. A leaked reference anywhere in a test therefore shows as a
  // failure here, in that same test.
  ~SampleNetworkTest() override {
    workspace_ = nullptr;
    factory_ = nullptr;
    EXPECT_EQ(LiveObjectCount(), 0);
  }

  ComPtr<INetworkDataset> Open(const char* sample) {
    return OpenIn(kit::SamplesFolder() / "networks" / sample);
  }
  ComPtr<INetworkDataset> OpenIn(const std::filesystem::path& folder,
                                 std::u16string_view name = u"town") {
    // Assigning the member releases the workspace of an earlier call. A test that opens two
    // networks keeps the first one alive through its own pointer alone.
    workspace_ = host::OpenWorkspace(factory_.As<IWorkspaceFactory>(), folder.string());
    return workspace_->OpenNetwork(name).As<INetworkDataset>();
  }
  // A copy of a sample that a test may change, with one text of its description replaced.
  ComPtr<INetworkDataset> OpenCopy(const char* sample, std::string_view text = {},
                                   std::string_view replacement = {}) {
    // An empty text means no edit at all. Passed on as an edit it would be found at position 0,
    // and the replacement would be put before the description.
    if (text.empty()) return OpenCopy(sample, Edits{});
    return OpenCopy(sample, Edits{{text, replacement}});
  }
  // The same with several texts replaced, each at its first occurrence.
  using Edits = std::vector<std::pair<std::string_view, std::string_view>>;
  ComPtr<INetworkDataset> OpenCopy(const char* sample, const Edits& edits) {
    // Existing files are overwritten, so a test may call this several times and gets back the
    // files that it changed or deleted. Files that the sample does not have are left in the
    // folder, which lets a test put a table there first.
    std::filesystem::copy(kit::SamplesFolder() / "networks" / sample, folder_.path(),
                          std::filesystem::copy_options::recursive |
                              std::filesystem::copy_options::overwrite_existing);
    if (!edits.empty()) {
      std::string description = kit::ReadFile(folder_ / "town.rs");
      for (const auto& [text, replacement] : edits) {
        // The edits run one after the other on the same text, so a later one also sees what an
        // earlier one put in. A text that is not found is reported but does not stop the test; the
        // other edits are still made.
        const size_t at = description.find(text);
        EXPECT_NE(at, std::string::npos) << text;
        if (at != std::string::npos) description.replace(at, text.size(), replacement);
      }
      kit::WriteFile(folder_ / "town.rs", description);
    }
    return OpenIn(folder_.path());
  }
  bool Exists(const char* name) const { return std::filesystem::exists(folder_ / name); }

  // Declared before the workspace and the factory, the folder is removed after they are destroyed.
  kit::TempFolder folder_;

  // These classes are the library's own, made through their class ids; serving them for the
  // lifetime of the fixture lets the dataset create them as it would in the host.
  ClassRegistration parameters_ = ServeLibraryClass<JVXNetworkAttributeParameter>();
  ClassRegistration arrays_ = ServeLibraryClass<JVXNetworkAttributeParameterArray>();
  ClassRegistration native_types_ = ServeLibraryClass<JVXNetworkNativeType>();

  ComPtr<JVXWorkspaceFactory> factory_;
  ComPtr<host::Workspace> workspace_;
};

// Records how the dataset binds it.
class RecordingJunction final : public Implements<ComObject, IJVXNetworkJunction> {
 public:
  // An id of 0 stands for an element that is not bound yet, which matches the initial value of the
  // member.
  HRESULT IsEIDSet(VARIANT_BOOL* out) override { return HandOut(out, eid != 0); }
  HRESULT GetEngineIds(uint32_t*, uint32_t*) override { return E_NOTIMPL; }
  HRESULT GetTimeZoneID(uint32_t*) override { return E_NOTIMPL; }
  HRESULT SetForwardStarContext(const Counted<CForwardStarAdjustmentsContainer>&) override {
    return E_NOTIMPL;
  }
  // Keeps the junction and the id that the dataset passes and ignores the container of
  // adjustments. The calls that this recorder has no use for answer E_NOTIMPL, so a dataset that
  // bound junctions by another route would fail the test visibly.
  HRESULT SetElement(const MacroJunction& bound, uint32_t bound_eid,
                     const Counted<CForwardStarAdjustmentsContainer>&) override {
    junction = bound;
    eid = bound_eid;
    return S_OK;
  }
  HRESULT SetElementFromRecord(const MacroJunction&,
                               const Counted<CForwardStarAdjustmentsContainer>&) override {
    return E_NOTIMPL;
  }
  HRESULT GetElementRecord(MacroJunction*) override { return E_NOTIMPL; }

  // The class does not implement INetworkElement; the pointer is its plain IUnknown under another
  // type. That works as long as the receiver does no more with it than ask for interfaces, since
  // the two begin with the same three methods.
  INetworkElement* element() { return reinterpret_cast<INetworkElement*>(inner_unknown()); }

  MacroJunction junction;
  uint32_t eid = 0;

 protected:
  // As the library's own elements do, it lends itself to the dataset without a reference.
  HRESULT QueryOwnInterface(const GUID& iid, void** out) override {
    // No reference is added, against the usual rule of QueryInterface, so whoever asks by this id
    // must not release the pointer. Adding one here would leave the object alive at the end and
    // fail the fixture's count of live objects.
    if (iid == IJVXNetworkJunction::kBorrowIid) {
      *out = static_cast<IJVXNetworkJunction*>(this);
      return S_OK;
    }
    return Implements::QueryOwnInterface(iid, out);
  }
};

// Reads a value through the dataset instead of an element. Costs have their own method with one
// more out parameter; descriptors, restrictions and the hierarchy share the other one. The name is
// passed on as a bare pointer, so it must end in a zero, as the literals of the callers do.
Variant EdgeValue(INetworkDataset& network, std::u16string_view name, uint32_t level,
                  DirectedEdge edge) {
  const auto attribute = Ask(&network, &INetworkDataset::GetAttributeByName, name.data());
  const int32_t id = Ask(attribute, &INetworkAttribute::GetID);
  const auto helper = ComPtr(&network).As<IJVXNetworkHelper>();
  Variant value;
  const HRESULT read =
      Ask(attribute, &INetworkAttribute::GetUsageType) == NetworkAttributeUsageType::kCost
          ? helper->GetEdgeCostValue(level, edge, id, {}, {}, nullptr, &value, nullptr)
          : helper->GetEdgeDescriptorValue(level, edge, id, {}, {}, &value, nullptr);
  // A failed read is recorded and the untouched variant returned, so a caller that then checks the
  // type reports a second failure and not a stale value.
  EXPECT_EQ(read, S_OK);
  return value;
}

// The names come in the order of the index, on which the tests rely when they take sources 0 to 2
// for the edge levels and 3 for the junctions.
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
  // Each level has an edge source of its own, with the number added from the second on; junctions
  // and turns have one source each, whatever the number of levels.
  EXPECT_THAT(SourceNames(*network),
              ElementsAre(u"JVX Edge Source", u"JVX Edge Source 2", u"JVX Edge Source 3",
                          u"JVX Junction Source", u"JVX Turn Source"));
  // The name is written in small letters to show that the lookup ignores case.
  const auto junctions = Ask(network, &INetworkDataset::GetSourceByName, u"jvx junction source");
  // The ids are no indexes: the junctions are at index 3 here but have the id 512, and the turns
  // have 1024. Edge sources use the number of their level, so the ids do not move when a network
  // has more levels.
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
    // The value falls as the level rises: with three levels the streets at level 0 have 3, the
    // next 2 and the top one 1. The lowest value thus marks the most important roads.
    EXPECT_EQ(value.lVal, static_cast<int32_t>(3 - level));
  }
}

TEST_F(SampleNetworkTest, OneLevelHasNoHierarchy) {
  const auto network = Open("smallest");
  EXPECT_THAT(SourceNames(*network),
              ElementsAre(u"JVX Edge Source", u"JVX Junction Source", u"JVX Turn Source"));
  EXPECT_THAT(AttributeNames(*network), ::testing::Not(::testing::Contains(u"Hierarchy")));
  // With one level the attribute is absent and not merely constant, so asking for it by name gives
  // the error for an unknown name.
  EXPECT_EQ(RESULT_OF(Ask(network, &INetworkDataset::GetAttributeByName, u"Hierarchy")),
            kErrorAttributeNameNotFound);
}

TEST_F(SampleNetworkTest, EverySampleOpensWithLengthAndItsSources) {
  // The samples are read from the folder, so one that is added later is covered without a change
  // here.
  for (const auto& entry : std::filesystem::directory_iterator(kit::SamplesFolder() / "networks")) {
    SCOPED_TRACE(entry.path().filename().string());
    ComPtr<INetworkDataset> network;
    ASSERT_NO_THROW(network = Open(entry.path().filename().string().c_str()));
    EXPECT_THAT(AttributeNames(*network), ::testing::Contains(u"Length"));
    // The least that a network can have is one edge source, the junctions and the turns.
    EXPECT_GE(Ask(network, &INetworkDataset::GetSourceCount), 3u);
    workspace_ = nullptr;
  }
}

// The upper levels' tables lie in the description's data folder, below the workspace, and are
// tables of the workspace of the description's folder all the same, as the streets and junctions:
// each class of every sample reports that workspace, and opens again by its name object there.
TEST_F(SampleNetworkTest, GivesEachClassTheWorkspaceOfTheDescriptionAndOpensItAgainByItsName) {
  // Goes by the path of the workspace that the class itself reports, compared as a file system
  // path and not as text, so differences of spelling that the file system ignores do not matter.
  const auto workspace_of = [](const ComPtr<IDataset>& dataset) {
    return FileSystemPath(Ask(Ask(dataset, &IDataset::GetWorkspace), &IWorkspace::GetPath));
  };
  std::map<std::string, std::vector<std::u16string>> names;
  for (const auto& entry : std::filesystem::directory_iterator(kit::SamplesFolder() / "networks")) {
    const std::string sample = entry.path().filename().string();
    SCOPED_TRACE(sample);
    const FileSystemPath folder(kit::WindowsPath(entry.path()));
    const auto classes = Open(sample.c_str()).As<IFeatureClassContainer>();
    for (int32_t i = 0, count = Ask(classes, &IFeatureClassContainer::GetClassCount); i < count;
         ++i) {
      const auto table = Ask(classes, &IFeatureClassContainer::GetClass, i).As<IDataset>();
      const std::u16string name = Ask(table, &IDataset::GetName);
      SCOPED_TRACE(ToUtf8(name));
      names[sample].push_back(name);
      EXPECT_TRUE(workspace_of(table).IsEqual(folder));
      ComPtr<IUnknown> reopened;
      // The name object has to find the table from the workspace and the name alone. For an upper
      // level that means a file below the folder, so a name that held just the workspace's own
      // folder would not open.
      ASSERT_EQ(Ask(table, &IDataset::GetNameObject)->Open(reopened.Put()), S_OK);
      EXPECT_EQ(Ask(reopened.As<IDataset>(), &IDataset::GetName), name);
      EXPECT_TRUE(workspace_of(reopened.As<IDataset>()).IsEqual(folder));
      // An equal name does not prove that the same table was opened, so the number of rows is
      // compared as well.
      EXPECT_EQ(Ask(reopened.As<ITable>(), &ITable::GetRowCount),
                Ask(table.As<ITable>(), &ITable::GetRowCount));
    }
    workspace_ = nullptr;
  }
  // The classes come level by level from the streets upwards, with the junctions last. Turns do
  // not appear among them in this sample.
  EXPECT_THAT(names["levels-three"], ElementsAre(u"streets", u"level2", u"level3", u"junctions"));
  EXPECT_THAT(names["levels-with-turns"], ::testing::IsSupersetOf({u"level2", u"level3"}));
  // The description names its data folder as it will, by a way round it too; that table lies in
  // the workspace of the folder that the way round names.
  const auto roundabout =
      OpenCopy("levels-three", "town.rsx/level2.tpc", "town.rsx/../town.rsx/level2.tpc");
  const auto classes = roundabout.As<IFeatureClassContainer>();
  ASSERT_EQ(Ask(classes, &IFeatureClassContainer::GetClassCount), 4);
  const auto level2 = Ask(classes, &IFeatureClassContainer::GetClass, 1).As<IDataset>();
  EXPECT_EQ(Ask(level2, &IDataset::GetName), u"level2");
  EXPECT_TRUE(workspace_of(level2).IsEqual(
      FileSystemPath(kit::WindowsPath(folder_ / "town.rsx/../town.rsx"))));
}

TEST_F(SampleNetworkTest, RenameMovesTheDataFolderAndDeleteRemovesOnlyTheRenamedFiles) {
  const auto dataset = OpenCopy("levels-three").As<IDataset>();
  // The data folder has to move along with the description, which refers to tables inside it.
  // After the rename the dataset must answer to its new name at once and also be found by it in
  // the workspace.
  ASSERT_EQ(dataset->Rename(u"city"), S_OK);
  EXPECT_EQ(Ask(dataset, &IDataset::GetName), u"city");
  EXPECT_TRUE(Exists("city.rs") && Exists("city.rsx/level2.tpc"));
  EXPECT_FALSE(Exists("town.rs") || Exists("town.rsx"));
  EXPECT_EQ(Ask(workspace_->OpenNetwork(u"city"), &IDataset::GetName), u"city");

  ASSERT_EQ(dataset->Delete(), S_OK);
  EXPECT_FALSE(Exists("city.rs") || Exists("city.rsx"));
  // The streets and junctions lie beside the description and other networks may use them, so
  // deleting this network leaves them.
  EXPECT_TRUE(Exists("streets.jvx") && Exists("junctions.jvx"));
}

// Each network knows its place among the descriptions of its folder, and a name that a deleted
// network leaves behind passes to the network that is renamed to it, and stays with it.
TEST_F(SampleNetworkTest, ANetworkTakesTheNameThatADeletedOneLeft) {
  const auto town = OpenCopy("smallest").As<IDataset>();
  ComPtr<IDataset> village;
  // The copy goes into the same workspace, so that one folder holds two descriptions that share
  // their tables.
  ASSERT_EQ(town->Copy(u"village", workspace_.get(), village.Put()), S_OK);
  const auto container = workspace_->helper().As<IPlugInNetworkDatasetContainer>();
  ASSERT_EQ(Ask(container, &IPlugInNetworkDatasetContainer::GetNetworkDatasetCount), 2u);
  for (int32_t i = 0; i < 2; ++i) {
    const auto network = Ask(container, &IPlugInNetworkDatasetContainer::GetNetworkDataset, i);
    // Each dataset reports as its id the index at which the container lists it.
    EXPECT_EQ(Ask(network.As<IDatasetComponent2>(), &IDatasetComponent2::GetDatasetID), i);
  }

  ASSERT_EQ(village->Delete(), S_OK);
  // The name is free on disk by now, but the deleted dataset still exists, since the test holds
  // it. The rename must therefore not be stopped by, or mixed up with, an object that still
  // remembers the name.
  ASSERT_EQ(town->Rename(u"village"), S_OK);
  const auto renamed = workspace_->OpenNetwork(u"village");
  // Two pointers are the same COM object when their IUnknown pointers are equal; other interface
  // pointers of one object may differ. Opening by the new name must give the renamed dataset
  // itself and not a second one.
  EXPECT_EQ(renamed.As<IUnknown>(), town.As<IUnknown>());
  EXPECT_EQ(Ask(renamed.As<INetworkDataset>(), &INetworkDataset::GetSourceCount), 3u);
  // The deleted network, let go at last, takes the name with it no more.
  village = nullptr;
  EXPECT_EQ(workspace_->OpenNetwork(u"village").As<IUnknown>(), town.As<IUnknown>());
}

// What the host still holds of a deleted network answers, and uses nothing that went with it.
TEST_F(SampleNetworkTest, ADeletedNetworkKeepsAnsweringWhatTheHostHolds) {
  // Whatever the host might still hold is made before the deletion: a bound edge, the id of an
  // attribute, a star, a junction and the object for the adjacencies.
  const auto network = OpenCopy("timed-named-zone");
  const auto query = network.As<INetworkQuery2>();
  const auto edge = Ask(query, &INetworkQuery::CreateNetworkElement,
                        static_cast<int32_t>(NetworkElementType::kEdge))
                        .As<INetworkEdge2>();
  ASSERT_EQ(query->QueryEdgeByEID(2, EdgeDirection::kAlong, edge.As<INetworkElement>().get()),
            S_OK);
  const int32_t length =
      Ask(Ask(network, &INetworkDataset::GetAttributeByName, u"Length"), &INetworkAttribute::GetID);
  const auto star = Ask(query, &INetworkQuery::CreateForwardStar).As<INetworkForwardStarEx>();
  const auto junction = Ask(query, &INetworkQuery::CreateNetworkElement,
                            static_cast<int32_t>(NetworkElementType::kJunction));
  ASSERT_EQ(edge->QueryJunctions(nullptr, junction.get()), S_OK);
  const auto adjacencies = Ask(query, &INetworkQuery::CreateForwardStarAdjacencies);
  ASSERT_EQ(network.As<IDataset>()->Delete(), S_OK);

  // The star holds the engine's levels itself, and goes on.
  EXPECT_EQ(star->QueryAdjacencies(junction.get(), edge.get(), nullptr, adjacencies.get()), S_OK);

  double utc = 0;
  // The call still succeeds, but the time comes back unchanged. Zone 1 of this sample is an hour
  // ahead of UTC in winter, so an open network would give a different number: the zones went with
  // the dataset.
  EXPECT_EQ(query->ZoneLocalToUtc(1, 45300.5, &utc), S_OK);
  EXPECT_EQ(utc, 45300.5);
  Variant value;
  // Two answers for what is gone: the edge fails when it needs the dataset for a value, and the
  // dataset itself says E_UNEXPECTED. Neither may touch data that has been freed.
  EXPECT_TRUE(FAILED(edge->GetAttributeValueOfPart(0, 1, length, value.Put())));
  EXPECT_EQ(RESULT_OF(Ask(network, &INetworkDataset::GetAttributeCount)), E_UNEXPECTED);
}

// Asked for one end, an edge of any level binds the junction that asking for both gives there.
TEST_F(SampleNetworkTest, AnEdgeBindsEitherEndAloneAsBothEndsGiveIt) {
  const auto query = OpenCopy("levels-three").As<INetworkQuery2>();
  const auto make = [&](NetworkElementType type) {
    return Ask(query, &INetworkQuery::CreateNetworkElement, static_cast<int32_t>(type));
  };
  const auto edge = make(NetworkElementType::kEdge).As<INetworkEdge2>();
  const auto from = make(NetworkElementType::kJunction);
  const auto to = make(NetworkElementType::kJunction);
  const auto alone = make(NetworkElementType::kJunction);
  int checked = 0;
  // Six numbers on each of three levels are more than the sample has everywhere. Ids that the
  // network does not know are skipped, and the count at the end makes sure that enough were left.
  for (uint32_t level = 0; level < 3; ++level) {
    for (uint32_t number = 0; number < 6; ++number) {
      for (const auto direction : {EdgeDirection::kAlong, EdgeDirection::kAgainst}) {
        if (FAILED(query->QueryEdgeByEID(MakeEdgeEID(level, number), direction,
                                         edge.As<INetworkElement>().get()))) {
          continue;
        }
        ASSERT_EQ(edge->QueryJunctions(from.get(), to.get()), S_OK);
        // The same junction object is bound twice, first to the one end and then to the other, so
        // the second binding must replace the first completely.
        ASSERT_EQ(edge->QueryJunctions(alone.get(), nullptr), S_OK);
        EXPECT_EQ(Ask(alone, &INetworkElement::GetEID), Ask(from, &INetworkElement::GetEID));
        ASSERT_EQ(edge->QueryJunctions(nullptr, alone.get()), S_OK);
        EXPECT_EQ(Ask(alone, &INetworkElement::GetEID), Ask(to, &INetworkElement::GetEID));
        // With two equal ends the comparisons above would hold even if the ends were mixed up.
        EXPECT_NE(Ask(from, &INetworkElement::GetEID), Ask(to, &INetworkElement::GetEID));
        ++checked;
      }
    }
  }
  // Twelve is six edges in both directions. Without this bound the test would pass if each id were
  // refused.
  EXPECT_GE(checked, 12);
}

TEST_F(SampleNetworkTest, RenameRefusesNamesOutsideTheFolderAndTakenOnes) {
  const auto dataset = OpenCopy("levels-three").As<IDataset>();
  folder_.Write("taken.rs", "");
  // The names hold a parent folder, a separator of either kind or a colon. Each of these could
  // lead the new files out of the description's folder, so the rename is refused before a file is
  // touched.
  for (const LPCOLESTR name : {u"..", u"a\\b", u"../up", u"c:d"}) {
    EXPECT_EQ(dataset->Rename(name), E_INVALIDARG) << ToUtf8(name);
  }
  // An empty name is treated like a missing one and has its own code, apart from names that are
  // present but not allowed.
  EXPECT_EQ(dataset->Rename(u""), E_POINTER);
  // The check must come before the move, since a move that replaced its target would destroy the
  // other network's description. The file is empty, so its mere existence is enough to take the
  // name.
  EXPECT_EQ(dataset->Rename(u"taken"), kErrorFileAccess);
  EXPECT_EQ(kit::ReadFile(folder_ / "taken.rs"), "");
  EXPECT_TRUE(Exists("town.rs") && Exists("town.rsx"));
  EXPECT_EQ(Ask(dataset, &IDataset::GetName), u"town");

  // A data folder of that name, without its description, is not replaced either.
  folder_.Write("other.rsx/keep.txt", "kept");
  // The description could be renamed here and just the data folder is in the way. The network must
  // come out whole under its old name, with both parts where they were and not with one of them
  // moved.
  EXPECT_TRUE(FAILED(dataset->Rename(u"other")));
  EXPECT_EQ(kit::ReadFile(folder_ / "other.rsx" / "keep.txt"), "kept");
  EXPECT_TRUE(Exists("town.rs") && Exists("town.rsx/level2.tpc"));
  EXPECT_EQ(Ask(dataset, &IDataset::GetName), u"town");
}

// Makes one kind of file operation fail on paths that contain a text, while it lives.
class FailingFiles final : FileInterceptor {
 public:
  // Installs itself for the whole process and remembers what was there before. Several of them
  // must be destroyed in the reverse order of their making, which scopes ensure, or an older one
  // would put back a pointer to an object that is gone.
  FailingFiles(FileOperation operation, std::u16string_view part)
      : operation_(operation), part_(part), previous_(SetFileInterceptor(this)) {}
  // The installed pointer is the address of this very object, and each destructor puts the
  // previous interceptor back, so a copy would take the failing away too early.
  FailingFiles(const FailingFiles&) = delete;
  FailingFiles& operator=(const FailingFiles&) = delete;
  ~FailingFiles() { SetFileInterceptor(previous_); }

  uint32_t Before(FileOperation operation, std::u16string_view path) override {
    // Matches the text anywhere in the path, for the one kind of operation; other operations on
    // the same file go ahead. A text like "town.rs" is also part of "town.rsx", so it stops a move
    // of the data folder as well.
    const bool fails = operation == operation_ && path.find(part_) != std::u16string_view::npos;
    return fails ? ERROR_ACCESS_DENIED : ERROR_SUCCESS;
  }

 private:
  FileOperation operation_;
  std::u16string part_;
  FileInterceptor* previous_;
};

TEST_F(SampleNetworkTest, ADeleteThatFailsOnTheWayKeepsTheDescriptionAndItsFolder) {
  // The failures strike at successive points: while the parts are moved aside, while the files are
  // deleted and when the emptied folder is removed. Before the first deletion everything can be
  // put back; after it just the description and its folder can, with the files that are left.
  const struct {
    FileOperation operation;
    const char16_t* path;
    bool every_file;  // else those removed before the failure are gone
  } kFailures[] = {
      {FileOperation::kMove, u"town.rs", true},   // the description, moved aside
      {FileOperation::kMove, u"town.rsx", true},  // the data folder, moved aside
      {FileOperation::kDelete, u"level3.tpc", false},
      {FileOperation::kRemoveFolder, u".tmp", false},
  };
  for (const auto& failure : kFailures) {
    SCOPED_TRACE(ToUtf8(failure.path));
    // Copies the sample again in each round, which brings back the tables that the round before
    // has lost.
    const auto dataset = OpenCopy("levels-three").As<IDataset>();
    {
      // The scope ends the failing before the checks, so they look at the files without
      // interference.
      const FailingFiles failing(failure.operation, failure.path);
      EXPECT_EQ(dataset->Delete(), kErrorFileAccess);
    }
    EXPECT_TRUE(Exists("town.rs") && Exists("town.rsx"));
    if (failure.every_file) {
      EXPECT_TRUE(Exists("town.rsx/streets.tpc") && Exists("town.rsx/level3.tpc"));
    }
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder_.path())) {
      names.push_back(entry.path().filename().string());
    }
    // Whatever was moved aside under a temporary name must have been moved back or removed. A
    // leftover would hide part of the network under a name that no description knows.
    EXPECT_THAT(names, ::testing::Not(::testing::Contains(::testing::HasSubstr(".tmp"))));
    workspace_ = nullptr;
  }
}

TEST_F(SampleNetworkTest, DeleteKeepsAFolderThatIsNotTheNetworksOwn) {
  // This sample keeps its level file directly in the folder of the description and not in a data
  // folder named after it. The delete takes the description and must not take the shared folder
  // for its own.
  const auto dataset = OpenCopy("timed-speeds").As<IDataset>();
  ASSERT_EQ(dataset->Delete(), S_OK);
  EXPECT_FALSE(Exists("town.rs"));
  EXPECT_TRUE(Exists("streets.tpc") && Exists("streets.jvx"));
}

TEST_F(SampleNetworkTest, CopyWritesTheDescriptionAndItsDataFolderIntoTheTarget) {
  const auto dataset = OpenCopy("levels-three").As<IDataset>();
  ComPtr<IDataset> copy;
  ASSERT_EQ(dataset->Copy(u"village", workspace_.get(), copy.Put()), S_OK);
  EXPECT_EQ(Ask(copy, &IDataset::GetName), u"village");
  // The original's data folder is still there: a copy must not move it. The five sources checked
  // next show that the copied description finds its own upper levels.
  EXPECT_TRUE(Exists("village.rs") && Exists("village.rsx/level3.tpc") && Exists("town.rsx"));
  EXPECT_EQ(Ask(copy.As<INetworkDataset>(), &INetworkDataset::GetSourceCount), 5u);
  EXPECT_EQ(dataset->Copy(u"../out", workspace_.get(), copy.Put()), E_INVALIDARG);
  // The target now exists from the first copy, and it is refused like a name taken in a rename.
  EXPECT_EQ(dataset->Copy(u"village", workspace_.get(), copy.Put()), kErrorFileAccess);
  // The pointer starts out at a real object to show that the call clears its result even when it
  // refuses the name. It was set without adding a reference, so clearing it without a release is
  // right.
  IDataset* left = dataset.get();
  EXPECT_EQ(dataset->Copy(u"", workspace_.get(), &left), E_POINTER);
  EXPECT_EQ(left, nullptr);

  // The target's data folder exists already and holds a file with the name of one that would be
  // copied. The copy must fail instead of writing over it.
  folder_.Write("hamlet.rsx/level2.tpc", "kept");
  EXPECT_TRUE(FAILED(dataset->Copy(u"hamlet", workspace_.get(), copy.Put())));
  EXPECT_EQ(kit::ReadFile(folder_ / "hamlet.rsx" / "level2.tpc"), "kept");
}

TEST_F(SampleNetworkTest, EdgeIdsCarryTheirLevel) {
  const auto network = Open("levels-three");
  const auto helper = network.As<IJVXNetworkHelper>();
  // One id from each of the three levels. The id alone has to tell the level, since the host
  // passes nothing else with it.
  for (const auto& [eid, level] : {std::pair{2u, 0u}, {19u, 1u}, {39u, 2u}}) {
    // Starts at a number that is no level of the network, so a call that left it unset would be
    // noticed.
    uint32_t decoded = 99;
    EdgePartRecord part;
    ASSERT_EQ(helper->DecodeEdgeEID(eid, EdgeDirection::kAlong, &decoded, &part), S_OK) << eid;
    EXPECT_EQ(decoded, level);
    EXPECT_EQ(part.positions, Stretch{});
    Counted<CEdgeSourceI> edges;
    ASSERT_EQ(helper->GetEdgeSource(level, &edges), S_OK);
    // The way back: the directed edge that was decoded must give the same id in the source of its
    // level. Both directions share one id, and the orientation is told apart from it.
    EXPECT_EQ(edges->GetEIDOfDirectedEdge(part.edge).eid, eid);
  }
  // The id that was valid on level 2 is out of range where there are just two levels. In the same
  // way level 2 is no source there, and neither is the flag that marks the junctions, though it is
  // a valid source elsewhere.
  const auto two_levels = Open("levels-two").As<IJVXNetworkHelper>();
  uint32_t level = 0;
  EdgePartRecord part;
  EXPECT_EQ(two_levels->DecodeEdgeEID(39, EdgeDirection::kAlong, &level, &part),
            kErrorEidOutOfRange);
  Counted<CEdgeSourceI> edges;
  EXPECT_EQ(two_levels->GetEdgeSource(2, &edges), kErrorBadSourceId);
  EXPECT_EQ(two_levels->GetEdgeSource(kJunctionSourceFlag, &edges), kErrorBadSourceId);
}

TEST_F(SampleNetworkTest, CountsAndLargestIdsByElementType) {
  const auto network = Open("levels-three");
  const auto query = network.As<INetworkQuery>();
  Counted<CEdgeSourceI> edges;
  uint32_t directed = 0;
  uint32_t largest = 0;
  const auto helper = network.As<IJVXNetworkHelper>();
  for (uint32_t level = 0; level < 3; ++level) {
    ASSERT_EQ(helper->GetEdgeSource(level, &edges), S_OK);
    // The count is the sum over the levels, with each direction of an edge counted. The largest id
    // is a maximum and not a sum, because the ids of the levels share one range of numbers.
    directed += edges->GetDirectedEdgeCount();
    largest = std::max(largest, edges->GetMaxEID());
  }
  EXPECT_EQ(Ask(query, &INetworkQuery::GetElementCount, 2), directed);
  EXPECT_EQ(Ask(query, &INetworkQuery::GetMaxEID, 2), largest);
  // Types just outside the known ones have no elements. They answer zero and succeed, where a
  // wrong id or source is an error.
  for (const int32_t other : {0, 4}) {
    EXPECT_EQ(Ask(query, &INetworkQuery::GetElementCount, other), 0u);
    EXPECT_EQ(Ask(query, &INetworkQuery::GetMaxEID, other), 0u);
  }
  EXPECT_GT(Ask(query, &INetworkQuery::GetElementCount, 1), 0u);
  EXPECT_EQ(query->ReservedQuery1(0, nullptr, nullptr), S_FALSE);
}

TEST_F(SampleNetworkTest, BindsOnlyJunctionIdsThatTheNetworkKnows) {
  const auto network = Open("levels-three");
  const auto query = network.As<INetworkQuery>();
  Counted<CJunctionSourceI> junctions;
  ASSERT_EQ(network.As<IJVXNetworkHelper>()->GetJunctionSource(&junctions), S_OK);
  // Goes from an index to the junction and on to its id, which are different numbers. The id is
  // then given to the query, and the recorder shows which junction came back.
  MacroJunction first = junctions->GetJunctionByIndex(0);
  const uint32_t eid = junctions->GetJunctionEID(first);

  const auto element = MakeCom<RecordingJunction>();
  ASSERT_EQ(query->QueryJunctionByEID(eid, element->element()), S_OK);
  EXPECT_EQ(element->eid, eid);
  // The bottom junction is the number on the lowest level, which for the junction at index 0 is 0
  // again.
  EXPECT_EQ(junctions->GetBottomJunction(element->junction), 0u);
  // Ids with level bits that no junction has.
  for (const uint32_t bad : {eid | 0x80000000u, Ask(query, &INetworkQuery::GetMaxEID, 1) + 1}) {
    EXPECT_EQ(query->QueryJunctionByEID(bad, element->element()), kErrorBadElementId) << bad;
  }
  EXPECT_EQ(query->QueryJunctionByEID(eid, nullptr), E_POINTER);
}

TEST_F(SampleNetworkTest, AttributesTakeTheirIdsUnitsAndKindsFromTheWeights) {
  const auto network = Open("weights-first-format");
  const auto id_of = [&](const char16_t* name) {
    return Ask(Ask(network, &INetworkDataset::GetAttributeByName, name), &INetworkAttribute::GetID);
  };
  // Length and time have fixed ids, other costs are numbered from 50 and restrictions from 100.
  // Callers that store an id thus get the same attribute however the weights are ordered in the
  // file.
  EXPECT_EQ(id_of(u"Length"), 0);
  EXPECT_EQ(id_of(u"time"), 1);
  EXPECT_EQ(id_of(u"WalkTime"), 50);
  EXPECT_EQ(id_of(u"Private"), 100);
  const auto length = Ask(network, &INetworkDataset::GetAttributeByID, 0);
  EXPECT_EQ(Ask(length, &INetworkAttribute::GetUnits), 9);
  // Neither an id in a gap between the ranges nor a negative one may be used as an index; both
  // give the error for an unknown id.
  EXPECT_EQ(RESULT_OF(Ask(network, &INetworkDataset::GetAttributeByID, 99)),
            kErrorAttributeIdNotMapped);
  EXPECT_EQ(RESULT_OF(Ask(network, &INetworkDataset::GetAttributeByID, -1)),
            kErrorAttributeIdNotMapped);

  // The engine measures in miles; the description reports meters.
  Counted<CEdgeSourceI> edges;
  ASSERT_EQ(network.As<IJVXNetworkHelper>()->GetEdgeSource(0, &edges), S_OK);
  // The raw value of the same edge, read from the engine past the attribute, to compare the
  // conversion with. The weight is looked up by name and must exist; the optional is read without
  // a check.
  const double miles = edges->GetEdgeValueWhole(0, *edges->FindWeight(u"Length"), {}).value;
  const Variant meters = EdgeValue(*network, u"Length", 0, 0);
  ASSERT_EQ(meters.vt, VT_R4);
  // For a length of 0.5 miles the host must see 804.6735 meters, as a float. The comparison is
  // made in float too, since the attribute keeps no more digits than that.
  EXPECT_FLOAT_EQ(meters.fltVal, static_cast<float>(miles * 1609.347));
  EXPECT_EQ(EdgeValue(*network, u"Private", 0, 0).vt, VT_BOOL);
}

// The host may change an attribute's data type at any time: the values of edges, whether read
// through the dataset or an element, and of junctions take the type that it has then.
TEST_F(SampleNetworkTest, ValuesTakeTheDataTypeThatTheHostSets) {
  const auto network = Open("smallest");
  const auto length = Ask(network, &INetworkDataset::GetAttributeByName, u"Length");
  const int32_t id = Ask(length, &INetworkAttribute::GetID);
  // Serves as the reference for the loop and confirms the type before any change, without which
  // the first PutDataType might have nothing to change.
  const Variant stored = EdgeValue(*network, u"Length", 0, 0);
  ASSERT_EQ(stored.vt, VT_R4);
  const auto query = network.As<INetworkQuery>();
  const auto edge = Ask(query, &INetworkQuery::CreateNetworkElement,
                        static_cast<int32_t>(NetworkElementType::kEdge));
  ASSERT_EQ(query->QueryEdgeByEID(2, EdgeDirection::kAlong, edge.get()), S_OK);
  const auto helper = network.As<IJVXNetworkHelper>();
  // The float comes last, so the loop also shows that the type can be set back to what it was.
  // Each round sets the attribute once and reads it by three routes, none of which may use a type
  // that it kept from before.
  for (const auto& [type, vt] : {std::pair{NetworkAttributeDataType::kDouble, VT_R8},
                                 {NetworkAttributeDataType::kInteger, VT_I4},
                                 {NetworkAttributeDataType::kFloat, VT_R4}}) {
    SCOPED_TRACE(static_cast<int>(type));
    ASSERT_EQ(length->PutDataType(type), S_OK);
    const Variant read = EdgeValue(*network, u"Length", 0, 0);
    EXPECT_EQ(read.vt, vt);
    // The integer loses its fraction, so a difference of up to 1 is allowed. For the other types
    // this mainly shows that the number was converted and not its bytes read as another type.
    EXPECT_NEAR(read.ToDouble(), stored.fltVal, 1);
    Variant element_value;
    ASSERT_EQ(edge->GetAttributeValue(id, element_value.Put()), S_OK);
    EXPECT_EQ(element_value.vt, vt);
    Variant junction_value;
    // A default junction is enough: the type of the value is tested, not its size.
    ASSERT_EQ(helper->GetJunctionValue({}, id, junction_value.Put()), S_OK);
    EXPECT_EQ(junction_value.vt, vt);
  }
}

// A value that the host's variant held before the read is freed, whatever it owned.
TEST_F(SampleNetworkTest, AnEdgeValueFreesWhatTheVariantHeldBefore) {
  const auto network = Open("smallest");
  const int32_t id =
      Ask(Ask(network, &INetworkDataset::GetAttributeByName, u"Length"), &INetworkAttribute::GetID);
  const auto query = network.As<INetworkQuery>();
  const auto edge = Ask(query, &INetworkQuery::CreateNetworkElement,
                        static_cast<int32_t>(NetworkElementType::kEdge));
  ASSERT_EQ(query->QueryEdgeByEID(2, EdgeDirection::kAlong, edge.get()), S_OK);
  const int32_t elements[] = {1, 2};
  // One of each kind of ownership: a string, an interface, an array, and a plain number that owns
  // nothing. Each of the first three has to be freed in its own way.
  const std::vector<VARIANT> held = {
      {.vt = VT_BSTR, .bstrVal = SysAllocString(u"text")},
      {.vt = VT_UNKNOWN,
       .punkVal = Ask(query, &INetworkQuery::CreateNetworkElement,
                      static_cast<int32_t>(NetworkElementType::kJunction))
                      .As<IUnknown>()
                      .Detach()},
      {.vt = VT_I4 | VT_ARRAY, .parray = SafeArrayCreateVector(elements)},
      {.vt = VT_R8, .dblVal = 5}};
  // The loop copies each variant bit by bit, so the copy holds the same string, object or array.
  // The call frees it through the copy; the entry in the vector is then stale and is not read or
  // cleared again.
  for (VARIANT value : held) {
    SCOPED_TRACE(value.vt);
    ASSERT_EQ(edge->GetAttributeValue(id, &value), S_OK);
    EXPECT_EQ(value.vt, VT_R4);
  }
}

// The element types that use an attribute by default are those on which a restriction changes
// over time: the timed closure's edges, and through it the times; never a static restriction's.
TEST_F(SampleNetworkTest, ElementTypesUseByDefaultWhatChangesOverTime) {
  const auto network = Open("timed-closures");
  const auto used_on = [&](const char16_t* name) {
    const auto attribute =
        Ask(network, &INetworkDataset::GetAttributeByName, name).As<INetworkAttribute3>();
    // Builds a word of one letter for each type that answers yes, so a single comparison checks
    // the types that must be used and those that must not.
    std::string types;
    for (const auto& [type, letter] : {std::pair{NetworkElementType::kJunction, 'J'},
                                       {NetworkElementType::kEdge, 'E'},
                                       {NetworkElementType::kTurn, 'T'}}) {
      if (Ask(attribute, &INetworkAttribute3::UseByDefaultForElementType, type)) types += letter;
    }
    return types;
  };
  EXPECT_EQ(used_on(u"TimedClosure"), "E");
  EXPECT_EQ(used_on(u"OneWay"), "");
  // The time is a cost and still counts, as the closure makes it change over time; the length of
  // an edge does not depend on the closure and so stays out.
  EXPECT_EQ(used_on(u"Time"), "E");
  EXPECT_EQ(used_on(u"WalkTime"), "E");
  EXPECT_EQ(used_on(u"Length"), "");
}

TEST_F(SampleNetworkTest, RoadClassesFollowTheDirectionsRoadGroups) {
  const auto network = Open("levels-three");
  Counted<CEdgeSourceI> edges;
  ASSERT_EQ(network.As<IJVXNetworkHelper>()->GetEdgeSource(0, &edges), S_OK);
  std::set<int32_t> classes;
  // Both directions of every street are read. An unreadable class would stop the test at the type
  // check.
  for (DirectedEdge edge = 0; edge < edges->GetDirectedEdgeCount(); ++edge) {
    const Variant road_class = EdgeValue(*network, u"RoadClass", 0, edge);
    ASSERT_EQ(road_class.vt, VT_I4);
    classes.insert(road_class.lVal);
  }
  // Highways, major roads, and the rest.
  EXPECT_THAT(classes, ElementsAre(1, 2, 6));
}

// The road class of an edge whose record the streets table lacks, or whose value the road-group
// filters read cannot be worked out, cannot be read, unless the directions define no road groups:
// then every edge is of the rest.
TEST_F(SampleNetworkTest, ARoadClassThatCannotBeReadFails) {
  for (const bool groups : {true, false}) {
    SCOPED_TRACE(groups ? "road groups" : "no road groups");
    const auto edit = [&](kit::NetworkDescription& description) {
      if (!groups) description.directions.road_groups.clear();
    };
    // Two networks are written and the streets table of the smaller replaces that of the larger.
    // The network then has two streets in its own files and a record for just one of them in the
    // table.
    const WrittenNetwork written(kit::DrawNetwork("A---B---C"), {.edit_description = edit});
    // The table of a network with only the first of the two streets.
    const WrittenNetwork shorter(kit::DrawNetwork("A---B"), {.edit_description = edit});
    std::filesystem::copy_file(shorter.folder / "streets.jvx", written.folder / "streets.jvx",
                               std::filesystem::copy_options::overwrite_existing);
    const auto network =
        OpenIn(written.folder.path(), FileSystemPath(written.paths.description).GetBaseName());
    const int32_t id = Ask(Ask(network, &INetworkDataset::GetAttributeByName, u"RoadClass"),
                           &INetworkAttribute::GetID);
    const auto helper = network.As<IJVXNetworkHelper>();
    Counted<CEdgeSourceI> edges;
    ASSERT_EQ(helper->GetEdgeSource(0, &edges), S_OK);
    // Two streets with two directions each. The loop reads all four and expects half of them to
    // fail when there are road groups.
    ASSERT_EQ(edges->GetDirectedEdgeCount(), 4u);
    for (DirectedEdge edge = 0; edge < 4; ++edge) {
      // An edge is readable when its record is that of edge 0, the street that both networks
      // share. Comparing the records instead of the numbers of the edges makes the test
      // independent of how the directions are numbered.
      const bool readable =
          edges->GetEdgeRecord(edge).record_id == edges->GetEdgeRecord(0).record_id;
      Variant value;
      const HRESULT read = helper->GetEdgeDescriptorValue(0, edge, id, {}, {}, &value, nullptr);
      // Without road groups there is no filter to evaluate, so the missing record is not needed
      // and the edge falls into the rest, whose class is 1. With them the read must fail, as
      // giving the rest would pass an unknown road off as a minor one.
      if (readable || !groups) {
        EXPECT_EQ(read, S_OK) << edge;
        EXPECT_EQ(value.lVal, 1) << edge;  // the rest
      } else {
        EXPECT_EQ(read, E_FAIL) << edge;
      }
    }
    // The written folders are removed at the end of this round, so the fixture's workspace over
    // them is released first.
    workspace_ = nullptr;
  }

  // The filters read the road type, which no record gives: a shape cannot be doubled.
  const auto unworkable = [](kit::NetworkDescription& description) {
    for (kit::NetworkDescription::FieldDef& field : description.levels.at(0).fields) {
      // Here the record exists, but the value of the field is an expression that cannot be worked
      // out for it. The failure must be the same as for a missing record.
      if (field.name == "RoadType") field.value = "streets.SHAPE * 2";
    }
  };
  // The written network is a local of this test, while the fixture keeps a workspace over its
  // folder until its own destructor runs.
  const WrittenNetwork written(kit::DrawNetwork("A---B"), {.edit_description = unworkable});
  const auto network =
      OpenIn(written.folder.path(), FileSystemPath(written.paths.description).GetBaseName());
  const int32_t id = Ask(Ask(network, &INetworkDataset::GetAttributeByName, u"RoadClass"),
                         &INetworkAttribute::GetID);
  const auto helper = network.As<IJVXNetworkHelper>();
  Variant value;
  EXPECT_EQ(helper->GetEdgeDescriptorValue(0, 0, id, {}, {}, &value, nullptr), E_FAIL);
}

TEST_F(SampleNetworkTest, EdgeSourcesNameTheFieldsOfTheirStreetNames) {
  const auto network = Open("levels-three");
  // Indexes 0 to 2 are the edge sources of the three levels, and each must name the field of its
  // own table. The junctions, at index 3, have no directions in this sample.
  for (int32_t level = 0; level < 3; ++level) {
    const auto source = Ask(network, &INetworkDataset::GetSource, level);
    const auto directions = Ask(source, &INetworkSource::GetNetworkSourceDirections);
    ASSERT_TRUE(directions) << level;
    const auto names = Ask(directions, &INetworkSourceDirections::GetStreetNameFields);
    ASSERT_EQ(Ask(names, &IArray::GetCount), 1);
    const auto first = Ask(names, &IArray::GetElement, 0).As<IStreetNameFields>();
    // The name is that of the column in the table, not that of the definition, which is called
    // StreetName in the description.
    EXPECT_EQ(Ask(first, &IStreetNameFields::GetStreetNameFieldName), u"NAME");
    EXPECT_EQ(Ask(first, &IStreetNameFields::GetPriority), 1);
    // Length and Time are read otherwise; nothing else is mapped.
    EXPECT_FALSE(Ask(directions, &INetworkSourceDirections::GetAttributeFieldMappings));
  }
  const auto junctions = Ask(network, &INetworkDataset::GetSource, 3);
  EXPECT_FALSE(Ask(junctions, &INetworkSource::GetNetworkSourceDirections));
}

// These two texts must occur in the sample's description letter by letter, or the edits that
// search for them are reported as not found. The definition's text stops before the rest of its
// attributes, so a new definition can be put in front of it.
constexpr std::string_view kStreetNameDef = R"(<jvx:FieldDef name="StreetName" )";
constexpr std::string_view kStreetNameMapping = R"(<jvx:Param name="name" value="StreetName" />)";

// A street name whose field the table lacks leaves its sources without directions, and only those;
// the network opens all the same.
TEST_F(SampleNetworkTest, DirectionsThatNameNoFieldLeaveOnlyTheirSourcesWithout) {
  // Each case breaks the mapping for one kind of source. The first replaces the field of the
  // edges' street name, which costs all three levels their directions. The second adds a mapping
  // for the junctions and puts the searched tag back behind it, and the edges must keep theirs.
  const struct {
    const char* mapping;
    std::string_view text;
    std::string_view replacement;
    std::vector<bool> directions;  // of the three edge sources, the junctions and the turns
  } kCases[] = {
      {"edges",
       kStreetNameMapping,
       R"(<jvx:Param name="name" value="NoSuchField" />)",
       {false, false, false, false, false}},
      {"junctions",
       "<dd:RoadGroups>",
       R"(<dd:JunctionAttributesMapping>
         <jvx:Param name="name" value="NoSuchField" />
       </dd:JunctionAttributesMapping>
       <dd:RoadGroups>)",
       {true, true, true, false, false}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.mapping);
    ComPtr<INetworkDataset> network;
    ASSERT_NO_THROW(network = OpenCopy("levels-three", c.text, c.replacement));
    std::vector<bool> directions;
    for (int32_t i = 0; i < 5; ++i) {
      const auto source = Ask(network, &INetworkDataset::GetSource, i);
      directions.push_back(Ask(source, &INetworkSource::GetNetworkSourceDirections) != nullptr);
    }
    EXPECT_EQ(directions, c.directions);
    // Both are released before the next round copies the sample over the same folder, so that no
    // open network stands over files that are being rewritten.
    network = nullptr;
    workspace_ = nullptr;
  }
}

TEST_F(SampleNetworkTest, NumberedMappingsGiveFurtherStreetNamesByPriority) {
  // The digit at the end of a name groups the parameters: "name1" and "prefix1" form one further
  // street name, whose priority is 2, after the plain "name" with 1. "kind" belongs to no such
  // group, and "nowhere" refers to something that is no field of the table.
  const auto network = OpenCopy("levels-three", R"(<jvx:Param name="name" value="StreetName" />)",
                                R"(<jvx:Param name="name" value="StreetName" />
                                   <jvx:Param name="name1" value="RoadType" />
                                   <jvx:Param name="prefix1" value="StreetName" />
                                   <jvx:Param name="kind" value="RoadType" />
                                   <jvx:Param name="nowhere" value="Speed" />)");
  const auto directions = Ask(Ask(network, &INetworkDataset::GetSource, 0),
                              &INetworkSource::GetNetworkSourceDirections);
  const auto names = Ask(directions, &INetworkSourceDirections::GetStreetNameFields);
  ASSERT_EQ(Ask(names, &IArray::GetCount), 2);
  const auto second = Ask(names, &IArray::GetElement, 1).As<IStreetNameFields>();
  EXPECT_EQ(Ask(second, &IStreetNameFields::GetStreetNameFieldName), u"TYPE");
  EXPECT_EQ(Ask(second, &IStreetNameFields::GetPrefixFieldName), u"NAME");
  EXPECT_EQ(Ask(second, &IStreetNameFields::GetPriority), 2);
  const auto first = Ask(names, &IArray::GetElement, 0).As<IStreetNameFields>();
  // The prefix belongs to the group with the digit 1 and must not spill over to the first street
  // name, which has none.
  EXPECT_EQ(Ask(first, &IStreetNameFields::GetPrefixFieldName), u"");

  // What is left over and names a field is quoted as it is.
  const auto mappings = Ask(directions, &INetworkSourceDirections::GetAttributeFieldMappings);
  // Just one mapping is left: the parameters that were used for street names are not repeated, and
  // the one that names no field is dropped without an error.
  ASSERT_EQ(Ask(mappings, &IArray::GetCount), 1);
  const auto kind = Ask(mappings, &IArray::GetElement, 0).As<IAttributeFieldMapping>();
  EXPECT_EQ(Ask(kind, &IAttributeFieldMapping::GetAttributeName), u"kind");
  // Asked for the direction against the edge, though the description gives one parameter: the same
  // field serves both directions.
  EXPECT_EQ(Ask(kind, &IAttributeFieldMapping::GetFieldName, EdgeDirection::kAgainst), u"TYPE");
}

// Gives an empty pointer when the source has directions but no shields, so tests can tell that
// case apart. The source must have directions, as they are asked without a check.
ComPtr<IShields> EdgeShields(INetworkDataset& network, int32_t source = 0) {
  const auto directions = Ask(Ask(&network, &INetworkDataset::GetSource, source),
                              &INetworkSource::GetNetworkSourceDirections);
  const auto shields = Ask(directions, &INetworkSourceDirections::GetShields);
  return shields ? shields.As<IShields>() : nullptr;
}

TEST_F(SampleNetworkTest, ACombinedShieldFieldIsTakenAsItIs) {
  // A "shield" without a "shield_num" beside it means that one field holds type and number
  // together.
  const auto network = OpenCopy("levels-three", Edits{{kStreetNameMapping, R"(
      <jvx:Param name="name" value="StreetName" /><jvx:Param name="shield" value="StreetName" />)"}});
  const auto shields = EdgeShields(*network);
  ASSERT_TRUE(shields);
  EXPECT_TRUE(Ask(shields, &IShields::GetUseCombinedField));
  EXPECT_EQ(Ask(shields, &IShields::GetCombinedFieldName), u"NAME");
  EXPECT_EQ(Ask(shields, &IShields::GetShieldTypeFieldName), u"");
  // On the upper levels the same mapping names the field of their own table.
  EXPECT_EQ(Ask(EdgeShields(*network, 1), &IShields::GetCombinedFieldName), u"NAME");
  // The shields are no attribute of directions.
  EXPECT_FALSE(Ask(Ask(Ask(network, &INetworkDataset::GetSource, 0),
                       &INetworkSource::GetNetworkSourceDirections),
                   &INetworkSourceDirections::GetAttributeFieldMappings));
}

TEST_F(SampleNetworkTest, ShieldTypesAreDescribedByTheirLookupTable) {
  // A lookup table with two kinds and a row for any other. It is written before the sample is
  // copied into the same folder, and the copy leaves it there.
  kit::WriteTable(folder_ / "kinds.jvx",
                  {.fields = {{"KEY", kit::FieldType::kText}, {"TEXT", kit::FieldType::kText}},
                   .rows = {{"highway", "Highway"}, {"*", "Any road"}, {"major", "Major road"}}});
  // The new definition ends in the text that it replaces, so the street name's definition goes on
  // after it unharmed. The shield's value is a lookup that finds the text by the road type.
  const std::string_view type_def =
      R"(<jvx:FieldDef name="Shield" type="String" value="kinds.TEXT WHERE kinds.KEY = RoadType" />
         <jvx:FieldDef name="StreetName" )";
  const std::string_view mappings = R"(<jvx:Param name="name" value="StreetName" />
      <jvx:Param name="shield_num" value="StreetName" /><jvx:Param name="shield" value="Shield" />)";
  const auto network = OpenCopy("levels-three", Edits{{"</net:Sources>", R"(</net:Sources>
          <net:Tables><jvx:TableDef id="Kinds" href="kinds.jvx" /></net:Tables>)"},
                                                      {kStreetNameDef, type_def},
                                                      {kStreetNameMapping, mappings}});
  const auto shields = EdgeShields(*network);
  ASSERT_TRUE(shields);
  EXPECT_FALSE(Ask(shields, &IShields::GetUseCombinedField));
  // The type field is the column by which the lookup table is searched, not the result of the
  // lookup: the edge gives the key, and the descriptions below translate it.
  EXPECT_EQ(Ask(shields, &IShields::GetShieldTypeFieldName), u"TYPE");
  EXPECT_EQ(Ask(shields, &IShields::GetShieldNumberFieldName), u"NAME");
  // The table has three rows, but the one with "*" fits no single type and is left out. The others
  // keep their order, so index 1 is the third row, "major".
  ASSERT_EQ(Ask(shields, &IShields::GetShieldDescriptionCount), 2);
  Bstr type;
  Bstr text;
  ASSERT_EQ(shields->GetShieldDescription(1, type.Put(), text.Put()), S_OK);
  EXPECT_EQ(type.view(), u"major");
  EXPECT_EQ(text.view(), u"Major road");
  // Level 1 has no Shield definition: its shields fail, and its directions stand without them.
  EXPECT_FALSE(EdgeShields(*network, 1));
  const auto upper = Ask(Ask(network, &INetworkDataset::GetSource, 1),
                         &INetworkSource::GetNetworkSourceDirections);
  ASSERT_TRUE(upper);
  EXPECT_EQ(Ask(Ask(upper, &INetworkSourceDirections::GetStreetNameFields), &IArray::GetCount), 1);
}

TEST_F(SampleNetworkTest, NamedZonesConvertWithDaylightSaving) {
  const auto query = Open("timed-named-zone").As<INetworkQuery2>();
  constexpr double kHour = 1.0 / 24;
  // Each row is read in both directions. Noon in summer is two hours ahead of UTC and so gives
  // 10:00, and noon in winter is one hour ahead and gives 11:00. The offset must thus be chosen by
  // the date and not fixed for the zone.
  const struct {
    uint32_t zone;
    double local;
    double utc;
  } kCases[] = {
      {1, 45488.5, 45488.5 - 2 * kHour},  // summer
      {1, 45306.5, 45306.5 - kHour},      // winter
      {0, 45488.5, 45488.5},              // the first zone is never converted
  };
  for (const auto& c : kCases) {
    // An hour is a 24th of a day, which a double cannot hold exactly; the tolerance of 1e-9 days
    // is below a tenth of a millisecond.
    EXPECT_NEAR(Ask(query, &INetworkQuery2::ZoneLocalToUtc, c.zone, c.local), c.utc, 1e-9);
    EXPECT_NEAR(Ask(query, &INetworkQuery2::ZoneUtcToLocal, c.zone, c.utc), c.local, 1e-9);
  }
  uint8_t in_use = 0;
  uint32_t state = 0;
  ASSERT_EQ(query.As<IJVXNetworkHelper>()->GetTimeZoneState(&in_use, &state), S_OK);
  EXPECT_EQ(in_use, 1);
  EXPECT_EQ(state, 4u);
}

TEST_F(SampleNetworkTest, ZonesWithoutNamesLeaveTimesAsTheyAre) {
  const auto query = Open("timed-unnamed-zones").As<INetworkQuery2>();
  // The conversion succeeds and changes nothing, so callers need no special case for such
  // networks, although zone 1 exists in the one before.
  EXPECT_EQ(Ask(query, &INetworkQuery2::ZoneLocalToUtc, 1u, 45488.5), 45488.5);
  const auto element = MakeCom<RecordingJunction>();
  uint32_t zone = 0;
  // Asking for the zone of an element is an error where the conversion is not, since there is no
  // zone to report. A missing element is refused first and with another code.
  EXPECT_EQ(query->GetElementTimeZone(element->element(), &zone), kErrorTimeZonesNotInUse);
  EXPECT_EQ(query->GetElementTimeZone(nullptr, &zone), E_INVALIDARG);
}

TEST_F(SampleNetworkTest, LimitedRestrictionsCompareWithTheirParameter) {
  // The plain restriction is replaced by two that hold a number: 3.5 under Height and 2.5 under
  // Weight for each edge. The limit to compare it with comes from the host through a parameter.
  const auto network = OpenCopy(
      "weights-first-format",
      R"(<jvx:FieldDef name="Private" type="Boolean" value="streets.PRIVATE" usagetype="restriction" />)",
      R"(<jvx:FieldDef name="Height" type="Float" value="3.5" usagetype="restrictionminallowed" />
         <jvx:FieldDef name="Weight" type="Float" value="2.5" usagetype="restrictionmaxallowed" />)");
  // The value that the host sees is a boolean, the outcome of the comparison, and not the number
  // that is stored.
  const auto restricted = [&](std::u16string_view name) {
    const Variant value = EdgeValue(*network, name, 0, 0);
    EXPECT_EQ(value.vt, VT_BOOL);
    return value.boolVal == VARIANT_TRUE;
  };
  // Each such attribute has one parameter, which is its limit. The returned object is the
  // attribute's own, so setting its value takes effect on later reads without handing anything
  // back.
  const auto limit = [&](const char16_t* name) {
    const auto attribute = Ask(network, &INetworkDataset::GetAttributeByName, name);
    const auto parameters =
        Ask(attribute.As<INetworkAttribute2>(), &INetworkAttribute2::GetParameters);
    EXPECT_EQ(Ask(parameters, &IArray::GetCount), 1);
    return Ask(parameters, &IArray::GetElement, 0).As<INetworkAttributeParameter>();
  };
  // A limit that is not set restricts nothing.
  EXPECT_FALSE(restricted(u"Height"));
  EXPECT_FALSE(restricted(u"Weight"));
  const auto height = limit(u"Height");
  const auto weight = limit(u"Weight");
  // Height restricts when its 3.5 is above the limit, Weight when its 2.5 is below it. A limit of
  // 3.0 restricts both, 3.5 frees Height because equal is allowed, 2.0 frees Weight, and 2.5 frees
  // Weight for being equal while Height stays restricted.
  for (const auto& [value, height_restricted, weight_restricted] :
       {std::tuple{3.0, true, true}, {3.5, false, true}, {2.0, true, false}, {2.5, true, false}}) {
    ASSERT_EQ(height->PutValue(Variant(value)), S_OK);
    ASSERT_EQ(weight->PutValue(Variant(value)), S_OK);
    EXPECT_EQ(restricted(u"Height"), height_restricted) << value;
    EXPECT_EQ(restricted(u"Weight"), weight_restricted) << value;
  }
  // A forward star tests its restrictions without values of the host's kind, and reads the limit
  // again each time: the host may change it between two queries.
  const auto query = network.As<INetworkQuery>();
  const auto star = Ask(query, &INetworkQuery::CreateForwardStar).As<INetworkForwardStarEx>();
  ASSERT_EQ(star.As<INetworkForwardStarSetup>()->AddRestrictionAttribute(
                Ask(network, &INetworkDataset::GetAttributeByName, u"Height").get()),
            S_OK);
  Counted<CEdgeSourceI> edges;
  ASSERT_EQ(network.As<IJVXNetworkHelper>()->GetEdgeSource(0, &edges), S_OK);
  // The star wants an id and an orientation, so the directed edge 0 is turned into both first. The
  // element is then bound by the star and not by the query.
  const EdgeIdentity id = edges->EIDFromDirectedEdge(0, edges->IsReversed(0));
  const auto edge = Ask(query, &INetworkQuery::CreateNetworkElement,
                        static_cast<int32_t>(NetworkElementType::kEdge));
  ASSERT_EQ(star->QueryEdge(id.eid, id.orientation, edge.get()), S_OK);
  for (const auto& [value, height_restricted] :
       {std::pair{3.0, true}, {3.5, false}, {2.0, true}, {4.0, false}}) {
    // The restriction was added to the star before these changes, and the edge was bound before
    // them too. An outcome that the star had kept from the first test would fail in the second
    // round.
    ASSERT_EQ(height->PutValue(Variant(value)), S_OK);
    EXPECT_EQ(Ask(star.As<INetworkForwardStar>(), &INetworkForwardStar::IsRestricted, edge.get()) !=
                  VARIANT_FALSE,
              height_restricted)
        << value;
  }
}

// Weights files number the restrictions 6, 7 and 8 as well: as plain ones, upper and lower limits.
TEST_F(SampleNetworkTest, TheSecondNumberingOfRestrictionsGivesTheSameKinds) {
  kit::NetworkModel model = kit::DrawNetwork("A---B");
  for (const auto& [name, usage] : {std::pair{"Closed", 6}, {"Height", 7}, {"Width", 8}}) {
    // Each attribute is given the value 3 and stored as a weight, under the numbers 6, 7 and 8 as
    // the usage. The cast is needed because the kit has no name for these numbers here.
    model.attributes.push_back(
        {.name = name, .usage = static_cast<kit::Usage>(usage), .values = {3}, .stored = true});
  }
  const WrittenNetwork written(std::move(model));
  const auto network =
      OpenIn(written.folder.path(), FileSystemPath(written.paths.description).GetBaseName());
  // An empty limit stands for a plain restriction, which must have no parameter at all. For the
  // other two kinds the single parameter is set before the value is read.
  const auto restricted = [&](const char16_t* name, std::optional<double> limit) {
    const auto attribute = Ask(network, &INetworkDataset::GetAttributeByName, name);
    EXPECT_EQ(Ask(attribute, &INetworkAttribute::GetUsageType),
              NetworkAttributeUsageType::kRestriction);
    const auto parameters =
        Ask(attribute.As<INetworkAttribute2>(), &INetworkAttribute2::GetParameters);
    EXPECT_EQ(Ask(parameters, &IArray::GetCount), limit ? 1 : 0);
    if (limit) {
      EXPECT_EQ(Ask(parameters, &IArray::GetElement, 0)
                    .As<INetworkAttributeParameter>()
                    ->PutValue(Variant(*limit)),
                S_OK);
    }
    const Variant value = EdgeValue(*network, name, 0, 0);
    EXPECT_EQ(value.vt, VT_BOOL);
    return value.boolVal != VARIANT_FALSE;
  };
  EXPECT_TRUE(restricted(u"Closed", std::nullopt));
  // The stored 3 is compared with a limit on either side of it. Above 2 it restricts Height and
  // below 4 it restricts Width, while the opposite limits leave each free, so the two kinds cannot
  // be swapped without a failure.
  EXPECT_TRUE(restricted(u"Height", 2.0));  // 3 above the limit
  EXPECT_FALSE(restricted(u"Height", 4.0));
  EXPECT_TRUE(restricted(u"Width", 4.0));  // 3 below it
  EXPECT_FALSE(restricted(u"Width", 2.0));
}

TEST_F(SampleNetworkTest, AnEdgesRestrictionsAreTestedInTurnUntilOneHoldsOrFails) {
  const auto network = OpenCopy(
      "weights-first-format",
      R"(<jvx:FieldDef name="Private" type="Boolean" value="streets.PRIVATE" usagetype="restriction" />)",
      R"(<jvx:FieldDef name="Height" type="Float" value="3.5" usagetype="restrictionminallowed" />)");
  const auto helper = network.As<IJVXNetworkHelper>();
  std::vector<int32_t> restrictions;
  for (uint32_t i = 0; i < Ask(network, &INetworkDataset::GetAttributeCount); ++i) {
    const auto attribute = Ask(network, &INetworkDataset::GetAttribute, static_cast<int32_t>(i));
    if (Ask(attribute, &INetworkAttribute::GetUsageType) ==
        NetworkAttributeUsageType::kRestriction) {
      restrictions.push_back(Ask(attribute, &INetworkAttribute::GetID));
    }
  }
  // The point of the test is a list in which an earlier attribute may decide before a later one is
  // read, so a few restrictions are needed.
  ASSERT_GE(restrictions.size(), 3u);
  const auto parameters =
      Ask(Ask(network, &INetworkDataset::GetAttributeByName, u"Height").As<INetworkAttribute2>(),
          &INetworkAttribute2::GetParameters);
  // The limit equals the stored value, and equal is allowed, so Height restricts no edge. Whether
  // an edge is restricted then depends on the other attributes, and both outcomes can occur.
  ASSERT_EQ(Ask(parameters, &IArray::GetElement, 0)
                .As<INetworkAttributeParameter>()
                ->PutValue(Variant(3.5)),
            S_OK);
  constexpr int32_t kUnknown = 9999;
  Counted<CEdgeSourceI> edges;
  ASSERT_EQ(helper->GetEdgeSource(0, &edges), S_OK);
  std::set<bool> seen;
  for (DirectedEdge edge = 0; edge < edges->GetDirectedEdgeCount(); ++edge) {
    // The expected outcome is worked out one attribute at a time, without a shortcut, as the
    // reference for the call that tests them together.
    bool any = false;
    for (const int32_t id : restrictions) {
      bool one = false;
      ASSERT_EQ(helper->GetEdgeRestriction(0, edge, id, &one), S_OK);
      any = any || one;
    }
    seen.insert(any);
    // Set to the opposite of what is expected, so that a call that succeeds without writing its
    // answer is caught.
    bool restricted = !any;
    EXPECT_EQ(helper->GetEdgeRestrictions(0, edge, restrictions, &restricted), S_OK);
    EXPECT_EQ(restricted, any) << edge;
    // An attribute after one that holds is not reached; one that is reached fails the call.
    std::vector<int32_t> ending = restrictions;
    // The unknown attribute stands last. For a restricted edge the call has its answer before it
    // gets there and succeeds; for a free edge it must read that far and fails. This shows both
    // the order and the early end.
    ending.push_back(kUnknown);
    EXPECT_EQ(helper->GetEdgeRestrictions(0, edge, ending, &restricted),
              any ? S_OK : kErrorAttributeIdNotMapped)
        << edge;
  }
  // Makes sure that the loop met edges of both kinds, without which one half of the expectations
  // above would never have been tested.
  EXPECT_THAT(seen, ::testing::ElementsAre(false, true));
  bool restricted = true;
  // Nothing to test means nothing is restricted, and the answer is written even then: the flag was
  // true before the call.
  EXPECT_EQ(helper->GetEdgeRestrictions(0, 0, {}, &restricted), S_OK);
  EXPECT_FALSE(restricted);
  EXPECT_EQ(helper->GetEdgeRestrictions(77, 0, restrictions, &restricted), kErrorBadSourceId);
  EXPECT_EQ(helper->GetEdgeRestrictions(0, 0, restrictions, nullptr), E_POINTER);
}

// The restriction ids of a network, the limits among them or not.
std::vector<int32_t> RestrictionIds(INetworkDataset& network, bool limits) {
  std::vector<int32_t> ids;
  for (uint32_t i = 0; i < Ask(&network, &INetworkDataset::GetAttributeCount); ++i) {
    const auto attribute = Ask(&network, &INetworkDataset::GetAttribute, static_cast<int32_t>(i));
    // Limits are told by their name, since the usage type is the same for both kinds. The tests
    // that call this must name their limits accordingly.
    const bool limit =
        Ask(attribute, &INetworkAttribute::GetName).find(u"Height") != std::u16string::npos;
    if (Ask(attribute, &INetworkAttribute::GetUsageType) ==
            NetworkAttributeUsageType::kRestriction &&
        (limits || !limit)) {
      ids.push_back(Ask(attribute, &INetworkAttribute::GetID));
    }
  }
  return ids;
}

TEST_F(SampleNetworkTest, TheRestrictionsOfManyEdgesAreThoseOfEachEdgeOrLeftToEachEdge) {
  const auto network = OpenCopy(
      "weights-first-format",
      R"(<jvx:FieldDef name="Private" type="Boolean" value="streets.PRIVATE" usagetype="restriction" />)",
      R"(<jvx:FieldDef name="Private" type="Boolean" value="streets.PRIVATE" usagetype="restriction" />
         <jvx:FieldDef name="Height" type="Float" value="3.5" usagetype="restrictionminallowed" />)");
  const auto helper = network.As<IJVXNetworkHelper>();
  // Without the limit, as the outcome of a limit depends on a parameter and cannot be taken from
  // what is stored for the edges.
  const std::vector<int32_t> plain = RestrictionIds(*network, false);
  ASSERT_GE(plain.size(), 2u);
  Counted<CEdgeSourceI> source;
  ASSERT_EQ(helper->GetEdgeSource(0, &source), S_OK);
  std::vector<DirectedEdge> edges;
  std::vector<uint8_t> each;
  // Counts down through an unsigned number: the test comes before the decrement, so the loop ends
  // after edge 0 and does not wrap. The falling order also shows that answers are placed by the
  // position in the request and not by the number of the edge.
  for (DirectedEdge edge = source->GetDirectedEdgeCount(); edge-- > 0;) {
    bool restricted = false;
    ASSERT_EQ(helper->GetEdgeRestrictions(0, edge, plain, &restricted), S_OK);
    edges.push_back(edge);
    each.push_back(restricted ? 1 : 0);
  }
  // A sample in which each edge was free, or each restricted, would let an answer of one constant
  // pass.
  ASSERT_THAT(std::set<uint8_t>(each.begin(), each.end()), ElementsAre(0, 1));
  // Filled with a value that is neither 0 nor 1, so any edge that the call leaves out shows in the
  // comparison.
  std::vector<uint8_t> all(edges.size(), 7);
  bool stored = false;
  EXPECT_EQ(helper->GetRestrictionsOfEdges(0, edges, plain, all, &stored), S_OK);
  EXPECT_EQ(all, each);
  EXPECT_TRUE(stored);
  // With no attributes each entry becomes 0, replacing the answers of the call before. The last
  // out parameter may be left out.
  EXPECT_EQ(helper->GetRestrictionsOfEdges(0, edges, {}, all, nullptr), S_OK);
  EXPECT_THAT(std::set<uint8_t>(all.begin(), all.end()), ElementsAre(0));

  // Where only the edges one by one tell it: a limit, an attribute that fails, a bad source.
  std::vector<int32_t> unknown = plain;
  unknown.push_back(9999);
  // S_FALSE is no failure but tells the caller to go edge by edge. There the limit is compared
  // with its parameter, and the unknown attribute or bad source gets its proper error code, which
  // this call does not give.
  for (const auto& attributes : {RestrictionIds(*network, true), unknown}) {
    EXPECT_EQ(helper->GetRestrictionsOfEdges(0, edges, attributes, all, nullptr), S_FALSE);
  }
  EXPECT_EQ(helper->GetRestrictionsOfEdges(77, edges, plain, all, nullptr), S_FALSE);
  // The answers are now one short of the edges. This is a mistake of the caller and gets an error,
  // unlike the cases that are handed back with S_FALSE.
  all.pop_back();
  EXPECT_EQ(helper->GetRestrictionsOfEdges(0, edges, plain, all, nullptr), E_INVALIDARG);
}

TEST_F(SampleNetworkTest, ANetworkWithoutLengthDoesNotOpen) {
  // Length is required, as is a table with the id "streets". In both cases the definition is still
  // there under another name, so it is the name that the open depends on.
  EXPECT_EQ(RESULT_OF(OpenCopy("smallest", R"(name="Length")", R"(name="Distance")")), E_FAIL);
  EXPECT_EQ(RESULT_OF(OpenCopy("levels-two", R"(<jvx:TableDef id="streets")",
                               R"(<jvx:TableDef id="roads")")),
            E_FAIL);
}

// A streets table whose database opens but whose table does not tells the host why, as a failure
// of the dataset's interface; a file that does not open as a database fails the open with its code
// alone.
TEST_F(SampleNetworkTest, AStreetsTableThatDoesNotOpenSaysWhyAsTheDatasetsFailure) {
  std::filesystem::copy(kit::SamplesFolder() / "networks/smallest", folder_.path());
  // A copied file keeps the permissions of the sample, which may be read-only. Writing is allowed
  // here because the test replaces the content several times.
  std::filesystem::permissions(folder_ / "streets.jvx", std::filesystem::perms::owner_write,
                               std::filesystem::perm_options::add);
  const std::string intact = kit::ReadFile(folder_ / "streets.jvx");
  const auto open = [&](const std::string& streets) {
    kit::WriteFile(folder_ / "streets.jvx", streets);
    workspace_ = host::OpenWorkspace(factory_.As<IWorkspaceFactory>(), folder_.path().string());
    // The error object belongs to the thread and may still hold that of an earlier failure. It is
    // cleared so that what is read after the call can just have come from the call.
    SetErrorInfo(nullptr);
    ComPtr<IDataset> network;
    // Asks the container directly, because the other way of opening throws and this test needs the
    // code together with the error object.
    const HRESULT result = workspace_->helper().As<IDatasetContainer2>()->GetDatasetByName(
        DatasetType::kNetworkDataset, u"town", network.Put());
    ComPtr<IErrorInfo> info;
    GetErrorInfo(info.Put());
    return std::pair(result, info);
  };

  // A version that the table knows nothing of, which the database leaves to the table.
  std::string other_version = intact;
  // Changes one byte right behind the signature. The file is otherwise whole, so the database
  // layer accepts it and the table is the one to refuse.
  other_version.at(4) = 0x01;
  const auto [result, info] = open(other_version);
  EXPECT_EQ(result, E_FAIL);
  ASSERT_TRUE(info);
  GUID iid = {};
  EXPECT_EQ(info->GetGUID(&iid), S_OK);
  // The error names the interface that reports it, the dataset's, and not one of the layer where
  // the table failed to open.
  EXPECT_EQ(iid, INetworkDataset::kIid);
  Bstr description;
  EXPECT_EQ(info->GetDescription(description.Put()), S_OK);
  EXPECT_EQ(description.view(), u"Failed to open jvx file (" + kit::WindowsPath(folder_.path()) +
                                    u"\\streets.jvx). not supported");

  // The signature and the version alone: no header for the database to read.
  EXPECT_EQ(open(intact.substr(0, 8)), std::pair(E_FAIL, ComPtr<IErrorInfo>()));
  // The unchanged content opens in the same folder through the same steps, so the failures before
  // came from the changed bytes.
  EXPECT_EQ(open(intact).first, S_OK);
}

// Asked for several features at once, the host gets for each the one edge that asking for the
// feature alone gives: the one along its shape.
TEST_F(SampleNetworkTest, EdgesByOidsAreTheEdgesOfEachOidInTurn) {
  const auto query = Open("levels-three").As<INetworkQuery>();
  // Takes the direction along with the id, because both directions of a street share the id and
  // the id alone would not show which one was given.
  const auto seen = [](const ComPtr<IEnumNetworkElement>& edges) {
    std::vector<std::pair<uint32_t, EdgeDirection>> eids;
    while (const auto edge = Ask(edges, &IEnumNetworkElement::Next)) {
      eids.emplace_back(Ask(edge, &INetworkElement::GetEID),
                        Ask(edge.As<INetworkEdge>(), &INetworkEdge::GetDirection));
    }
    return eids;
  };
  std::vector<uint32_t> oids;
  // The edge is declared in the condition of the loop, which therefore ends at the empty pointer
  // after the last element.
  for (const auto edges = Ask(query, &INetworkQuery::QueryElementsBySource, 0u);
       const auto edge = Ask(edges, &IEnumNetworkElement::Next);) {
    oids.push_back(Ask(edge, &INetworkElement::GetOID));
  }
  ASSERT_GE(oids.size(), 10u);
  // Put among the known ones and not at the end, so that the walk has to go on after a feature
  // without an edge.
  oids.insert(oids.begin() + 3, 99999);  // no feature of the level

  const auto array = CreateHostInstance<ILongArray>(kLongArrayClass);
  std::vector<std::pair<uint32_t, EdgeDirection>> one_by_one;
  for (const uint32_t oid : oids) {
    ASSERT_EQ(array->Add(static_cast<int32_t>(oid)), S_OK);
    const auto alone = seen(Ask(query, &INetworkQuery::QueryElementsByOID, 0u, oid));
    EXPECT_EQ(alone.size(), oid == 99999 ? 0u : 1u) << oid;
    one_by_one.insert(one_by_one.end(), alone.begin(), alone.end());
  }
  // The combined answer must be the single ones joined in the order of the request, with the
  // unknown feature leaving no gap and no error.
  EXPECT_EQ(seen(Ask(query, &INetworkQuery::QueryElementsByOIDs, 0u, array.get())), one_by_one);
  EXPECT_THAT(one_by_one, ::testing::Each(::testing::Field(
                              &std::pair<uint32_t, EdgeDirection>::second, EdgeDirection::kAlong)));
}

TEST_F(SampleNetworkTest, TheTurnsOfAFeatureComeFromTheHostsTurnsTable) {
  const auto network = Open("turns-two-edge");
  Counted<CTurnSourceI> turns;
  ASSERT_EQ(network.As<IJVXNetworkHelper>()->GetTurnSource(&turns), S_OK);
  // The turns of the sample must match their table; the lookups by feature below are tested for
  // that state.
  ASSERT_EQ(turns->GetSourceState(), TurnSourceState::kCurrent);
  std::set<uint32_t> oids;
  const Counted<CTurnEnumI> all = turns->GetTurnEnum();
  while (const std::optional<TurnRecord> turn = all->Next()) oids.insert(turns->GetTurnOID(*turn));
  ASSERT_FALSE(oids.empty());
  uint32_t found = 0;
  // Asks the other way round, from the feature to its turns, and checks that each one found leads
  // back to the same feature.
  for (const uint32_t oid : oids) {
    const Counted<CTurnEnumI> of_feature =
        turns->GetTurnsByOID(oid, CTurnSourceI::kTurnTableSource);
    while (const std::optional<TurnRecord> turn = of_feature->Next()) {
      EXPECT_EQ(turns->GetTurnOID(*turn), oid);
      ++found;
    }
  }
  EXPECT_GT(found, 0u);
  EXPECT_EQ(Ask(Ask(network, &INetworkDataset::GetSourceByID, 1024u), &INetworkSource::GetName),
            u"JVX Turn Source");

  // The host asks for the turns of one feature, or of several at once.
  const auto query = network.As<INetworkQuery>();
  // Also checks the type of each element, as the lookup by OID is the same call that gives edges
  // for an edge source; the source id 1024 makes the difference.
  const auto count = [](const ComPtr<IEnumNetworkElement>& elements) {
    uint32_t turns = 0;
    while (const auto turn = Ask(elements, &IEnumNetworkElement::Next)) {
      EXPECT_EQ(Ask(turn, &INetworkElement::GetElementType), NetworkElementType::kTurn);
      ++turns;
    }
    return turns;
  };
  const auto array = CreateHostInstance<ILongArray>(kLongArrayClass);
  uint32_t one_by_one = 0;
  for (const uint32_t oid : oids) {
    ASSERT_EQ(array->Add(static_cast<int32_t>(oid)), S_OK);
    one_by_one += count(Ask(query, &INetworkQuery::QueryElementsByOID, 1024u, oid));
  }
  EXPECT_EQ(one_by_one, found);
  // Three ways must agree on the number: the engine's source, the host's query for each feature
  // and its query for all of them at once.
  EXPECT_EQ(count(Ask(query, &INetworkQuery::QueryElementsByOIDs, 1024u, array.get())), found);
}

// Both read the same weight; only the traffic time follows the hourly speeds of the network.
TEST_F(SampleNetworkTest, TimeStaysStaticAtATimeWhileTrafficTimeFollowsTheHours) {
  const auto network = Open("timed-speeds");
  const auto query = network.As<INetworkQuery>();
  const int32_t time =
      Ask(Ask(network, &INetworkDataset::GetAttributeByName, u"Time"), &INetworkAttribute::GetID);
  const int32_t traffic_time =
      Ask(Ask(network, &INetworkDataset::GetAttributeByName, u"TrafficTime"),
          &INetworkAttribute::GetID);
  const auto edge = Ask(query, &INetworkQuery::CreateNetworkElement,
                        static_cast<int32_t>(NetworkElementType::kEdge))
                        .As<INetworkEdge2>();
  // Reads the value of the whole edge for a departure at the given hour of one day, so that two
  // calls differ in nothing but the hour.
  const auto at = [&](int32_t attribute, int hour) {
    Variant value;
    EXPECT_EQ(
        edge->GetAttributeValueOfPartAtTime(
            0, 1, attribute, *OleDateFromParts({.year = 2024, .month = 1, .day = 10, .hour = hour}),
            NetworkTimeUsage::kDeparture, value.Put()),
        S_OK);
    return value.ToDouble();
  };
  const auto plain = [&](int32_t attribute) {
    Variant value;
    EXPECT_EQ(edge->GetAttributeValueOfPart(0, 1, attribute, value.Put()), S_OK);
    return value.ToDouble();
  };
  uint32_t changing = 0;
  const uint32_t count =
      Ask(query, &INetworkQuery::GetElementCount, static_cast<int32_t>(NetworkElementType::kEdge));
  // The ids of the streets start at 2 and go up by 2, and each direction counts as an element.
  // With 4 elements the loop takes 2 and 4, the two streets, and ends at 5.
  for (uint32_t eid = 2; eid <= count + 1; eid += 2) {
    ASSERT_EQ(query->QueryEdgeByEID(eid, EdgeDirection::kAlong, edge.As<INetworkElement>().get()),
              S_OK);
    EXPECT_DOUBLE_EQ(at(time, 3), plain(time)) << eid;
    EXPECT_DOUBLE_EQ(at(time, 8), plain(time)) << eid;
    // Not every street needs an hourly speed of its own, so it is enough that the value differs
    // between the two hours on some of them. The plain time must be the same at both hours for
    // each one.
    if (at(traffic_time, 3) != at(traffic_time, 8)) ++changing;
  }
  EXPECT_GT(changing, 0u);
}

// A network that stores a static time beside the time of its road-group speeds reads the static
// one for as long as the speeds are the stored ones.
TEST_F(SampleNetworkTest, TheStaticTimeStandsInWhileTheSpeedsAreTheStoredOnes) {
  const WrittenNetwork written(
      kit::DrawNetwork("A---B"),
      {.speeds_table = true, .edit_description = [](kit::NetworkDescription& description) {
         // The extra field stores 42 seconds, a number unlike the time that the speeds give, so
         // the result shows which of the two was read.
         description.levels[0].fields.push_back({"statictime", "Float", "42", "seconds", "cost"});
       }});
  const auto network =
      OpenIn(written.folder.path(), FileSystemPath(written.paths.description).GetBaseName());
  const auto seconds = [&] { return EdgeValue(*network, u"Time", 0, 0).ToDouble(); };
  EXPECT_FLOAT_EQ(seconds(), 42);

  // Sets the speed for the road groups from outside, as the host would. A null value takes the
  // change back.
  const auto push = [&](const Variant& speed) { PushRoadGroupSpeeds(*network, speed); };
  push(Variant(5.0));
  const double slow = seconds();
  EXPECT_NE(slow, 42);
  push(Variant(10.0));
  // The time is inverse to the speed: from 5 to 10 it halves. This shows that the computed time is
  // in use and follows each change, and no longer the stored 42.
  EXPECT_FLOAT_EQ(seconds(), slow / 2);
  push(Variant::Null());
  // With the stored speeds back in force the static time must return, so the change may not have
  // been written over it.
  EXPECT_FLOAT_EQ(seconds(), 42);
}

TEST_F(SampleNetworkTest, TrafficDataTakeTheTimeStepOfTheTimedSpeeds) {
  const auto traffic_of = [&](const char* sample) {
    const auto element =
        Ask(Open(sample).As<IDatasetComponent>(), &IDatasetComponent::GetDataElement)
            .As<INetworkDescriptionElement>();
    const auto data = Ask(element, &INetworkDescriptionElement::GetTrafficData);
    // An empty pointer stands for a network without traffic data, which is the expected answer for
    // the second sample.
    return data ? data.As<ITrafficData>() : nullptr;
  };
  const auto traffic = traffic_of("timed-named-zone");
  ASSERT_TRUE(traffic);
  // The step is given in seconds: the speeds of this sample change by the hour.
  EXPECT_EQ(Ask(traffic, &ITrafficData::GetTimeStep), 3600.0);
  workspace_ = nullptr;
  // Speeds that do not change with time give no traffic data.
  EXPECT_FALSE(traffic_of("levels-three"));
}

TEST_F(SampleNetworkTest, TheDataElementDescribesHierarchyAndDirections) {
  const auto network = Open("levels-three");
  const auto data =
      Ask(network.As<IDatasetComponent>(), &IDatasetComponent::GetDataElement).As<IDataElement>();
  EXPECT_EQ(Ask(data, &IDataElement::GetName), u"town");
  EXPECT_EQ(Ask(data, &IDataElement::GetDatasetType), DatasetType::kNetworkDataset);
  const auto element = data.As<INetworkDescriptionElement>();
  EXPECT_EQ(Ask(element, &INetworkDescriptionElement::GetHierarchyLevelCount), 3);
  EXPECT_EQ(Ask(Ask(element, &INetworkDescriptionElement::GetHierarchyAttribute),
                &INetworkAttribute::GetName),
            u"Hierarchy");
  int32_t low = 0;
  int32_t high = 0;
  // The levels of the host are counted from 1, and each covers a single value of the hierarchy, so
  // the range of level 2 begins and ends at 2.
  ASSERT_EQ(element->GetHierarchyRange(2, &low, &high), S_OK);
  EXPECT_EQ(std::pair(low, high), std::pair(2, 2));
  EXPECT_EQ(Ask(Ask(element, &INetworkDescriptionElement::GetSources), &IArray::GetCount), 5);

  const auto directions =
      Ask(element, &INetworkDescriptionElement::GetNetworkDirections).As<INetworkDirections>();
  EXPECT_EQ(Ask(directions, &INetworkDirections::GetLengthAttributeName), u"Length");
  EXPECT_EQ(Ask(directions, &INetworkDirections::GetTimeAttributeName), u"Time");
  EXPECT_EQ(Ask(directions, &INetworkDirections::GetRoadClassAttributeName), u"RoadClass");
  // Lengths in meters are reported in kilometers.
  EXPECT_EQ(Ask(directions, &INetworkDirections::GetDefaultOutputLengthUnits), 10);
  // A description without signposts gives an empty name and not a failure.
  EXPECT_EQ(Ask(directions.As<ISignposts>(), &ISignposts::GetSignpostFeatureClassName), u"");

  const auto zoned =
      Ask(Open("timed-named-zone").As<IDatasetComponent>(), &IDatasetComponent::GetDataElement)
          .As<INetworkDescriptionElement>();
  // The names of the zones' attribute and table come from another sample, as this one has no time
  // zones. The table is named relative to the description.
  EXPECT_EQ(Ask(zoned, &INetworkDescriptionElement::GetTimeZoneAttributeName), u"TimeZoneID");
  EXPECT_EQ(Ask(zoned, &INetworkDescriptionElement::GetTimeZoneTableName), u"timezones.jvx");
}

// A data element that keeps nothing and writes down each setting that it is given, in order.
class RecordingDescription final
    : public Implements<ComObject, IDataElement, INetworkDescriptionElement,
                        INetworkDescriptionElement2> {
 public:
  // The dataset makes the element itself through the class registration, so the test has no
  // pointer to it. The list is shared by all instances for that reason, and a test must clear it
  // before it starts.
  static std::vector<std::string>& Calls() {
    static std::vector<std::string> calls;
    return calls;
  }

  HRESULT GetName(BSTR*) override { return E_NOTIMPL; }
  // The name, the category and the path are noted without their text, since the path depends on
  // where the samples lie.
  HRESULT PutName(LPCOLESTR) override { return Note("Name"); }
  HRESULT GetCategory(BSTR*) override { return E_NOTIMPL; }
  HRESULT PutCategory(LPCOLESTR) override { return Note("Category"); }
  HRESULT GetCatalogPath(BSTR*) override { return E_NOTIMPL; }
  HRESULT PutCatalogPath(LPCOLESTR) override { return Note("CatalogPath"); }
  HRESULT GetDatasetType(DatasetType*) override { return E_NOTIMPL; }
  HRESULT PutDatasetType(DatasetType type) override {
    return Note("DatasetType", static_cast<int32_t>(type));
  }

  HRESULT GetAttributes(IArray**) override { return E_NOTIMPL; }
  HRESULT PutAttributes(IArray* attributes) override { return Note("Attributes", attributes); }
  HRESULT GetSources(IArray**) override { return E_NOTIMPL; }
  HRESULT PutSources(IArray* sources) override { return Note("Sources", sources); }
  HRESULT GetNetworkType(int32_t*) override { return E_NOTIMPL; }
  HRESULT PutNetworkType(int32_t type) override { return Note("NetworkType", type); }
  HRESULT GetSpatialReference(ISpatialReference**) override { return E_NOTIMPL; }
  HRESULT PutSpatialReference(ISpatialReference* reference) override {
    return Note("SpatialReference", reference);
  }
  HRESULT GetExtent(IEnvelope**) override { return E_NOTIMPL; }
  HRESULT PutExtent(IEnvelope* extent) override { return Note("Extent", extent); }
  HRESULT GetHierarchyAttribute(INetworkAttribute**) override { return E_NOTIMPL; }
  HRESULT PutHierarchyAttribute(INetworkAttribute* attribute) override {
    return Note("HierarchyAttribute", attribute);
  }
  HRESULT GetHierarchyLevelCount(int32_t*) override { return E_NOTIMPL; }
  HRESULT PutHierarchyLevelCount(int32_t count) override {
    return Note("HierarchyLevelCount", count);
  }
  HRESULT GetHierarchyRange(int32_t, int32_t*, int32_t*) override { return E_NOTIMPL; }
  HRESULT PutHierarchyRange(int32_t level, int32_t low, int32_t high) override {
    return Note("HierarchyRange", level, low, high);
  }
  HRESULT GetTimeZoneAttributeName(BSTR*) override { return E_NOTIMPL; }
  HRESULT PutTimeZoneAttributeName(LPCOLESTR name) override {
    return Note("TimeZoneAttributeName", ToUtf8(name));
  }
  HRESULT GetTimeZoneTableName(BSTR*) override { return E_NOTIMPL; }
  HRESULT PutTimeZoneTableName(LPCOLESTR name) override {
    return Note("TimeZoneTableName", ToUtf8(name));
  }
  HRESULT GetTrafficData(IUnknown**) override { return E_NOTIMPL; }
  HRESULT PutTrafficData(IUnknown* data) override { return Note("TrafficData", data); }
  HRESULT GetNetworkDirections(IUnknown**) override { return E_NOTIMPL; }
  HRESULT PutNetworkDirections(IUnknown* directions) override {
    return Note("NetworkDirections", directions);
  }
  HRESULT GetBuildable(VARIANT_BOOL*) override { return E_NOTIMPL; }
  HRESULT PutBuildable(VARIANT_BOOL buildable) override {
    return Note("Buildable", static_cast<int32_t>(buildable));
  }
  HRESULT GetTrafficIncidents(VARIANT_BOOL*) override { return E_NOTIMPL; }
  HRESULT PutTrafficIncidents(VARIANT_BOOL incidents) override {
    return Note("TrafficIncidents", static_cast<int32_t>(incidents));
  }

  HRESULT GetSettingsVersion(int32_t*) override { return E_NOTIMPL; }
  HRESULT PutSettingsVersion(int32_t version) override { return Note("SettingsVersion", version); }

 private:
  // One overload for each kind of argument that a setting has. Objects are written as present or
  // absent, because the test is about the order of the settings and not about their content.
  static std::string Text(int32_t value) { return std::to_string(value); }
  static std::string Text(const std::string& value) { return value; }
  static std::string Text(IUnknown* object) { return object ? "object" : "null"; }

  template <typename... Values>
  static HRESULT Note(const char* call, const Values&... values) {
    std::string text = call;
    if constexpr (sizeof...(values) > 0) {
      const char* separator = "(";
      ((text += separator + Text(values), separator = ", "), ...);
      text += ")";
    }
    Calls().push_back(std::move(text));
    return S_OK;
  }
};

TEST_F(SampleNetworkTest, TheDataElementIsFilledInItsOrder) {
  // Puts the recorder in the place of the host's class until the end of the test. It must be in
  // place before the network is opened, because the element is created on the way.
  const ClassRegistration recording(kNetworkDescriptionClass,
                                    MakeClassObject(CreateComObject<RecordingDescription>));
  RecordingDescription::Calls().clear();
  // The returned pointer is dropped at once; opening alone fills the element.
  Open("timed-named-zone");
  // A host may react to each setting as it arrives, so the order is part of the contract:
  // attributes and sources come first, the number of levels precedes their ranges, and the ranges
  // run from the top number down. The traffic data are set twice, first cleared and then given.
  EXPECT_THAT(RecordingDescription::Calls(),
              ElementsAre("Buildable(0)", "Attributes(object)", "Sources(object)",
                          "SpatialReference(object)", "Extent(object)", "DatasetType(19)", "Name",
                          "Category", "CatalogPath", "NetworkType(3)", "HierarchyAttribute(object)",
                          "HierarchyLevelCount(2)", "HierarchyRange(2, 2, 2)",
                          "HierarchyRange(1, 1, 1)", "TrafficIncidents(0)", "SettingsVersion(1)",
                          "TimeZoneAttributeName(TimeZoneID)", "TimeZoneTableName(timezones.jvx)",
                          "TrafficData(null)", "TrafficData(object)", "NetworkDirections(object)"));
}

// The zones' table is named relative to the description's folder, unless the description's path
// is longer than 260 units: then by its whole path. Relative table paths cannot be resolved against
// so long a path, so the description names its files by absolute paths.
TEST_F(SampleNetworkTest, TheZonesTableIsNamedInFullBesideADescriptionOfALongPath) {
  std::filesystem::copy(kit::SamplesFolder() / "networks" / "timed-named-zone", folder_.path(),
                        std::filesystem::copy_options::recursive);
  const std::u16string folder = kit::WindowsPath(folder_.path());
  std::string description = kit::ReadFile(folder_ / "town.rs");
  std::filesystem::remove(folder_ / "town.rs");
  // The absolute folder, with the attribute's opening quote before it and a separator behind it,
  // so that it can take the place of the bare opening of each reference.
  const std::string absolute = "href=\"" + ToUtf8(folder) + "\\";
  for (size_t at = 0; (at = description.find("href=\"", at)) != std::string::npos;) {
    // Replaces the six characters of the opening and then skips what was put in. That text begins
    // with the same six characters, so searching again from the old position would find it for
    // ever.
    description.replace(at, 6, absolute);
    at += absolute.size();
  }
  const std::u16string zones = folder + u"\\timezones.jvx";
  // "\" + name + ".rs"
  for (const size_t length : {size_t{260}, size_t{261}}) {
    SCOPED_TRACE(length);
    // The separator takes one character and the extension three, which makes the 4. With a folder
    // of 60 characters the name gets 196 for a path of 260. The folder itself must be short enough
    // to leave room for a name.
    const std::string name(length - folder.size() - 4, 'n');
    kit::WriteFile(folder_ / (name + ".rs"), description);
    const auto network = OpenIn(folder_.path(), FromUtf8(name));
    ASSERT_TRUE(network);
    // Confirms that the path as the platform spells it has the length that was meant, as the test
    // would otherwise miss the boundary by one.
    ASSERT_EQ(kit::WindowsPath(folder_ / (name + ".rs")).size(), length);
    const auto element = Ask(network.As<IDatasetComponent>(), &IDatasetComponent::GetDataElement)
                             .As<INetworkDescriptionElement>();
    EXPECT_EQ(Ask(element, &INetworkDescriptionElement::GetTimeZoneTableName),
              length > 260 ? zones : u"timezones.jvx");
    workspace_ = nullptr;
    // Removed before the next round, so that the folder holds one description at a time.
    std::filesystem::remove(folder_ / (name + ".rs"));
  }
}

TEST_F(SampleNetworkTest, SignpostsAreNamedRelativeToTheDescription) {
  // An empty file is enough, as the test reads the names and not the signposts. The landmark says
  // "Signs" and the table "signs": the reference is matched without regard to case.
  folder_.Write("Signposts.jvx", "");
  const auto network = OpenCopy("levels-three", "<dd:RoadGroups>", R"(<dd:Landmarks>
        <dd:Landmark type="signposts"><jvx:Param name="table" value="Signs" /></dd:Landmark>
      </dd:Landmarks>
      <dd:Tables><jvx:TableDef id="signs" href="Signposts.jvx" /></dd:Tables>
      <dd:RoadGroups>)");
  const auto directions =
      Ask(Ask(network.As<IDatasetComponent>(), &IDatasetComponent::GetDataElement)
              .As<INetworkDescriptionElement>(),
          &INetworkDescriptionElement::GetNetworkDirections)
          .As<ISignposts>();
  // The class is named by the file and, behind the colon, the name of the table in it. The table
  // of the streets follows from the same file name with a "q" before the extension.
  EXPECT_EQ(Ask(directions, &ISignposts::GetSignpostFeatureClassName), u"Signposts.jvx:Signposts");
  EXPECT_EQ(Ask(directions, &ISignposts::GetSignpostStreetsTableName), u"Signpostsq.jvx");
}

TEST_F(SampleNetworkTest, ALiveFeedGivesTrafficTimeAndAWindowOnRequest) {
  kit::TempFolder feed;
  // A feed kept in a folder: one file gives the start and end of the window, the other a line for
  // each speed with its key, the time from which and until which it holds, and the speed.
  feed.Write("window.csv", "45299,45300\n");
  feed.Write("speeds.csv", "0,45299,45299.5,42\n");
  const std::u16string url = kit::WindowsPath(feed.path());
  const WrittenNetwork written(kit::DrawNetwork("A---B"),
                               {.feed = kit::FolderFeed(std::string(url.begin(), url.end()))});
  const auto network =
      OpenIn(written.folder.path(), FileSystemPath(written.paths.description).GetBaseName());
  // The attribute comes from the feed's presence in the description: this network has no hourly
  // speeds, and the one without a feed below lacks the attribute.
  EXPECT_THAT(AttributeNames(*network), ::testing::Contains(u"TrafficTime"));

  const auto query = network.As<INetworkQuery3>();
  // Neither number could be a window of the feed, so both must have been written by the call.
  double start = -1;
  double end = -1;
  ASSERT_EQ(query->GetTrafficWindow(0, 0, &start, &end), S_OK);
  EXPECT_EQ(start, 45299);
  EXPECT_EQ(end, 45300);
  EXPECT_EQ(query->GetTrafficWindow(0, 0, nullptr, &end), E_POINTER);

  // Without a feed the window is left as it was.
  const auto quiet = Open("smallest").As<INetworkQuery3>();
  // The call succeeds and leaves the numbers of the first network in place. A caller must
  // therefore set its own start values to tell whether there is a feed.
  ASSERT_EQ(quiet->GetTrafficWindow(0, 0, &start, &end), S_OK);
  EXPECT_EQ(start, 45299);
  EXPECT_THAT(AttributeNames(*quiet.As<INetworkDataset>()),
              ::testing::Not(::testing::Contains(u"TrafficTime")));
}

// The setting is read as four bytes at most, whatever its type; a value that does not fit leaves
// the engine's own size.
TEST(NetworkCacheSize, IsTheSettingWhenItFitsInThirtyTwoBits) {
  constexpr std::u16string_view kKey = u"SOFTWARE\\WEXO\\JVX\\Network";
  const RegistryKey machine(RegistryRoot::kLocalMachine);
  // The routes of other tests go through the command line's open, which sets the size.
  machine.DeleteTree(kKey);
  EXPECT_EQ(JVXNetworkDataset::ReadNetworkCacheSize(), std::nullopt);  // no key
  const auto binary = [](std::vector<uint8_t> bytes) {
    return RegistryValue{.type = RegistryType::kBinary, .bytes = std::move(bytes)};
  };
  // Two bytes are filled up with zeros and read from the lowest on: 0x10 and 0x27 give 0x2710,
  // which is 10000. Zero counts as no setting. The text and the eight bytes are longer than four
  // and are refused instead of being cut, although the eight would hold a plain 1.
  const struct {
    const char* value;
    std::optional<RegistryValue> setting;
    std::optional<uint32_t> size;
  } kCases[] = {
      {"none", std::nullopt, std::nullopt},
      {"200000", RegistryValue::Dword(200000), 200000},
      {"0", RegistryValue::Dword(0), std::nullopt},
      {"the text 200000", RegistryValue::String(u"200000"), std::nullopt},
      {"two bytes", binary({0x10, 0x27}), 10000},
      {"eight bytes", binary({1, 0, 0, 0, 0, 0, 0, 0}), std::nullopt},
      {"no bytes", binary({}), std::nullopt},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.value);
    const std::optional<RegistryKey> key = machine.Create(kKey);
    ASSERT_TRUE(key);
    // Clears what the previous case wrote, or the case without a setting would read the old one.
    key->DeleteValue(u"CacheSize");
    if (c.setting) {
      ASSERT_TRUE(key->SetValue(u"CacheSize", *c.setting));
    }
    EXPECT_EQ(JVXNetworkDataset::ReadNetworkCacheSize(), c.size);
  }
  // The key belongs to the whole process, so it is removed for the tests that come after.
  EXPECT_TRUE(machine.DeleteTree(kKey));
}

TEST(TrafficEdgeState, ComparesATimedSpeedThatHoldsWithTheStoredOne) {
  constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
  constexpr double kInfinity = std::numeric_limits<double>::infinity();
  constexpr uint32_t kFileAndLive = kFileSource | kLiveSource;
  struct Case {
    TimedValue value;
    std::optional<float> stored;
    TrafficEdgeState expected;
  };
  // The ratio is the timed speed over the stored one, cut off at 1: 18 over 36 gives 0.5, and 72
  // over 36 gives 1 and not 2. Where there is no stored speed to divide by, 0 or none or NaN, it
  // is 1, so no division can yield an infinity.
  for (const Case& c : std::initializer_list<Case>{
           {{.value = 18, .sources = kLiveSource}, 36, {true, true, true, 0.5}},
           {{.value = 72, .sources = kFileAndLive}, 36, {true, true, true, 1}},
           {{.value = 18, .sources = kFileSource}, 36, {true, false, false, 0.5}},
           // Without a stored speed to compare with, the timed one counts as free flow.
           {{.value = 18, .sources = kFileSource}, 0, {true, false, false, 1}},
           {{.value = 18, .sources = kFileSource}, std::nullopt, {true, false, false, 1}},
           {{.value = 18, .sources = kFileSource}, std::nanf(""), {true, false, false, 1}},
           // Timed values that do not hold, or are no speed, are none.
           {{.no_value = true, .sources = kLiveSource}, 36, {true, true, false, 0}},
           {{.value = kNaN, .sources = kLiveSource}, 36, {true, true, false, 0}},
           {{.value = kInfinity, .sources = kFileSource}, 36, {true, false, false, 0}},
           // A static value is no traffic.
           {{.value = 18, .sources = 1}, 36, {false, false, false, 0}},
       }) {
    // The sources tell traffic apart from static values, and live traffic from that of files. A
    // live value that does not hold is still reported as live, but not as in use.
    const TrafficEdgeState state = TrafficEdgeStateOf(c.value, c.stored);
    SCOPED_TRACE(testing::Message() << c.value.value << " " << c.value.sources);
    EXPECT_EQ(state.traffic, c.expected.traffic);
    EXPECT_EQ(state.live, c.expected.live);
    EXPECT_EQ(state.live_in_use, c.expected.live_in_use);
    EXPECT_EQ(state.ratio, c.expected.ratio);
  }
}

// Live speeds of street AB (feed keys 0 along and 1 against) and, on the level above, of the edge
// that covers AB and BC (keys 0 to 3).
class LiveTrafficTest : public SampleNetworkTest {
 protected:
  static constexpr double kNoon = 45299.5;    // 2024-01-08 12:00, in the feed's window
  static constexpr double kStoredSpeed = 36;  // of every street of the drawing

  ComPtr<INetworkDataset> OpenWithFeed(const std::string& speeds, std::string_view unit = {},
                                       std::vector<kit::TimeZone> zones = {},
                                       const char* drawing = "A---B---C") {
    // The files of the feed are written before the network that refers to them is opened. The
    // drawing always has the upper edge over ABC, so the network has two levels and level 2 is one
    // too many.
    feed_.Write("window.csv", "45299,45300\n");
    feed_.Write("speeds.csv", speeds);
    if (!unit.empty()) feed_.Write("unit.csv", std::string(unit) + "\n");
    const std::u16string url = kit::WindowsPath(feed_.path());
    // Kept in a member, since the folder of the written network must last beyond this function. A
    // second call replaces the first network.
    written_.emplace(
        kit::DrawNetwork(drawing, {.upper_levels = {{"ABC"}}}),
        kit::NetworkLayout{.time_zones = std::move(zones),
                           .feed = kit::FolderFeed(std::string(url.begin(), url.end()))});
    return OpenIn(written_->folder.path(),
                  FileSystemPath(written_->paths.description).GetBaseName());
  }

  static int32_t AttributeId(INetworkDataset& network, std::u16string_view name) {
    // The name is copied into a string because a view need not end in a zero, which the interface
    // expects.
    const auto attribute =
        Ask(&network, &INetworkDataset::GetAttributeByName, std::u16string(name).c_str());
    return Ask(attribute, &INetworkAttribute::GetID);
  }

  // A query at `date`, told in a zone `bias` minutes east of UTC when there is one.
  static ComPtr<ITimeQuery> QueryAt(double date, std::optional<int32_t> bias = {}) {
    // The time is a host object, and the zone a second one that is set just when a bias is given.
    // Without it the query names no zone, which is a case of its own and not the same as a bias of
    // 0.
    const auto time = CreateHostInstance<ITime>(kTimeClass);
    EXPECT_EQ(time->PutDate(date), S_OK);
    const auto query = CreateHostInstance<ITimeQuery>(kTimeQueryClass);
    EXPECT_EQ(query->PutTime(time.get()), S_OK);
    if (bias) {
      const auto zone = CreateHostInstance<ITimeReference>(kFixedTimeReferenceClass);
      EXPECT_EQ(zone->PutBias(*bias), S_OK);
      EXPECT_EQ(query->PutTimeReference(zone.get()), S_OK);
    }
    return query;
  }

  static ComPtr<ILongArray> Oids(std::initializer_list<int32_t> oids) {
    const auto array = CreateHostInstance<ILongArray>(kLongArrayClass);
    for (const int32_t oid : oids) EXPECT_EQ(array->Add(oid), S_OK);
    return array;
  }

  // The OIDs of the level's edges, in the order in which the level lists them.
  static std::vector<int32_t> LevelOids(const ComPtr<INetworkDataset>& network, uint32_t level) {
    ComPtr<IEnumNetworkElement> edges;
    EXPECT_EQ(network.As<INetworkQuery>()->QueryElementsBySource(level, edges.Put()), S_OK);
    std::vector<int32_t> oids;
    ComPtr<INetworkElement> edge;
    // Walks the enumeration by its raw result, so a failure ends the loop like the end of the
    // list; the tests check the number that they expect.
    while (edges->Next(edge.Put()) == S_OK) {
      oids.push_back(static_cast<int32_t>(Ask(edge, &INetworkElement::GetOID)));
    }
    return oids;
  }

  struct DirectionState {
    bool traffic = false;
    bool live = false;
    bool live_in_use = false;
    // A ratio of -1 cannot come from the library's calculation, so it shows when the call did not
    // write one.
    double ratio = -1;
  };
  static DirectionState StateOf(IEnumTrafficNetworkEdge& edges, EdgeDirection direction) {
    VARIANT_BOOL traffic = VARIANT_FALSE;
    VARIANT_BOOL live = VARIANT_FALSE;
    VARIANT_BOOL in_use = VARIANT_FALSE;
    DirectionState state;
    EXPECT_EQ(edges.QueryTrafficState(direction, &traffic, &live, &in_use, &state.ratio), S_OK);
    // Each flag is compared with VARIANT_TRUE itself, so a value that is neither of the two proper
    // ones reads as false.
    state.traffic = traffic == VARIANT_TRUE;
    state.live = live == VARIANT_TRUE;
    state.live_in_use = in_use == VARIANT_TRUE;
    return state;
  }

  ComPtr<IEnumTrafficNetworkEdge> TrafficEdges(const ComPtr<INetworkDataset>& network,
                                               uint32_t level, std::initializer_list<int32_t> oids,
                                               double date = kNoon) {
    ComPtr<IEnumTrafficNetworkEdge> edges;
    // Just the making of the enumeration is checked here. The edges are looked at when Next is
    // called, so a test can still meet a failure or an empty list after this.
    EXPECT_EQ(network.As<INetworkQueryImpl>()->QueryTrafficEdges(
                  level, Oids(oids).get(), AttributeId(*network, u"TrafficTime"),
                  QueryAt(date).get(), edges.Put()),
              S_OK);
    return edges;
  }

  static void MoveToWindow(const ComPtr<INetworkDataset>& network) {
    double start = 0;
    double end = 0;
    // The numbers are not used. The call matters for its effect: it brings the feed's values into
    // use, and before it the network has no live speeds.
    ASSERT_EQ(network.As<INetworkQuery3>()->GetTrafficWindow(0, 0, &start, &end), S_OK);
  }

  kit::TempFolder feed_;
  std::optional<WrittenNetwork> written_;
};

TEST_F(LiveTrafficTest, EdgesHaveLiveStatesOnlyOnceTheWindowIsAskedFor) {
  // AB along at half its stored speed, BC along at twice it.
  const auto network = OpenWithFeed("0,45299,45300,18\n2,45299,45300,72\n");
  const std::vector<int32_t> streets = LevelOids(network, 0);
  ASSERT_EQ(streets.size(), 2u);
  const int32_t ab = streets[0];
  const int32_t bc = streets[1];
  // The host learns for how long a live speed holds.
  const auto data = Ask(Ask(network.As<IDatasetComponent>(), &IDatasetComponent::GetDataElement)
                            .As<INetworkDescriptionElement>(),
                        &INetworkDescriptionElement::GetTrafficData)
                        .As<ITrafficData>();
  EXPECT_EQ(Ask(data, &ITrafficData::GetTimeStep), 900);  // a quarter of an hour

  // Before the first window there are no live values, and so no traffic at all.
  int32_t eid = 0;
  // The feed has speeds for both streets at noon, so an empty list here can just be due to the
  // window that was not asked for.
  auto edges = TrafficEdges(network, 0, {ab, bc});
  EXPECT_EQ(edges->Next(&eid), S_FALSE);
  // At the end the id is set to -1, so a host that ignores the result does not go on with the edge
  // before.
  EXPECT_EQ(eid, -1);

  MoveToWindow(network);
  const auto query = network.As<INetworkQuery>();
  ComPtr<INetworkElement> element;
  ASSERT_EQ(
      query->CreateNetworkElement(static_cast<int32_t>(NetworkElementType::kEdge), element.Put()),
      S_OK);
  // A key without an edge is passed over; the EID is that of the direction against the street,
  // read last.
  edges = TrafficEdges(network, 0, {9999, ab, bc});
  for (const int32_t street : {ab, bc}) {
    SCOPED_TRACE(street);
    ASSERT_EQ(edges->Next(&eid), S_OK);
    // Binds the id in the direction against the street, the one in which the enumeration gave it,
    // and checks that it leads to the feature that was asked for.
    ASSERT_EQ(
        query->QueryEdgeByEID(static_cast<uint32_t>(eid), EdgeDirection::kAgainst, element.get()),
        S_OK);
    EXPECT_EQ(Ask(element, &INetworkElement::GetOID), static_cast<uint32_t>(street));
    const auto along = StateOf(*edges, EdgeDirection::kAlong);
    EXPECT_TRUE(along.traffic);
    EXPECT_TRUE(along.live);
    EXPECT_TRUE(along.live_in_use);
    // A speed above the stored one counts as free flow.
    EXPECT_DOUBLE_EQ(along.ratio, street == ab ? 0.5 : 1.0);
    // The street as a whole is listed, since one of its directions has traffic. The other must
    // report none and not repeat what was found along the street.
    const auto against = StateOf(*edges, EdgeDirection::kAgainst);
    EXPECT_FALSE(against.traffic);
    EXPECT_FALSE(against.live);
    EXPECT_EQ(against.ratio, 0);
  }
  EXPECT_EQ(edges->Next(&eid), S_FALSE);
  EXPECT_EQ(eid, -1);
  // Reset goes back to the first.
  ASSERT_EQ(edges->Reset(), S_OK);
  // After the reset the walk skips the unknown key again and finds AB first, with no need for a
  // new query.
  ASSERT_EQ(edges->Next(&eid), S_OK);
  ASSERT_EQ(
      query->QueryEdgeByEID(static_cast<uint32_t>(eid), EdgeDirection::kAgainst, element.get()),
      S_OK);
  EXPECT_EQ(Ask(element, &INetworkElement::GetOID), static_cast<uint32_t>(ab));

  // Outside the feed's window there is no live value. A network without time zones reads the
  // time as it is told, whatever zone the query names.
  const auto traffic = network.As<INetworkQueryImpl>();
  const int32_t id = AttributeId(*network, u"TrafficTime");
  // Both times are 0.02 of a day, about 29 minutes, past the end of the window. If the hour of the
  // second were taken off, it would fall inside, so its empty list shows that the zone was not
  // applied.
  for (const auto& time : {QueryAt(45300.02), QueryAt(45300.02, 60)}) {
    ASSERT_EQ(traffic->QueryTrafficEdges(0, Oids({ab}).get(), id, time.get(), edges.Put()), S_OK);
    EXPECT_EQ(edges->Next(&eid), S_FALSE);
  }
}

TEST_F(LiveTrafficTest, ATimeToldInAZoneIsReadInUtcWhereZonesAreInUse) {
  // One zone in the description is enough to put zones in use, even though it is UTC and shifts
  // nothing itself.
  const auto network = OpenWithFeed("0,45299,45300,18\n", {}, {{.name = "UTC"}});
  MoveToWindow(network);
  const auto traffic = network.As<INetworkQueryImpl>();
  const int32_t id = AttributeId(*network, u"TrafficTime");
  const auto ab = Oids({LevelOids(network, 0)[0]});
  // Twenty minutes past the end of the window; told an hour east of UTC, forty minutes before it.
  for (const auto& [time, inside] :
       {std::pair(QueryAt(45300.014), false), std::pair(QueryAt(45300.014, 60), true)}) {
    ComPtr<IEnumTrafficNetworkEdge> edges;
    ASSERT_EQ(traffic->QueryTrafficEdges(0, ab.get(), id, time.get(), edges.Put()), S_OK);
    int32_t eid = 0;
    EXPECT_EQ(edges->Next(&eid), inside ? S_OK : S_FALSE) << inside;
  }
}

TEST_F(LiveTrafficTest, AnUpperEdgeAveragesTheSpeedsOfTheEdgesThatItCovers) {
  // A speed for each of the two streets along the way, keys 0 and 2, in ratio two to one. The
  // upper edge has no speed in the feed of its own.
  const auto network = OpenWithFeed("0,45299,45300,30\n2,45299,45300,15\n");
  MoveToWindow(network);
  const std::vector<int32_t> upper = LevelOids(network, 1);
  ASSERT_EQ(upper.size(), 1u);
  const auto edges = TrafficEdges(network, 1, {upper[0]});
  int32_t eid = 0;
  ASSERT_EQ(edges->Next(&eid), S_OK);
  // Half of the way at 30 and half at 15 take as long as all of it at 20.
  const auto along = StateOf(*edges, EdgeDirection::kAlong);
  const auto against = StateOf(*edges, EdgeDirection::kAgainst);
  EXPECT_NE(along.traffic, against.traffic);
  // The mean is taken over the time and not over the speeds: half at 30 and half at 15 give 1/60 +
  // 1/30 = 1/20, hence 20. The plain mean of 22.5 would miss the tolerance. Over the stored 36
  // this makes about 0.556.
  EXPECT_NEAR((along.traffic ? along : against).ratio, 20 / kStoredSpeed, 1e-6);
}

TEST_F(LiveTrafficTest, AFeedInKilometresGivesMiles) {
  const auto network = OpenWithFeed("0,45299,45300,18\n", "31");
  MoveToWindow(network);
  const auto edges = TrafficEdges(network, 0, {LevelOids(network, 0)[0]});
  int32_t eid = 0;
  ASSERT_EQ(edges->Next(&eid), S_OK);
  // The 18 of the feed become about 11.2 miles before the division by the stored 36, which gives
  // about 0.31. Without the conversion it would be 0.5.
  EXPECT_NEAR(StateOf(*edges, EdgeDirection::kAlong).ratio,
              18 * ConvertUnits(1, HostUnit::kKilometers, HostUnit::kMiles) / kStoredSpeed, 1e-6);
}

TEST_F(LiveTrafficTest, ALevelWithoutATrafficSpeedHasNoTrafficEdges) {
  // Its hourly speeds are the network's own, and no traffic speed.
  const auto network = Open("timed-speeds");
  const std::vector<int32_t> streets = LevelOids(network, 0);
  ASSERT_FALSE(streets.empty());
  // The query succeeds for a level that has no traffic speed and gives an enumeration that is
  // empty. Callers may walk and reset it like any other and need no check for an empty pointer.
  const auto edges = TrafficEdges(network, 0, {streets.front(), streets.back()});
  ASSERT_TRUE(edges);
  int32_t eid = 0;
  EXPECT_EQ(edges->Next(&eid), S_FALSE);
  EXPECT_EQ(eid, -1);
  EXPECT_EQ(edges->Reset(), S_OK);
  EXPECT_EQ(edges->Next(&eid), S_FALSE);
  VARIANT_BOOL flag = VARIANT_FALSE;
  double ratio = 0;
  // No edge is current here, so there is no state to report. That is an error and not a state
  // without traffic.
  EXPECT_EQ(edges->QueryTrafficState(EdgeDirection::kAlong, &flag, &flag, &flag, &ratio), E_FAIL);
}

TEST_F(LiveTrafficTest, TrafficQueriesRefuseWhatTheyCannotAnswer) {
  const auto network = OpenWithFeed("0,45299,45300,42\n");
  const auto query = network.As<INetworkQueryImpl>();
  const int32_t traffic = AttributeId(*network, u"TrafficTime");
  const auto oids = Oids({1});
  const auto noon = QueryAt(kNoon);
  ComPtr<IEnumTrafficNetworkEdge> edges;
  // Each row spoils one argument and leaves the others valid, so that the code shows which check
  // has refused the call.
  struct Case {
    uint32_t source;
    ILongArray* oids;
    int32_t attribute;
    ITimeQuery* query;
    IEnumTrafficNetworkEdge** out;
    HRESULT expected;
  };
  // The first day that an OLE date cannot hold, since its range ends with the year 9999.
  const auto late = QueryAt(2958466.0);  // 10000-01-01
  for (const Case& c : std::initializer_list<Case>{
           {kJunctionSourceFlag, oids.get(), traffic, noon.get(), edges.Put(), kErrorBadSourceId},
           {2, oids.get(), traffic, noon.get(), edges.Put(), kErrorBadSourceId},
           {0, oids.get(), 9999, noon.get(), edges.Put(), kErrorAttributeIdNotMapped},
           {0, oids.get(), AttributeId(*network, u"Length"), noon.get(), edges.Put(),
            kErrorPropertyNotSettable},
           {0, nullptr, traffic, noon.get(), edges.Put(), E_INVALIDARG},
           {0, oids.get(), traffic, nullptr, edges.Put(), E_INVALIDARG},
           {0, oids.get(), traffic, late.get(), edges.Put(), E_INVALIDARG},
           {0, oids.get(), traffic, noon.get(), nullptr, E_POINTER},
       }) {
    EXPECT_EQ(query->QueryTrafficEdges(c.source, c.oids, c.attribute, c.query, c.out), c.expected)
        << c.source << " " << c.attribute;
    // Whether the call refused the source, the attribute or the time, it may not leave an
    // enumeration behind.
    EXPECT_FALSE(edges);
  }
  EXPECT_EQ(query->ReservedImpl1(), E_FAIL);
  EXPECT_EQ(query->ReservedImpl2(), E_FAIL);

  edges = TrafficEdges(network, 0, {1});
  VARIANT_BOOL flag = VARIANT_FALSE;
  double ratio = 0;
  // The enumeration has been made but not moved yet, so it stands on no edge. This must be told
  // apart from the case further down, where the walk has passed over a key.
  EXPECT_EQ(edges->QueryTrafficState(EdgeDirection::kAlong, &flag, &flag, &flag, &ratio), E_FAIL);
  int32_t eid = 0;
  EXPECT_EQ(edges->Next(nullptr), E_POINTER);
  // Once the walk has passed over the last key, that key is the current one, without traffic.
  EXPECT_EQ(edges->Next(&eid), S_FALSE);
  // The flag is set to true first, so that the false checked below must have been written by the
  // call.
  flag = VARIANT_TRUE;
  EXPECT_EQ(edges->QueryTrafficState(EdgeDirection::kAlong, &flag, &flag, &flag, &ratio), S_OK);
  EXPECT_EQ(flag, VARIANT_FALSE);
  MoveToWindow(network);
  edges = TrafficEdges(network, 0, {LevelOids(network, 0)[0]});
  ASSERT_EQ(edges->Next(&eid), S_OK);
  // The current edge has traffic, and so the direction is the one thing wrong. It comes from the
  // host as a plain number and can hold a value that the enumeration type does not name.
  EXPECT_EQ(edges->QueryTrafficState(static_cast<EdgeDirection>(3), &flag, &flag, &flag, &ratio),
            E_INVALIDARG);
  EXPECT_EQ(edges->QueryTrafficState(EdgeDirection::kAlong, nullptr, &flag, &flag, &ratio),
            E_POINTER);
}

// A feed reader with one speed for every key over the whole window, that counts the values it is
// asked for.
class CountingFeedReader final : public Implements<ComObject, ITrafficFeedReader> {
 public:
  // The network creates the reader through its class, so the test cannot reach the object; the
  // count is shared by all readers, and the test sets it back before measuring.
  static inline int value_requests = 0;

  HRESULT Open(LPCOLESTR, IPropertySet*) override { return S_OK; }
  HRESULT GetTimeWindow(double, double, double* start, double* end) override {
    *start = 45299;
    *end = 45300;
    return S_OK;
  }
  HRESULT GetValue(int32_t, double, float* value, double* valid_from, double* valid_to) override {
    // Counts requests and not keys, so a second request for the same key shows. The speed holds
    // for the whole window, which gives the network no reason to ask again at another time within
    // it.
    ++value_requests;
    *value = 18;
    *valid_from = 45299;
    *valid_to = 45300;
    return S_OK;
  }
  HRESULT GetSpeedUnit(int32_t* unit) override { return HandOut(unit, 0); }
};

TEST_F(LiveTrafficTest, TheFeedIsAskedOnceForAnEdgeAtOneTime) {
  // Takes the place of the usual reader before the network is opened. The speeds in the folder are
  // left empty, as this reader does not look at them.
  const ClassRegistration reader(kTrafficFeedReaderClass,
                                 MakeClassObject(CreateComObject<CountingFeedReader>));
  const auto network = OpenWithFeed("");
  MoveToWindow(network);
  const int32_t ab = LevelOids(network, 0)[0];
  // Set back after the window has been asked for, so that requests made while moving to it are not
  // counted.
  CountingFeedReader::value_requests = 0;
  int32_t eid = 0;
  ASSERT_EQ(TrafficEdges(network, 0, {ab})->Next(&eid), S_OK);
  const int asked = CountingFeedReader::value_requests;
  EXPECT_GT(asked, 0);
  // A second query, with a new enumeration, the same street twice and a time that is later but
  // still within the validity of the value. The count stands still, so the answers are kept in the
  // network and not in the enumeration.
  EXPECT_EQ(TrafficEdges(network, 0, {ab, ab}, kNoon + 0.1)->Next(&eid), S_OK);
  EXPECT_EQ(CountingFeedReader::value_requests, asked);
}

// The edges of features are looked up in the level's files only when first asked for, so a read
// that fails then must fail the answer, not leave the feature out as if the level lacked it.
TEST_F(LiveTrafficTest, QueriesByOidFailWhenTheLevelCannotBeReadAndSkipOnlyUnknownOids) {
  struct Answer {
    // Keeps the last result beside the number of edges, so that a walk that broke off can be told
    // from one that reached its end: the former ends in a failure, the latter in S_FALSE.
    HRESULT result = S_OK;
    int edges = 0;
  };
  const auto by_oids = [](const ComPtr<INetworkDataset>& network) {
    ComPtr<IEnumNetworkElement> edges;
    // The unknown feature stands between the two known ones, so the walk must pass over it and
    // still find the one after.
    Answer answer{.result = network.As<INetworkQuery>()->QueryElementsByOIDs(
                      0, Oids({0, 9999, 1}).get(), edges.Put())};
    ComPtr<INetworkElement> edge;
    while (SUCCEEDED(answer.result) && (answer.result = edges->Next(edge.Put())) == S_OK) {
      ++answer.edges;
    }
    return answer;
  };
  const auto at_position = [](const ComPtr<INetworkDataset>& network) {
    Answer answer;
    // This query takes one feature at a time. The unknown one is asked first and must give an
    // empty list that ends normally.
    for (const int32_t oid : {9999, 1}) {
      ComPtr<IEnumNetworkElement> edges;
      answer.result = network.As<INetworkQuery>()->QueryEdgesByOIDAtPosition(
          0, static_cast<uint32_t>(oid), 50, VARIANT_TRUE, edges.Put());
      ComPtr<INetworkElement> edge;
      while (SUCCEEDED(answer.result) && (answer.result = edges->Next(edge.Put())) == S_OK) {
        ++answer.edges;
      }
      // Stops at the first failure, which the answer for the next feature would otherwise write
      // over.
      if (FAILED(answer.result)) break;
    }
    return answer;
  };
  const auto traffic = [](const ComPtr<INetworkDataset>& network) {
    ComPtr<IEnumTrafficNetworkEdge> edges;
    Answer answer{.result = network.As<INetworkQueryImpl>()->QueryTrafficEdges(
                      0, Oids({9999, 0, 1}).get(), AttributeId(*network, u"TrafficTime"),
                      QueryAt(kNoon).get(), edges.Put())};
    int32_t eid = 0;
    while (SUCCEEDED(answer.result) && (answer.result = edges->Next(&eid)) == S_OK) ++answer.edges;
    return answer;
  };
  // The lambdas capture nothing and so turn into plain function pointers. The number beside each
  // is what it must find once the file can be read; the unknown feature adds nothing to it.
  const struct {
    const char* query;
    Answer (*ask)(const ComPtr<INetworkDataset>&);
    int edges;  // when the level can be read
  } kQueries[] = {
      {"elements by OIDs", by_oids, 2},         // AB and BC, each along its shape
      {"edges at a position", at_position, 2},  // BC and the upper edge over it
      {"traffic edges", traffic, 1},            // only AB has a live speed
  };
  for (const auto& query : kQueries) {
    SCOPED_TRACE(query.query);
    auto network = OpenWithFeed("0,45299,45300,18\n");
    MoveToWindow(network);
    {
      // Put in place after the network is open and has its window, so the failure strikes the
      // first lookup of a feature and not the opening.
      const FailingFiles failing(FileOperation::kRead, u"streets.jvi");
      const Answer failed = query.ask(network);
      EXPECT_EQ(failed.result, E_FAIL) << std::hex << failed.result;
    }
    network = nullptr;
    // Opened anew, because the lookup is loaded at the first request and a network in which that
    // has failed would not show the normal answer.
    network = OpenWithFeed("0,45299,45300,18\n");
    MoveToWindow(network);
    const Answer answer = query.ask(network);
    EXPECT_EQ(answer.result, S_FALSE);
    EXPECT_EQ(answer.edges, query.edges);
  }
}

TEST_F(LiveTrafficTest, ADirectionThatMayNotBeTravelledHasNoTraffic) {
  // A speed against AB only, where AB is a two-way or a one-way street.
  for (const auto& [drawing, traffic] :
       {std::pair("A---B---C", true), std::pair("A-->B---C", false)}) {
    SCOPED_TRACE(drawing);
    const auto network = OpenWithFeed("1,45299,45300,18\n", {}, {}, drawing);
    MoveToWindow(network);
    const auto edges = TrafficEdges(network, 0, {0});
    int32_t eid = 0;
    ASSERT_EQ(edges->Next(&eid), traffic ? S_OK : S_FALSE);
    if (traffic) {
      EXPECT_FALSE(StateOf(*edges, EdgeDirection::kAlong).traffic);
      EXPECT_TRUE(StateOf(*edges, EdgeDirection::kAgainst).live_in_use);
    }
  }
}

TEST_F(LiveTrafficTest, AConfigurationWithoutItsFolderFailsTheOpen) {
  // The configuration element is there but names no folder. The open must fail as a whole, since
  // going on without the feed would hide the mistake in the description.
  const WrittenNetwork written(kit::DrawNetwork("A---B"),
                               kit::NetworkLayout{.feed = "<RealtimeTraffic/>"});
  EXPECT_EQ(RESULT_OF(OpenIn(written.folder.path(),
                             FileSystemPath(written.paths.description).GetBaseName())),
            E_FAIL);
}

TEST_F(SampleNetworkTest, CopyIntoAnotherFolderTakesTheTablesBesideTheDescription) {
  const auto dataset = OpenCopy("levels-three").As<IDataset>();
  kit::TempFolder other;
  const auto target = host::OpenWorkspace(factory_.As<IWorkspaceFactory>(), other.path().string());
  ComPtr<IDataset> copy;
  ASSERT_EQ(dataset->Copy(u"town", target.get(), copy.Put()), S_OK);
  // The target starts empty, so the copy must bring the streets and junctions that lie beside the
  // description as well as the data folder. Within one folder these shared tables need no copying.
  for (const char* name : {"town.rs", "town.rsx/level2.tpc", "streets.jvx", "junctions.jvx"}) {
    EXPECT_TRUE(std::filesystem::exists(other / name)) << name;
  }
  EXPECT_EQ(Ask(copy.As<INetworkDataset>(), &INetworkDataset::GetSourceCount), 5u);
  // Both networks are called "town", so the lookup by name could hand back the original. The copy
  // must be an object of its own, and its path must lead to the other folder.
  EXPECT_FALSE(IsSameObject(copy.get(), dataset.get()));
  EXPECT_EQ(
      kit::WindowsPath(other.path()) + u"\\town",
      Ask(Ask(copy.As<IDatasetComponent>(), &IDatasetComponent::GetDataElement).As<IDataElement>(),
          &IDataElement::GetCatalogPath));
}

// Cost attributes take the ids from 50 up to those of the restrictions, which begin at 100.
TEST_F(SampleNetworkTest, FiftyCostWeightsFitTheirIdsAndOneMoreDoesNot) {
  const auto with_costs = [](int count) {
    std::string fields;
    for (int i = 0; i < count; ++i) {
      fields += R"(<jvx:FieldDef name="Cost)" + std::to_string(i) +
                R"(" type="Float" value="1" units="miles" usagetype="cost" />)";
    }
    // The definitions go in front of that of Length, whose opening text is put back at the end, so
    // the sample keeps its own fields.
    return fields + R"(<jvx:FieldDef name="Length" )";
  };
  const auto fifty = OpenCopy("smallest", R"(<jvx:FieldDef name="Length" )", with_costs(50));
  // The ids from 50 to 99 are fifty: Cost0 has 50 and Cost49 has 99. A further one would get 100,
  // the first id of the restrictions, and the open fails rather than let two attributes share an
  // id.
  EXPECT_EQ(Ask(Ask(fifty, &INetworkDataset::GetAttributeByID, 99), &INetworkAttribute::GetName),
            u"Cost49");
  workspace_ = nullptr;
  EXPECT_EQ(RESULT_OF(OpenCopy("smallest", R"(<jvx:FieldDef name="Length" )", with_costs(51))),
            E_FAIL);
}

TEST_F(SampleNetworkTest, TheNativeTypeIsTheWorkspacesForNetworks) {
  const auto network = Open("smallest");
  const auto info = network.As<INativeTypeInfo>();
  // The type is expected to carry the workspace's text for networks, so it must come from there
  // and not be made up by the dataset.
  const auto type = Ask(info, &INativeTypeInfo::GetNativeType);
  EXPECT_EQ(Ask(type, &INativeType::GetDescription),
            workspace_->KindText(DatasetType::kNetworkDataset));

  // The workspace that the dataset opened for itself is asked, not the plug-in behind it.
  const auto own = Ask(network.As<IDataset>(), &IDataset::GetWorkspace);
  // Turned off on the workspace that the dataset itself holds; the fixture's own is left as it
  // was. A dataset that asked the fixture's workspace would still find a type.
  host::Workspace::From(own)->set_offers_native_types(false);
  ComPtr<INativeType> none;
  // Having no type is a regular answer, S_FALSE with an empty pointer. A missing out parameter is
  // still an error.
  EXPECT_EQ(info->GetNativeType(none.Put()), S_FALSE);
  EXPECT_EQ(none, nullptr);
  EXPECT_EQ(info->GetNativeType(nullptr), E_POINTER);
}

namespace metadata {

// The host workspace that the dataset itself opened, with the chosen metadata services.
host::WorkspaceMetadata& OfferServices(INetworkDataset& network, uint32_t services) {
  // The local pointer is released on return, so the reference that is handed back relies on the
  // dataset to keep its workspace. A caller must hold the network for as long as it uses the
  // services.
  const auto workspace = Ask(ComPtr(&network).As<IDataset>(), &IDataset::GetWorkspace);
  return host::Workspace::From(workspace)->OfferMetadataServices(services);
}

TEST_F(SampleNetworkTest, MetadataGoesToTheServiceThatTheWorkspaceOffers) {
  const auto network = Open("smallest");
  const auto metadata = ComPtr(network).As<IMetadata>();
  const auto edit = ComPtr(network).As<IMetadataEdit>();
  const auto document = MakeCom<host::MetadataDocument>();
  VARIANT_BOOL can = VARIANT_FALSE;

  // None: nothing to read, editing allowed, nowhere to write.
  auto& none = OfferServices(*network, host::kNoMetadataServices);
  // Without a service reading gives an empty document, editing is allowed and writing fails with
  // E_NOINTERFACE. A missing document is refused with its own code before the services are looked
  // at.
  EXPECT_EQ(Ask(metadata, &IMetadata::GetMetadata), nullptr);
  EXPECT_EQ(edit->CanEditMetadata(&can), S_OK);
  EXPECT_EQ(can, VARIANT_TRUE);
  EXPECT_EQ(metadata->SetMetadata(document.get()), E_NOINTERFACE);
  EXPECT_EQ(metadata->SetMetadata(nullptr), E_POINTER);
  EXPECT_TRUE(none.calls().empty());

  // By type and name.
  auto& by_type = OfferServices(*network, host::kDatasetMetadataStore | host::kDatasetMetadataEdit);
  // Editing is switched off in the service, to show that its answer is passed on; the default
  // without a service would be yes.
  by_type.set_editable(false);
  EXPECT_EQ(metadata->SetMetadata(document.get()), S_OK);
  EXPECT_EQ(Ask(metadata, &IMetadata::GetMetadata).get(), document.get());
  EXPECT_EQ(edit->CanEditMetadata(&can), S_OK);
  EXPECT_EQ(can, VARIANT_FALSE);
  // The services log each call with the name and the type of the dataset, 19 for a network. The
  // log shows which of them was asked, in which order, and that none was asked twice.
  EXPECT_THAT(by_type.calls(),
              ElementsAre(u"SetDatasetMetadata town 19", u"GetDatasetMetadata town 19",
                          u"CanEditDatasetMetadata town 19"));

  // The name-object service wins over the other two, and its failures come back unchanged.
  auto& named = OfferServices(*network, host::kDatasetMetadataStore | host::kDatasetMetadataEdit |
                                            host::kNamedMetadataStore);
  EXPECT_EQ(metadata->SetMetadata(document.get()), S_OK);
  EXPECT_EQ(edit->CanEditMetadata(&can), S_OK);
  // From here on the service refuses. The dataset must return this very code and not try the
  // service by type and name instead, which is on offer too; the log holds no call to it.
  named.set_result(E_NOTIMPL);
  EXPECT_EQ(metadata->SetMetadata(document.get()), E_NOTIMPL);
  EXPECT_THAT(named.calls(),
              ElementsAre(u"SetNamedMetadata town 19", u"CanEditNamedMetadata town 19",
                          u"SetNamedMetadata town 19"));
  // The document from the first, successful write is still stored under the dataset's name after
  // the refused one.
  EXPECT_EQ(named.Stored(u"town").get(), document.get());
}

TEST_F(SampleNetworkTest, SynchronizingWritesTheFixedEntriesInTheSynchronizersOrder) {
  const auto network = Open("smallest");
  const auto metadata = ComPtr(network).As<IMetadata>();
  auto& services = OfferServices(*network, host::kDatasetMetadataStore);

  // Without a document, or with one that has no XML form.
  EXPECT_EQ(metadata->SynchronizeMetadata(1, 0), E_NOINTERFACE);
  // A property set can be stored as metadata, but it has no XML form that the synchronizer could
  // write to, so the answer is the same as without any document.
  services.Put(u"town", CreateHostInstance<IPropertySet>(kPropertySetClass).get());
  EXPECT_EQ(metadata->SynchronizeMetadata(1, 0), E_NOINTERFACE);

  const auto document = MakeCom<host::MetadataDocument>();
  // An entry from an earlier run. The synchronization must remove it and not just add to it, which
  // the count further down checks.
  ASSERT_EQ(document->SetEntry(u"eainfo", u"old"), S_OK);
  services.Put(u"town", document.get());

  // The synchronizer says that nothing has to be done. The dataset then answers S_FALSE and leaves
  // the document alone, without storing it again.
  host::MetadataSynchronizer::set_update_needed(false);
  EXPECT_EQ(metadata->SynchronizeMetadata(1, 0), S_FALSE);
  EXPECT_EQ(document->entries().count(u"GeoForm"), 0U);
  // One read for each of the three synchronizations so far. The document itself was put in by the
  // test directly and does not count.
  EXPECT_EQ(services.calls().size(), 3U);  // reads only

  host::MetadataSynchronizer::set_update_needed(true);
  // The two arguments are handed through to the question whether an update is needed, where the
  // expected list shows them as "2 1".
  EXPECT_EQ(metadata->SynchronizeMetadata(2, 1), S_OK);
  const int32_t classes =
      Ask(ComPtr(network).As<IFeatureClassContainer>(), &IFeatureClassContainer::GetClassCount);
  std::vector<std::u16string> expected = {u"IsUpdateNeeded 2 1", u"BeginUpdate",
                                          u"UpdateDataset object"};
  // Each class gives two calls, first for itself and then for its extent, in the order of the
  // container. The list is built from the number of classes, so it does not depend on the sample.
  for (int32_t i = 0; i < classes; ++i) {
    const std::u16string index = FromUtf8(std::to_string(i));
    expected.push_back(u"UpdateClass " + index + u" object");
    expected.push_back(u"UpdateClassExtent " + index + u" object");
  }
  expected.insert(expected.end(), {u"UpdateAttributes", u"EndUpdate"});
  EXPECT_THAT(host::MetadataSynchronizer::LastMade()->calls(), ElementsAreArray(expected));
  // The host's class keeps the last synchronizer for the test to look at. It is let go here, or it
  // would still count as a live object when the fixture checks.
  host::MetadataSynchronizer::ForgetLastMade();

  // The old entry is gone and the fixed ones are there. The last call to the service is a write,
  // so the changed document was stored and not just changed in memory.
  EXPECT_EQ(document->entries().count(u"eainfo"), 0U);
  EXPECT_EQ(document->entries().at(u"DatasetName"), u"town");
  EXPECT_EQ(document->entries().at(u"GeoForm"), u"vector digital data");
  EXPECT_EQ(document->entries().count(u"NativeForm"), 1U);
  EXPECT_EQ(services.calls().back(), u"SetDatasetMetadata town 19");
}

// Has the signature of a function that creates objects, and fails as one that ran out of memory.
// It clears the result, as COM requires of a call that gives no object.
HRESULT Unavailable(IUnknown*, const GUID&, void** out) {
  *out = nullptr;
  return E_OUTOFMEMORY;
}

// A writer that cannot be told its action.
class WriterWithoutAction final : public Implements<ComObject, IMetadataWriter> {
 public:
  // Implements the writing and nothing else, so asking it for the interface that takes the action
  // fails with E_NOINTERFACE.
  HRESULT WriteEntry(IXmlPropertySet*, LPCOLESTR, LPCOLESTR) override { return S_OK; }
};

TEST_F(SampleNetworkTest, SynchronizingStopsAtWhatTheHostCannotMake) {
  const auto network = Open("smallest");
  const auto metadata = ComPtr(network).As<IMetadata>();
  const auto document = MakeCom<host::MetadataDocument>();
  OfferServices(*network, host::kDatasetMetadataStore).Put(u"town", document.get());

  // A synchronizer that cannot be made gives E_FAIL, whatever the reason was, while the reason for
  // a missing writer comes back as it is. In the third case the writer exists but lacks an
  // interface that the dataset needs.
  const struct {
    GUID clsid;
    CreateInstanceFunction create;
    HRESULT expected;
  } cases[] = {
      {kMetadataSynchronizerClass, Unavailable, E_FAIL},
      {kMetadataWriterClass, Unavailable, E_OUTOFMEMORY},
      {kMetadataWriterClass, CreateComObject<WriterWithoutAction>, E_NOINTERFACE},
  };
  for (const auto& test : cases) {
    // The replacement lasts for one round and is withdrawn at its end, so the cases do not add up.
    const ClassRegistration replaced(test.clsid, MakeClassObject(test.create));
    EXPECT_EQ(metadata->SynchronizeMetadata(1, 0), test.expected);
    // The failure must come before the first entry is written. The document is the stored one, so
    // a partial update would be visible to the host at once.
    EXPECT_TRUE(document->entries().empty());
  }
  // Where just the writer failed, a synchronizer had been made before it; it is released for the
  // count of live objects.
  host::MetadataSynchronizer::ForgetLastMade();
}

}  // namespace metadata

}  // namespace
}  // namespace jvx
