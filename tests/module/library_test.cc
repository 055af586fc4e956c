// Goes through libjvx.so itself, as a host does.

#include "platform/library.h"

#include <gmock/gmock.h>

#include <array>
#include <atomic>
#include <cstdio>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "host/api/network_attributes.h"
#include "host/api/network_dataset.h"
#include "host/api/network_elements.h"
#include "host/api/traffic.h"
#include "host/objects/data_source.h"
#include "kit/index/indexes.h"
#include "kit/samples.h"
#include "kit/table/table.h"
#include "kit/temp_folder.h"
#include "platform/com/activation.h"
#include "platform/registry.h"

namespace {

const std::u16string kLibraryPath = kit::WindowsPath(JVX_LIBRARY);

TEST(Library, ExportsItsSixEntryPointsAndNothingElse) {
  // -D lists the dynamic symbols, which are what a host can look up, and --defined-only leaves out
  // those that the library itself imports.
  FILE* listing = popen(JVX_NM " -D --defined-only '" JVX_LIBRARY "'", "r");
  ASSERT_TRUE(listing);
  std::vector<std::string> names;
  // Each line holds an address, a type and a name. The first two are read but not stored, so a
  // full line counts as 1, and 1023 leaves room for the closing zero.
  for (char name[1024]; std::fscanf(listing, "%*s %*s %1023s", name) == 1;) names.push_back(name);
  EXPECT_EQ(pclose(listing), 0);
  EXPECT_THAT(names,
              testing::UnorderedElementsAre("DllCanUnloadNow", "DllGetClassObject",
                                            "DllRegisterServer", "DllUnregisterServer",
                                            "wexoDllRegisterServer", "wexoDllUnregisterServer"));
}

TEST(Library, RegistersOnlyThroughTheHostsEntryPoints) {
  ClearRegistry();
  const Library library(kLibraryPath);
  const RegistryKey root(RegistryRoot::kClassesRoot);
  constexpr std::u16string_view kVersion = u"wexoDataSourcesFile.JVXWorkspaceFactory\\CurVer";

  // This entry point reports success but must write nothing; the keys come only from the call
  // after it.
  EXPECT_EQ(library.Export<HRESULT()>("DllRegisterServer")(), S_OK);
  EXPECT_TRUE(root.SubKeyNames().empty());
  ASSERT_EQ(library.Export<HRESULT()>("wexoDllRegisterServer")(), S_OK);
  EXPECT_EQ(root.Open(kVersion).value().QueryValue(u"").value().AsString(),
            u"wexoDataSourcesFile.JVXWorkspaceFactory.1");
  ASSERT_EQ(library.Export<HRESULT()>("wexoDllUnregisterServer")(), S_OK);
  EXPECT_FALSE(root.Open(kVersion));

  void* object = nullptr;
  EXPECT_EQ(library.Export<HRESULT(const GUID&, const GUID&, void**)>("DllGetClassObject")(
                GUID_NULL, IUnknown::kIid, &object),
            CLASS_E_CLASSNOTAVAILABLE);
}

TEST(Library, StaysLoadedWhileItsObjectsLiveAndThenUnloads) {
  const kit::TempFolder folder;
  kit::WriteTable(folder / "roads.jvx",
                  {.fields = {{"N", kit::FieldType::kInteger}, {"SHAPE", kit::FieldType::kPoint}},
                   .rows = {{1, kit::Point{1, 2}}, {2, kit::Point{3, 4}}}});
  // The factory that LoadDataSource returns is a temporary here, so from now on the workspace must
  // keep the library in use.
  auto workspace = host::OpenWorkspace(host::LoadDataSource(JVX_LIBRARY), folder.path().string());
  {
    // A cursor keeps its dataset, and the dataset the workspace factory.
    auto roads = workspace->OpenClass(u"roads");
    host::Cursor cursor(*roads, {.where = u"N = 2"});
    // Drops the test's own reference, so the read that follows works only if the cursor holds on
    // to the dataset.
    roads = nullptr;
    ASSERT_TRUE(cursor.Next());
    EXPECT_EQ(cursor.shape().points()[0], (host::Point{3, 4}));
    // Asks the loaded libraries through DllCanUnloadNow whether they can go, and unloads those
    // that agree. The live cursor must make this one refuse.
    CoFreeUnusedLibraries();
    ASSERT_TRUE(Library::IsLoaded(kLibraryPath));
  }
  // The cursor has ended with its block, and the workspace is what is left to hold the library.
  CoFreeUnusedLibraries();
  ASSERT_TRUE(Library::IsLoaded(kLibraryPath));

  const std::tuple<DatasetType, std::u16string_view, GUID> kNativeTypes[] = {
      {DatasetType::kTable, u"JVX Table", MakeGuid("0F47D792-AEAA-4AD6-9893-237A9A1AE13B")},
      {DatasetType::kFeatureClass, u"JVX Feature Database",
       MakeGuid("E8BD4A33-9F0E-4C90-A306-62089167296E")},
      {DatasetType::kNetworkDataset, u"JVX Network Dataset",
       MakeGuid("496C6DA3-71AB-4413-A33D-DF15B86A3A47")},
  };
  for (const auto& [type, description, clsid] : kNativeTypes) {
    // The native type lives for one round of the loop, so it is gone before the unload below is
    // checked.
    const auto native = Ask(workspace->helper(), &IPlugInWorkspaceHelper::GetNativeType, type, u"");
    EXPECT_EQ(Ask(native, &INativeType::GetDescription), description);
    EXPECT_EQ(Ask(Ask(native, &INativeType::GetIdentifier), &IIdentifier::GetGuid), clsid);
  }

  workspace = nullptr;
  CoFreeUnusedLibraries();
  EXPECT_FALSE(Library::IsLoaded(kLibraryPath));
}

// The XML library that reads index descriptions starts with each load and stops with each unload.
TEST(Library, ReadsIndexDescriptionsAgainAfterAReload) {
  const kit::TempFolder folder;
  kit::WriteTable(folder / "roads.jvx",
                  {.fields = {{"N", kit::FieldType::kInteger}, {"SHAPE", kit::FieldType::kPoint}},
                   .rows = {{1, kit::Point{1, 2}}, {2, kit::Point{3, 4}}}},
                  {{.field = "N"}});
  // The second round loads the library afresh, which proves something only because the first one
  // ends with it unloaded.
  for (int load = 0; load < 2; ++load) {
    {
      const auto workspace =
          host::OpenWorkspace(host::LoadDataSource(JVX_LIBRARY), folder.path().string());
      // The dataset is a temporary that ends with this statement, so the cursor has to keep it
      // alive while rows are read.
      host::Cursor cursor(*workspace->OpenClass(u"roads"), {.where = u"N = 2"});
      ASSERT_TRUE(cursor.Next());
      EXPECT_EQ(cursor.shape().points()[0], (host::Point{3, 4}));
      EXPECT_FALSE(cursor.Next());
    }
    CoFreeUnusedLibraries();
    EXPECT_FALSE(Library::IsLoaded(kLibraryPath));
  }
}

// What a host holds after routing a little on a network: each object with a use that needs what
// lies behind it.
struct HeldObject {
  std::string name;
  ComPtr<IUnknown> object;
  // Holds references of its own, in what the lambda captures, so an object is released only when
  // both this and `object` are cleared.
  std::function<void()> use;
};

// Makes eleven objects on one network, each with a check that it still works. The query, the
// hierarchy attribute and the other locals end with the function, so the result holds the only
// references left on the host's side. An object's position in the result is its number in the
// release orders of the test below, so the two must change together.
std::vector<HeldObject> RouteALittle(const std::filesystem::path& folder) {
  auto workspace = host::OpenWorkspace(host::LoadDataSource(JVX_LIBRARY), folder.string());
  const auto network = workspace->OpenNetwork(u"town").As<INetworkDataset>();
  const auto query = network.As<INetworkQuery>();
  const auto length = Ask(network, &INetworkDataset::GetAttributeByName, u"Length");
  const int32_t length_id = Ask(length, &INetworkAttribute::GetID);
  const auto hierarchy = Ask(network, &INetworkDataset::GetAttributeByName, u"Hierarchy");
  const auto sources = Ask(network, &INetworkDataset::GetSource, 0);
  const auto element = [&](NetworkElementType type) {
    return Ask(query, &INetworkQuery::CreateNetworkElement, static_cast<int32_t>(type));
  };

  const auto star = Ask(query, &INetworkQuery::CreateForwardStar).As<INetworkForwardStarEx>();
  EXPECT_EQ(star->PutHierarchyAttribute(hierarchy.get()), S_OK);
  EXPECT_EQ(star->PutMaxTraversableHierarchyValue(3), S_OK);
  const auto edge = element(NetworkElementType::kEdge).As<INetworkEdge2>();
  EXPECT_EQ(star->QueryEdge(2, EdgeDirection::kAlong, edge.get()), S_OK);
  // Scales Length by 2 from 0 to 1, the same stretch of the edge that the value lambda reads.
  EXPECT_EQ(
      star->AddEdgeAdjustment(edge.get(), 0, 1, length.get(), AdjustmentKind::kScale, Variant(2.0)),
      S_OK);
  const auto junction = element(NetworkElementType::kJunction);
  EXPECT_EQ(edge->QueryJunctions(nullptr, junction.get()), S_OK);
  const auto adjacencies = Ask(query, &INetworkQuery::CreateForwardStarAdjacencies);
  EXPECT_EQ(star->QueryAdjacencies(junction.get(), edge.get(), nullptr, adjacencies.get()), S_OK);
  EXPECT_GT(Ask(adjacencies, &INetworkForwardStarAdjacencies::GetCount), 0);
  const auto next = element(NetworkElementType::kEdge).As<INetworkEdge2>();
  double from = 0;
  double to = 0;
  EXPECT_EQ(adjacencies->QueryEdge(0, next.get(), &from, &to), S_OK);
  const auto edges = Ask(query, &INetworkQuery::QueryElementsByType,
                         static_cast<int32_t>(NetworkElementType::kEdge));
  const auto first = Ask(edges, &IEnumNetworkElement::Next);
  EXPECT_TRUE(first);

  const auto value = [](INetworkEdge2& on, int32_t attribute) {
    Variant result;
    EXPECT_EQ(on.GetAttributeValueOfPart(0, 1, attribute, result.Put()), S_OK);
    return result.ToDouble();
  };
  const double adjusted = value(*edge, length_id);
  // If Length were zero, scaling would not change it, and the later comparison could not notice a
  // lost adjustment.
  EXPECT_GT(adjusted, 0);
  const auto eid_of = [](const ComPtr<INetworkElement>& of) {
    EXPECT_GT(Ask(of, &INetworkElement::GetEID), 0u);
  };
  return {
      {"workspace", workspace.As<IUnknown>(),
       [workspace] { EXPECT_FALSE(workspace->ListDatasets().empty()); }},
      {"network", network.As<IUnknown>(),
       [network] { EXPECT_GT(Ask(network, &INetworkDataset::GetAttributeCount), 0u); }},
      {"attribute", length.As<IUnknown>(),
       [length] { EXPECT_EQ(Ask(length, &INetworkAttribute::GetName), u"Length"); }},
      {"source", sources.As<IUnknown>(),
       [sources] { EXPECT_FALSE(Ask(sources, &INetworkSource::GetName).empty()); }},
      {"star", star.As<IUnknown>(),
       [star] { EXPECT_EQ(Ask(star, &INetworkForwardStarEx::GetRestrictionAttributeCount), 0u); }},
      {"adjacencies", adjacencies.As<IUnknown>(),
       [adjacencies] {
         EXPECT_GT(Ask(adjacencies, &INetworkForwardStarAdjacencies::GetCount), 0);
       }},
      // The adjustment goes with the edge that the star bound, also once the star is gone.
      {"adjusted edge", edge.As<IUnknown>(),
       [edge, length_id, adjusted, value] { EXPECT_EQ(value(*edge, length_id), adjusted); }},
      {"junction", junction.As<IUnknown>(), [junction, eid_of] { eid_of(junction); }},
      {"adjacent edge", next.As<IUnknown>(),
       [next, length_id, value] { EXPECT_GT(value(*next, length_id), 0); }},
      {"enumerator", edges.As<IUnknown>(), [edges] { EXPECT_EQ(edges->Reset(), S_OK); }},
      {"enumerated edge", first.As<IUnknown>(), [first, eid_of] { eid_of(first); }},
  };
}

// Checks the lifetime of the objects from both sides. While one is held, DllCanUnloadNow must say
// S_FALSE and the remaining objects must still work, so nothing is freed too early. After the last
// release it must say S_OK, so nothing is left over, as a cycle of references would leave it.
TEST(Library, LeavesNothingAliveWhicheverOrderTheHostReleasesANetworkIn) {
  const auto folder = kit::SamplesFolder() / "networks" / "levels-three";
  const auto can_unload = [] {
    // This handle ends with the call, so that it does not itself keep the library loaded when
    // IsLoaded is asked at the end.
    const Library library(kLibraryPath);
    return library.Export<HRESULT()>("DllCanUnloadNow")();
  };
  // The numbers are positions in RouteALittle's result, where 0 is the workspace, 1 the network
  // and 4 the star. Each order must hold all eleven once.
  const std::vector<std::vector<size_t>> orders = {
      {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10},   // as made
      {10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0},   // the other way round
      {1, 0, 4, 5, 2, 3, 9, 6, 8, 10, 7},   // the dataset and its star before their elements
      {6, 10, 8, 7, 9, 5, 3, 2, 4, 0, 1}};  // the dataset last
  for (const std::vector<size_t>& order : orders) {
    std::vector<HeldObject> held = RouteALittle(folder);
    ASSERT_EQ(held.size(), order.size());
    std::string released;
    for (const size_t index : order) {
      EXPECT_EQ(can_unload(), S_FALSE) << "after" << released;
      held[index].object = nullptr;
      // Gives up the captured reference, and also marks the object as released for the loop below.
      held[index].use = nullptr;
      released += " " + held[index].name + ",";
      // In the third order, once the network and the workspace are gone, nine objects are still
      // put to use.
      for (const HeldObject& remaining : held) {
        if (remaining.use) {
          SCOPED_TRACE(remaining.name + " after" + released);
          remaining.use();
        }
      }
    }
    EXPECT_EQ(can_unload(), S_OK) << "after" << released;
    CoFreeUnusedLibraries();
    EXPECT_FALSE(Library::IsLoaded(kLibraryPath)) << "after" << released;
  }
}

TEST(Library, ServesTheHostsPersistedNetworkObjectsByClass) {
  // Not used again, but it keeps the library loaded, and with it the classes that create() asks
  // for.
  ComPtr<IWorkspaceFactory> factory = host::LoadDataSource(JVX_LIBRARY);
  const auto create = [](const GUID& clsid) {
    ComPtr<IUnknown> object;
    // Asks for IUnknown only, so that a missing interface shows in the caller's TryAs and not
    // here.
    EXPECT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_ALL, IUnknown::kIid, object.PutVoid()), S_OK);
    return object;
  };
  EXPECT_TRUE(create(MakeGuid("A2AB1FBA-AA5F-485E-97FE-79D0F5FF9984")).TryAs<INetworkAttribute3>());
  EXPECT_TRUE(
      create(MakeGuid("F744C422-0987-4B98-9F5C-24EBF3ACE00C")).TryAs<INetworkAttributeParameter>());
  EXPECT_TRUE(create(MakeGuid("5BE00C09-A03F-4A69-B678-985108A500D3")).TryAs<INetworkSource>());
  EXPECT_TRUE(create(MakeGuid("8128A353-AB70-41A7-B5B7-966A348F0402")).TryAs<ITrafficData>());

  // An array clones itself through the class table, and its elements through their own clones.
  const auto array = create(MakeGuid("4FD7EF29-4842-41E2-8B24-04467A89221A")).As<IArray>();
  ASSERT_EQ(array->Add(create(MakeGuid("86A33BB7-BC66-4DCD-84DE-CC4731307002")).get()), S_OK);
  const auto clone = Ask(array.As<IClone>(), &IClone::Clone);
  // The clone must be an array of its own. The last check asks the same of its element, which a
  // shallow copy would share with the first array.
  EXPECT_FALSE(Ask(array.As<IClone>(), &IClone::IsIdentical, clone.get()));
  ASSERT_EQ(Ask(clone.As<IArray>(), &IArray::GetCount), 1);
  const auto copied = Ask(clone.As<IArray>(), &IArray::GetElement, 0);
  EXPECT_TRUE(copied.TryAs<INetworkAttributeParameter2>());
  EXPECT_FALSE(IsSameObject(copied.get(), Ask(array, &IArray::GetElement, 0).get()));
}

// A host may load the library on one thread, which registers its classes again, while another
// thread makes one of its objects by class: the class stays registered throughout.
TEST(Library, ServesItsClassesWhileAnotherThreadLoadsIt) {
  // Held throughout, so that the classes are registered before the thread starts and the library
  // stays in use between the loader's rounds.
  const ComPtr<IWorkspaceFactory> factory = host::LoadDataSource(JVX_LIBRARY);
  constexpr GUID kParameter = MakeGuid("F744C422-0987-4B98-9F5C-24EBF3ACE00C");
  std::atomic<bool> loading = true;
  std::thread loader([&] {
    for (int load = 0; load < 100; ++load) host::LoadDataSource(JVX_LIBRARY);
    loading = false;
  });
  int made = 0;
  int failed = 0;
  while (loading) {
    ComPtr<IUnknown> object;
    const HRESULT result =
        CoCreateInstance(kParameter, nullptr, CLSCTX_ALL, IUnknown::kIid, object.PutVoid());
    // Failures are counted and not asserted on the spot: an ASSERT would leave the test before
    // join(), and destroying a thread that can still be joined ends the process.
    ++(SUCCEEDED(result) ? made : failed);
  }
  loader.join();
  // Shows that the two threads did overlap: had the loading ended before the loop began, nothing
  // would have been made.
  EXPECT_GT(made, 0);
  EXPECT_EQ(failed, 0);
}

}  // namespace
