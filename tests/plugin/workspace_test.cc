// The workspace factory and helper inside the host, over scripted datasets.

#include <gmock/gmock.h>

#include <filesystem>

#include "base/exception.h"
#include "base/text/conversion.h"
#include "com/host_objects.h"
#include "com/module_state.h"
#include "com/result_of.h"
#include "host/api/errors.h"
#include "host/api/workspace_extension.h"
#include "host/core/file_system_path.h"
#include "host/objects/classes.h"
#include "host/objects/data_source.h"
#include "host/objects/file_name_list.h"
#include "kit/temp_folder.h"
#include "platform/com/error_info.h"
#include "platform/com/stream.h"
#include "plugin/dataset_interfaces.h"
#include "plugin/workspace/helper.h"

namespace jvx {
namespace {

using ::testing::ElementsAre;
using Helper = IPlugInWorkspaceHelper;
using Source = IPlugInWorkspaceFactoryHelper2;

// One letter for each record: 'p' a point, 'n' no shape, 'o' outside the box, '!' unreadable.
class ScriptedCursor final
    : public Implements<ComObject, IPlugInCursorHelper, IPlugInFastQueryValues> {
 public:
  // Copies the script into a string of its own, so the cursor does not depend on how long the
  // caller's where text lives.
  explicit ScriptedCursor(std::u16string_view script) : script_(script) {}

  // Steps first and then looks, because the first record is already current when the cursor is
  // made. Running off the end and meeting '!' both give E_FAIL; a caller tells them apart by
  // asking IsFinished afterwards. For "p!p" the first step fails at row 1 of 3, so the cursor is
  // not finished. The size is compared before the letter is read, which keeps the index in range.
  HRESULT NextRecord() override {
    return ++row_ >= script_.size() || script_[row_] == '!' ? E_FAIL : S_OK;
  }
  // An empty script is finished from the start, before any step.
  HRESULT IsFinished(VARIANT_BOOL* out) override { return HandOut(out, row_ >= script_.size()); }
  HRESULT QueryValues(IUnknown*, int32_t*) override { return E_NOTIMPL; }
  // Empties the geometry before looking at the letter, so a caller that reuses one geometry never
  // sees the last record's shape after 'n' or 'o'. The two differ in their result: 'n' has a code
  // of its own, while 'o' gives plain E_FAIL.
  HRESULT QueryShape(IGeometry* geometry) override {
    geometry->SetEmpty();
    if (script_[row_] != 'p') return script_[row_] == 'n' ? kErrorEmptyShape : E_FAIL;
    // Only the first byte is spelled out; the language sets the other nineteen to zero.
    const uint8_t record[20] = {1};
    return ComPtr(geometry).As<IShapeRecordImport>()->ImportShapeRecord(5, sizeof record, record);
  }
  // Fills slot 0 alone, which is where GetFields puts the object ID. IDs count from 1 while rows
  // count from 0, so the first letter of a script has ID 1.
  HRESULT FastQueryValues(ValueSlot* slots) override {
    return HandOut(&slots[0].value, Variant(static_cast<int32_t>(row_ + 1)));
  }

 private:
  std::u16string script_;
  size_t row_ = 0;
};

// A name that begins with "roads" has two classes. The where clause is the cursor's script.
class ScriptedDataset final
    : public Implements<ComObject, IPlugInDatasetHelper, IPlugInDatasetInfo, IJVXDatasetNameInfo> {
 public:
  explicit ScriptedDataset(const TableDatasetRequest& request)
      : factory_(&request.factory), folder_(request.folder), name_(request.name) {
    // The members are set before this body runs, so the name can be tested here. Throwing from the
    // constructor gives the factory a dataset that cannot be opened, which callers see as
    // E_INVALIDARG.
    if (name_.starts_with(u"bad")) ThrowIMException(ErrorCode::kBadValue);
  }

  HRESULT GetLocalName(BSTR* out) override { return HandOut(out, name_); }
  HRESULT GetDatasetType(DatasetType* out) override { return HandOut(out, type()); }
  HRESULT GetGeometryType(GeometryType*) override { return E_NOTIMPL; }
  HRESULT GetShapeFieldName(BSTR*) override { return E_NOTIMPL; }
  // Builds the name through the factory that asked for this dataset, from the same folder and
  // name, so that opening the name leads back to that factory.
  HRESULT GetDatasetName(IDatasetName** out) override {
    return HandOut(out, factory_->MakeDatasetName(folder_, type(), name_));
  }

  // Zero classes marks a plain table, such as "notes.jvx"; "roads.jvx" has two.
  HRESULT GetClassCount(int32_t* out) override { return HandOut(out, has_classes() ? 2 : 0); }
  HRESULT GetClassName(int32_t i, BSTR* out) override {
    return HandOut(out, i == 0 ? u"roads" : u"roads_1");
  }
  // The comparison itself is the index: true becomes 1 for "roads_1", and any other text gives 0.
  HRESULT GetClassIndex(LPCOLESTR name, int32_t* out) override {
    return HandOut(out, TextOf(name) == u"roads_1");
  }
  HRESULT GetBounds(IEnvelope**) override { return E_NOTIMPL; }
  // The order of the fields is a contract with the rest of the script: the object ID must come
  // first to match slot 0 of FastQueryValues, and the geometry second to match GetShapeFieldIndex.
  HRESULT GetFields(int32_t, IFields** out) override {
    const auto fields = CreateHostInstance<IFieldsEdit>(kFieldsClass);
    for (const HostFieldType type : {HostFieldType::kObjectId, HostFieldType::kGeometry}) {
      const auto field = CreateHostInstance<IFieldEdit>(kFieldClass);
      field->SetType(type);
      field->SetGeometryDef(CreateHostInstance<IGeometryDef>(kGeometryDefClass).get());
      fields->AddField(field.get());
    }
    return HandOut(out, fields);
  }
  HRESULT GetShapeType(int32_t, int32_t*) override { return E_NOTIMPL; }
  // The geometry is the second field that GetFields adds, hence 1. Change both together.
  HRESULT GetShapeFieldIndex(int32_t, int32_t* out) override { return HandOut(out, 1); }
  HRESULT FetchByID(int32_t, uint32_t, const VARIANT&, IPlugInCursorHelper**) override {
    return E_NOTIMPL;
  }
  // Hands the where text to the cursor as its script, so a query chooses the records it will meet:
  // u"pnp" gives a point, a record without a shape and another point.
  HRESULT FetchAll(int32_t, LPCOLESTR where, const VARIANT&, IPlugInCursorHelper** out) override {
    return HandOut(out, MakeCom<ScriptedCursor>(where));
  }
  // Ignores the envelope. Which records lie outside is already written in the script as 'o', so
  // the box passed by a caller need not have real bounds.
  HRESULT FetchByEnvelope(int32_t i, IEnvelope*, VARIANT_BOOL, LPCOLESTR where,
                          const VARIANT& selection, IPlugInCursorHelper** out) override {
    return FetchAll(i, where, selection, out);
  }

 private:
  // A prefix test, so "roads" and "roads.jvx" are both feature datasets. The class count and the
  // dataset type both rest on it and cannot disagree.
  bool has_classes() const { return name_.starts_with(u"roads"); }
  DatasetType type() const {
    return has_classes() ? DatasetType::kFeatureDataset : DatasetType::kTable;
  }

  ComPtr<JVXWorkspaceFactory> factory_;
  std::u16string folder_;
  std::u16string name_;
};

// Its display name is its container index.
class ScriptedNetwork final : public host::Dataset {
 public:
  // Registers itself as the last step. A constructor that throws gets no destructor call, so a
  // refusal after Register would leave an entry that nobody removes.
  explicit ScriptedNetwork(const NetworkDatasetRequest& request)
      : Dataset(FileSystemPath(request.description_path).GetBaseName()),
        workspace_(&request.workspace) {
    if (name_ == u"bad") ThrowIMException(ErrorCode::kBadValue);
    // Adds the index to the character '0', which gives a readable digit for 0 to 9 only; index 2
    // becomes u"2".
    SetDisplayName(std::u16string(1, u'0' + request.container_index).c_str());
    workspace_->network_names().Register(name_, this);
  }
  // Takes the entry out while workspace_ is still held, since members are released only after this
  // body ends.
  ~ScriptedNetwork() override { workspace_->network_names().Remove(this); }

  HRESULT GetNameObject(IName**) override { return E_NOTIMPL; }
  HRESULT GetDatasetType(DatasetType*) override { return E_NOTIMPL; }
  HRESULT GetKindText(BSTR*) override { return E_NOTIMPL; }
  HRESULT GetWorkspace(IWorkspace**) override { return E_NOTIMPL; }

 private:
  ComPtr<JVXWorkspaceHelper> workspace_;
};

class WorkspaceTest : public ::testing::Test {
 protected:
  // The host's classes are registered first, because datasets create fields and geometry
  // definitions through them. The table maker captures this fixture, so the factory must not be
  // used once the fixture is gone.
  WorkspaceTest() {
    host::RegisterHostClasses();
    factory_ = MakeCom<JVXWorkspaceFactory>(
        DatasetMakers{.table =
                          [this](const TableDatasetRequest& request) {
                            // Records the code of the latest table request, which lets a test see
                            // what the workspace passed on.
                            last_code_ = request.default_spatial_reference;
                            return MakeCom<ScriptedDataset>(request);
                          },
                      .network = MakeCom<ScriptedNetwork, const NetworkDatasetRequest&>});
  }
  // Releases the factory by hand, since members are destroyed only after this body and the factory
  // would otherwise still be counted. The locals of the test are gone by now, so whatever remains
  // alive was leaked.
  ~WorkspaceTest() override {
    factory_ = nullptr;
    EXPECT_EQ(LiveObjectCount(), 0);
  }

  // Writes empty files; the scripted datasets go by names alone. A name with a slash leaves a
  // folder, so "dir.jvx/x" yields a folder that is named like a table.
  void Touch(std::initializer_list<const char*> names) {
    for (const char* name : names) folder_.Write(name, "");
  }
  // Opens the workspace anew on each call, so two calls share the factory but no workspace.
  // Without a code, table requests carry -1.
  ComPtr<host::Workspace> Open(std::optional<int32_t> code = std::nullopt) {
    return host::OpenWorkspace(factory_.As<IWorkspaceFactory>(), folder_.path().string(), code);
  }
  std::u16string In(std::u16string_view name) const { return FileSystemPath(path_, name).text(); }

  kit::TempFolder folder_;
  // Computed from folder_, so it must stay declared after it: members are initialised in the order
  // of their declaration.
  std::u16string path_ = kit::WindowsPath(folder_.path());
  ComPtr<JVXWorkspaceFactory> factory_;
  int32_t last_code_ = 0;
};

TEST_F(WorkspaceTest, ClaimsDatasetsAndTheirCompanionsFromAFileList) {
  Touch({"a.jvx", "a.JVI", "A.jvd", "a.jvx.xml", "a.jvx.prj", "a.jvx.idi", "a.idx/x", "a.rsx",
         "b.jvi", "net.rs", "net.rsx/x", "notes.txt", "dir.jvx/x"});
  const auto files = MakeCom<host::FileNameList>(path_);
  // Asked before the claim, because ClaimWorkspace takes the names it claims out of the list.
  EXPECT_TRUE(Ask(factory_, &Source::ListHoldsWorkspace, path_.c_str(), files.get()));
  EXPECT_EQ(Ask(factory_, &Source::ClaimWorkspace, path_.c_str(), files.get()), path_);
  // Seven of the thirteen names are gone. "a.JVI" was claimed in spite of its capitals, and
  // "net.rsx" went along with "net.rs". "a.rsx" and "b.jvi" stay because there is no "a.rs" or
  // "b.jvx" for them to accompany, and "dir.jvx" stays because it is a folder.
  EXPECT_THAT(files->Names(),
              ElementsAre(u"A.jvd", u"a.jvx.idi", u"a.rsx", u"b.jvi", u"dir.jvx", u"notes.txt"));
}

TEST_F(WorkspaceTest, TheFolderTestAcceptsMoreThanTheListTests) {
  // Builds a fresh list on each call, so that it shows the files written since and is not thinned
  // by an earlier claim.
  const auto results = [&] {
    const auto files = MakeCom<host::FileNameList>(path_);
    VARIANT_BOOL found = 0;
    Bstr text;
    // A braced list is evaluated from left to right, so the list test runs before the claim that
    // would change the list.
    return std::vector{factory_->IsWorkspace(path_.c_str(), &found),
                       factory_->ListHoldsWorkspace(path_.c_str(), files.get(), &found),
                       factory_->ClaimWorkspace(path_.c_str(), files.get(), text.Put()),
                       factory_->ClaimWorkspace(path_.c_str(), nullptr, text.Put())};
  };
  EXPECT_THAT(results(), ElementsAre(S_FALSE, S_FALSE, S_FALSE, S_FALSE));
  Touch({"times.rdc"});
  // "times.rdc" is enough for the folder test. A claim without a list follows that test, while a
  // claim with a list finds nothing to take.
  EXPECT_THAT(results(), ElementsAre(S_OK, S_FALSE, S_FALSE, S_OK));
  Touch({"net.rs"});
  // A network alone can be claimed from a list, yet ListHoldsWorkspace still says no.
  EXPECT_THAT(results(), ElementsAre(S_OK, S_FALSE, S_OK, S_OK));
}

TEST_F(WorkspaceTest, CreatesAFolderOnlyDirectlyBelowItsParent) {
  const auto compose = [&](LPCOLESTR name) {
    return Ask(factory_, &IPlugInCreateWorkspace::ComposeWorkspaceString, path_.c_str(), name,
               nullptr);
  };
  // An empty name is reported like a missing argument, apart from the names below, which are
  // present but would lead elsewhere than directly below the parent.
  EXPECT_EQ(RESULT_OF(compose(u"")), E_POINTER);
  for (const LPCOLESTR name : {u"..", u".", u"a/b", u"a\\b"}) {
    EXPECT_EQ(RESULT_OF(compose(name)), E_INVALIDARG);
  }

  Touch({"file"});
  EXPECT_EQ(factory_->CreateWorkspace(compose(u"new").c_str()), S_OK);
  EXPECT_TRUE(is_directory(folder_ / "new"));
  // A folder that already exists counts as success, so creating is repeatable; a file of that name
  // in the way is a failure.
  EXPECT_EQ(factory_->CreateWorkspace(In(u"new").c_str()), S_OK);
  EXPECT_EQ(factory_->CreateWorkspace(In(u"file").c_str()), E_FAIL);
  // "x" does not exist and is not made on the way to "y", so the call fails with a code of its
  // own.
  EXPECT_EQ(factory_->CreateWorkspace(In(u"x\\y").c_str()), MakeHResult(0x80070003));
}

TEST_F(WorkspaceTest, ParsesPathsIntoNamesThatOpen) {
  Touch({"roads.jvx", "notes.jvx", "Net.rs", "dir/x", "dir.rs"});
  // Each case holds the path, the answer of CanParse, and the name of what opens, empty where
  // Parse gives no name. The two answers are independent: "roads.jvx\other" looks parsable but
  // names no class, while "dir" is a folder to CanParse and still opens the network of "dir.rs".
  // "ROADS_1" and "net" come back spelled as the dataset and the file spell them.
  const std::tuple<std::u16string_view, bool, std::u16string_view> kCases[] = {
      {u"notes.jvx", true, u"notes.jvx"},
      {u"roads.jvx\\ROADS_1", true, u"roads_1"},
      {u"roads.jvx\\other", true, u""},
      {u"net", true, u"Net"},
      {u"other", false, u""},
      {u"dir", false, u"dir"},
  };
  for (const auto& [path, parsable, opened] : kCases) {
    EXPECT_EQ(Ask(factory_, &IParseNameString::CanParse, In(path).c_str()), parsable);
    const auto name = Ask(factory_, &IParseNameString::Parse, In(path).c_str());
    EXPECT_EQ(name ? Ask(Ask(name, &IName::Open).As<IDataset>(), &IDataset::GetName) : u"", opened);
  }
  // A dataset that refuses to open makes Parse fail, whereas something that is simply not there,
  // like "other" above, gives success and no name.
  EXPECT_EQ(RESULT_OF(Ask(factory_, &IParseNameString::Parse, In(u"bad.jvx").c_str())),
            E_INVALIDARG);
  // A folder that does not exist is a failure too, not an empty answer.
  EXPECT_EQ(RESULT_OF(Ask(factory_, &IParseNameString::Parse, In(u"no\\net").c_str())), E_FAIL);
}

TEST_F(WorkspaceTest, QualifiesAndSplitsColumnNames) {
  // The expected table part keeps its database prefix: "db:t.c" splits into "db:t" and "c". A
  // prefix needs a table after it, so "db:c" is refused, as are a second dot and a second colon.
  const std::tuple<LPCOLESTR, HRESULT, std::u16string_view, std::u16string_view> kCases[] = {
      {u"c", S_OK, u"", u"c"},
      {u"t.c", S_OK, u"t", u"c"},
      {u"db:t.c", S_OK, u"db:t", u"c"},
      {u"db:c", kErrorBadColumnName, u"", u""},
      {u"a.b.c", kErrorBadColumnName, u"", u""},
      {u"a:b:t.c", kErrorBadColumnName, u"", u""},
      {nullptr, kErrorBadColumnName, u"", u""},
  };
  for (const auto& [full, result, table, column] : kCases) {
    std::array<Bstr, 4> out;
    EXPECT_EQ(
        factory_->SplitColumnName(full, out[0].Put(), out[1].Put(), out[2].Put(), out[3].Put()),
        result);
    EXPECT_EQ(out[2].view(), table);
    EXPECT_EQ(out[3].view(), column);
    Bstr joined;
    // Joins the parts again, which must undo the split. After a refused split both parts are
    // empty, and joining them is refused with the same code.
    EXPECT_EQ(factory_->QualifyColumnName(out[2].get(), out[3].get(), joined.Put()), result);
    // The null case has a failing result, so the null pointer is never turned into text here.
    EXPECT_EQ(joined.view(), result == S_OK ? full : u"");
  }
}

TEST_F(WorkspaceTest, DescribesTheDialect) {
  EXPECT_EQ(Ask(Ask(factory_, &ISQLSyntax::GetKeywords), &IEnumBSTR::Next), u"TRUE");
  EXPECT_EQ(Ask(factory_, &ISQLSyntax::GetInvalidStartingCharacters).size(), 30u);
  EXPECT_EQ(Ask(factory_, &ISQLSyntax::GetSpecialCharacter, SqlSpecialCharacter::kMatchAnyRun),
            u"%");
  Bstr name;
  // S_FALSE is a success code that says the dialect has no name for this function, so the result
  // itself has to be compared.
  EXPECT_EQ(factory_->GetFunctionName(SqlFunction::kCast, name.Put()), S_FALSE);
}

TEST_F(WorkspaceTest, ListsByTypeAndLeavesOutWhatDoesNotOpen) {
  Touch({"roads.jvx", "notes.JVX", "bad.jvx", "times.rdc", "net.rs"});
  const auto workspace = Open();
  const auto list = [&](DatasetType type) {
    std::vector<std::u16string> texts;
    for (const auto& dataset : workspace->ListDatasets(type)) {
      texts.push_back(dataset.name + u": " + dataset.kind);
    }
    return texts;
  };
  // Tables come first, then networks. Tables keep the file name with its extension as written,
  // networks lose theirs. "bad.jvx" is passed over, and "times.rdc" adds no entry although it
  // makes the folder a workspace.
  EXPECT_THAT(list(DatasetType::kAny),
              ElementsAre(u"notes.JVX: JVX Table", u"roads.jvx: JVX Feature Dataset",
                          u"net: JVX Network Dataset"));
  // Passing over "bad.jvx" must leave no error text behind, or the host could show it for a
  // listing that succeeded.
  EXPECT_EQ(TakeErrorDescription(), u"");
  EXPECT_THAT(list(DatasetType::kTable), ElementsAre(u"notes.JVX: JVX Table"));
  // The classes inside "roads.jvx" are reached through their feature dataset and are not listed by
  // themselves.
  EXPECT_THAT(list(DatasetType::kFeatureClass), ElementsAre());
  // What a listing leaves out quietly is still reported when it is asked for by name.
  EXPECT_EQ(RESULT_OF(workspace->OpenClass(u"bad.jvx")), E_INVALIDARG);

  EXPECT_EQ(last_code_, -1);
  Open(4326)->OpenClass(u"roads");
  EXPECT_EQ(last_code_, 4326);
}

TEST_F(WorkspaceTest, ReportsAHostObjectThatCannotBeMade) {
  // Makes the host's array class produce a stream instead. The object is created without trouble
  // but lacks the array's interface, so the listing fails with E_NOINTERFACE, not with an empty
  // list.
  const ClassRegistration broken(kArrayClass, MakeClassObject(CreateComObject<MemoryStream>));
  EXPECT_EQ(RESULT_OF(Open()->ListDatasets()), E_NOINTERFACE);
  EXPECT_EQ(RESULT_OF(Ask(Open()->helper(), &Helper::GetNativeType, DatasetType::kAny, u"")),
            kErrorNoNativeType);
}

TEST_F(WorkspaceTest, MetadataLiesBesideTheTableFile) {
  // A trailing backslash on the folder must not double the separator. The three names reduce to
  // one file: the extension is added if absent, and what follows a colon is dropped.
  for (const LPCOLESTR folder : {u"Z:\\d", u"Z:\\d\\"}) {
    const auto paths = Ask(factory_, &Source::OpenWorkspace, folder).As<IPlugInMetadataPath>();
    for (const LPCOLESTR name : {u"roads", u"roads.jvx", u"roads:extra"}) {
      EXPECT_EQ(Ask(paths, &IPlugInMetadataPath::GetMetadataPath, name), u"Z:\\d\\roads.jvx.xml");
    }
  }
}

TEST_F(WorkspaceTest, ServesOneNetworkForEachDescription) {
  // These names fix the container indexes used below: "bad" is 0, "city" is 1 and "city.v2" is 2.
  Touch({"bad.rs", "city.rs", "city.v2.rs"});
  const auto workspace = Open();
  const auto container = workspace->helper().As<IDatasetContainer3>();
  const auto at = [&](int32_t index, DatasetType type = DatasetType::kNetworkDataset) {
    return Ask(container, &IDatasetContainer3::GetDatasetByIndex, type, index);
  };

  const auto dotted = workspace->OpenNetwork(u"city.v2");
  EXPECT_EQ(Ask(dotted, &IDataset::GetDisplayName), u"2");
  // By name or by index the answer must be the same object, not an equal one; the workspace's
  // table of names makes this possible.
  EXPECT_EQ(at(2), dotted);
  // A foreign extension such as ".xml" is dropped, but the ".v2" above is part of the name.
  EXPECT_EQ(Ask(workspace->OpenNetwork(u"city.xml"), &IDataset::GetName), u"city");
  // The count covers descriptions, so "bad" is included; the enumeration below gives two because
  // "bad" does not open.
  EXPECT_EQ(Ask(container, &IDatasetContainer2::GetDatasetCount, DatasetType::kAny), 3u);

  const auto all = Ask(container, &IDatasetContainer2::GetDatasets, DatasetType::kAny);
  EXPECT_EQ(Drain(*all).size(), 2u);
  // Draining leaves the enumerator at its end, so it needs a reset before a second pass.
  all->Reset();
  EXPECT_THAT(Drain(*all), ElementsAre(at(1), dotted));

  EXPECT_EQ(RESULT_OF(at(3)), E_INVALIDARG);
  EXPECT_EQ(RESULT_OF(at(1, DatasetType::kTable)), kErrorDatasetTypeNotServed);
  EXPECT_EQ(RESULT_OF(workspace->OpenNetwork(u"town")), kErrorNetworkNotFound);
  // A description outside the folder is none of its networks.
  std::filesystem::create_directory(folder_ / "sub");
  Touch({"sub/city.rs"});
  // Goes up one step and back into the same folder. Although it ends at this folder's own "city",
  // it is refused along with the other roundabout names.
  const std::u16string parent_step =
      u"..\\" + FromUtf8(folder_.path().filename().string()) + u"\\city";
  for (const std::u16string& name : {std::u16string(u"sub/city"), std::u16string(u"sub\\city.rs"),
                                     parent_step, u"Z:" + path_.substr(2) + u"\\city"}) {
    SCOPED_TRACE(ToUtf8(name));
    EXPECT_EQ(RESULT_OF(workspace->OpenNetwork(name)), kErrorNetworkNotFound);
  }
  EXPECT_EQ(RESULT_OF(workspace->OpenNetwork(u"")), E_POINTER);
  const auto types = Ask(container, &IDatasetContainer2::GetDatasetTypes);
  EXPECT_EQ(Ask(types, &IDatasetTypeList::GetType, 0), DatasetType::kNetworkDataset);
}

TEST_F(WorkspaceTest, LoadsTheExtensionOnDemandAndShutsItDown) {
  using Manager = IWorkspaceExtensionManagerImpl;
  // The opened workspace is a temporary that ends with this statement, so from here on the manager
  // alone keeps the helper alive.
  auto manager = Open()->helper().As<Manager>();
  const auto loaded = [&] {
    return Ask(manager, &Manager::FindLoadedExtension, DatasetType::kNetworkDataset, u"");
  };
  // FindLoadedExtension looks without loading, so it finds nothing until FindExtension has been
  // asked for the network extension's class. An unknown class gives no extension and no error.
  EXPECT_FALSE(loaded());
  EXPECT_FALSE(Ask(manager, &Manager::FindExtension, CreateIdentifier(kArrayClass).get()));
  const auto extension =
      Ask(manager, &Manager::FindExtension, CreateIdentifier(kNetworkExtensionClass).get());
  ASSERT_TRUE(extension);
  EXPECT_EQ(loaded(), extension);
  EXPECT_EQ(RESULT_OF(Ask(manager, &Manager::GetExtension, 1)), E_INVALIDARG);

  EXPECT_EQ(Ask(Ask(extension, &IWorkspaceExtension::GetWorkspace), &IWorkspace::GetPath), path_);
  // Drops the last reference to the helper while the extension is still held. The extension must
  // not keep its workspace alive, and must answer with no workspace afterwards instead of a stale
  // one.
  manager = nullptr;
  EXPECT_FALSE(Ask(extension, &IWorkspaceExtension::GetWorkspace));
}

TEST_F(WorkspaceTest, TheHostsTableIsAClassAndPassesOnWhatItDoesNotKnow) {
  const auto workspace = Open();
  // The host separates file and class by a colon. No file is written in this test; the maker
  // answers for whatever name it is given.
  const auto second = Ask(workspace, &ITableWorkspace::OpenTable, u"roads.jvx:roads_1");
  EXPECT_EQ(Ask(second.As<IDataset>(), &IDataset::GetName), u"roads_1");
  EXPECT_TRUE(second.TryAs<IGeoDataset>());
  // The host's class does not implement this interface itself; the request reaches the dataset
  // behind it.
  EXPECT_TRUE(second.TryAs<IJVXDatasetNameInfo>());
  EXPECT_FALSE(Ask(workspace, &ITableWorkspace::OpenTable, u"t.jvx:t").TryAs<IFeatureClass>());
  // The classes of "roads" have indexes 0 and 1, so 2 is the first one out of range.
  EXPECT_EQ(RESULT_OF(workspace->OpenClass(u"roads", 2)), kErrorIndexOutOfRange);
}

TEST_F(WorkspaceTest, TheHostsCursorTellsTheEndFromAFailure) {
  const auto table = Open()->OpenClass(u"roads");
  // Writes each record as its ID and a letter, "n" for an empty shape and "p" otherwise, so one
  // string shows order, IDs and shapes together.
  const auto walk = [&](const host::Query& query) {
    std::string rows;
    for (host::Cursor cursor(*table, query); cursor.Next();) {
      rows += std::to_string(cursor.object_id()) + (cursor.shape().empty() ? "n" : "p");
    }
    return rows;
  };
  EXPECT_EQ(walk({}), "");
  EXPECT_EQ(walk({.where = u"pnp"}), "1p2n3p");
  // With a box, a record whose shape cannot be had is skipped, and the IDs keep their places: the
  // point in the middle is still 2. Without a box, the same E_FAIL ends the walk as an error in
  // the next check.
  EXPECT_EQ(walk({.where = u"opo", .box = EnvelopeBounds()}), "2p");
  EXPECT_EQ(RESULT_OF(walk({.where = u"po"})), E_FAIL);
  // The step onto '!' fails while the cursor is not finished, which is how the host knows it from
  // a normal end.
  EXPECT_EQ(RESULT_OF(walk({.where = u"p!p"})), E_FAIL);
  EXPECT_EQ(RESULT_OF(walk({.fields = {u"missing"}})), E_INVALIDARG);
}

}  // namespace
}  // namespace jvx
