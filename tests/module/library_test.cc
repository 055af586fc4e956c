// Goes through libjvx.so itself, as a host does.

#include "platform/library.h"

#include <gmock/gmock.h>

#include <cstdio>

#include "host/api/network_attributes.h"
#include "host/api/traffic.h"
#include "host/objects/data_source.h"
#include "kit/index/indexes.h"
#include "kit/table/table.h"
#include "kit/temp_folder.h"
#include "platform/com/activation.h"
#include "platform/registry.h"

namespace {

const std::u16string kLibraryPath = kit::WindowsPath(JVX_LIBRARY);

TEST(Library, ExportsItsSixEntryPointsAndNothingElse) {
  FILE* listing = popen(JVX_NM " -D --defined-only '" JVX_LIBRARY "'", "r");
  ASSERT_TRUE(listing);
  std::vector<std::string> names;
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
  auto workspace = host::OpenWorkspace(host::LoadDataSource(JVX_LIBRARY), folder.path().string());
  {
    // A cursor keeps its dataset, and the dataset the workspace factory.
    auto roads = workspace->OpenClass(u"roads");
    host::Cursor cursor(*roads, {.where = u"N = 2"});
    roads = nullptr;
    ASSERT_TRUE(cursor.Next());
    EXPECT_EQ(cursor.shape().points()[0], (host::Point{3, 4}));
    CoFreeUnusedLibraries();
    ASSERT_TRUE(Library::IsLoaded(kLibraryPath));
  }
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
  for (int load = 0; load < 2; ++load) {
    {
      const auto workspace =
          host::OpenWorkspace(host::LoadDataSource(JVX_LIBRARY), folder.path().string());
      host::Cursor cursor(*workspace->OpenClass(u"roads"), {.where = u"N = 2"});
      ASSERT_TRUE(cursor.Next());
      EXPECT_EQ(cursor.shape().points()[0], (host::Point{3, 4}));
      EXPECT_FALSE(cursor.Next());
    }
    CoFreeUnusedLibraries();
    EXPECT_FALSE(Library::IsLoaded(kLibraryPath));
  }
}

TEST(Library, ServesTheHostsPersistedNetworkObjectsByClass) {
  ComPtr<IWorkspaceFactory> factory = host::LoadDataSource(JVX_LIBRARY);
  const auto create = [](const GUID& clsid) {
    ComPtr<IUnknown> object;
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
  EXPECT_FALSE(Ask(array.As<IClone>(), &IClone::IsIdentical, clone.get()));
  ASSERT_EQ(Ask(clone.As<IArray>(), &IArray::GetCount), 1);
  const auto copied = Ask(clone.As<IArray>(), &IArray::GetElement, 0);
  EXPECT_TRUE(copied.TryAs<INetworkAttributeParameter2>());
  EXPECT_FALSE(IsSameObject(copied.get(), Ask(array, &IArray::GetElement, 0).get()));
}

}  // namespace
