// Table datasets, read through the host as it reads them.

#include <gmock/gmock.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <limits>
#include <map>
#include <string>

#include "base/ole_date.h"
#include "base/text/conversion.h"
#include "com/module_state.h"
#include "com/result_of.h"
#include "host/api/errors.h"
#include "host/objects/classes.h"
#include "host/objects/data_source.h"
#include "kit/index/indexes.h"
#include "kit/sample_tables.h"
#include "kit/samples.h"
#include "kit/table/table.h"
#include "kit/temp_folder.h"
#include "platform/com/error_info.h"
#include "platform/file.h"
#include "platform/file_spy.h"
#include "plugin/dataset/cursor_helper.h"
#include "plugin/dataset/dataset_helper.h"
#include "plugin/dataset/file_set.h"
#include "plugin/dataset_interfaces.h"
#include "plugin/failing_allocations.h"
#include "plugin/seen_as_host.h"
#include "values/field_type.h"
#include "values/named_field.h"

namespace jvx {
namespace {

using ::testing::ElementsAre;
using enum kit::FieldType;
using Dataset = IPlugInDatasetHelper;

// Base of the table tests. It keeps one factory for the whole test; Open goes through the host to
// a workspace, and Helper goes on to the plug-in's own dataset object, for tests that need its
// interfaces rather than the host's table.
class DatasetTest : public ::testing::Test {
 protected:
  DatasetTest() {
    host::RegisterHostClasses();
    factory_ = MakeCom<JVXWorkspaceFactory>(DatasetMakers{.table = OpenTableDataset});
  }
  // The factory is released by hand because members outlive the destructor's body, where the count
  // is taken. Workspaces, tables and cursors are locals of the tests and gone by now, so a count
  // above zero means a leaked reference.
  ~DatasetTest() override {
    factory_ = nullptr;
    EXPECT_EQ(LiveObjectCount(), 0);
  }

  // The code names a coordinate system for tables that bring none of their own; a projection file
  // beside the table takes precedence, as FindsTheSpatialReferenceBesideTheTableOrByCode shows.
  ComPtr<host::Workspace> Open(const std::filesystem::path& folder,
                               std::optional<int32_t> code = std::nullopt) {
    return host::OpenWorkspace(factory_.As<IWorkspaceFactory>(), folder.string(), code);
  }

  // The datasets of `folder_`, opened by name.
  ComPtr<host::Workspace> Open() { return Open(folder_.path()); }
  // The workspace is a temporary, so the dataset returned has to go on working once this reference
  // to it is gone. A refusal leaves as a COM error, which callers that expect one turn back into
  // an HRESULT with RESULT_OF.
  ComPtr<Dataset> Helper(std::u16string_view name) {
    return Ask(Open()->helper(), &IPlugInWorkspaceHelper::OpenDataset, Bstr(name).get());
  }
  void Write(const std::string& name, kit::Table table) { kit::WriteTable(folder_ / name, table); }
  // The Windows form of a path in the test's folder, as the plug-in gives it in its messages and
  // takes it from the host.
  std::u16string In(std::u16string_view name) const {
    return FileSystemPath(kit::WindowsPath(folder_.path()), name).text();
  }

  ComPtr<JVXWorkspaceFactory> factory_;
  kit::TempFolder folder_;
};

// Runs a test once for each table format. The parameter comes through WithParamInterface because
// DatasetTest is already a Test; deriving from TestWithParam as well would bring in a second one.
class EachFormat : public DatasetTest, public ::testing::WithParamInterface<kit::Format> {};
INSTANTIATE_TEST_SUITE_P(, EachFormat, ::testing::Values(kit::Format::k1, kit::Format::k2),
                         [](const auto& info) {
                           return info.param == kit::Format::k1 ? "1" : "2";
                         });

// Captures the record that a cursor hands the host.
class RecordedGeometry final : public Implements<ComObject, IGeometry, IShapeRecordImport> {
 public:
  HRESULT GetGeometryType(GeometryType* out) override { return HandOut(out, GeometryType::kNone); }
  // Drops what an earlier import left, so an empty record after a query shows that no shape was
  // delivered.
  HRESULT SetEmpty() override {
    record.clear();
    return S_OK;
  }
  // Copies the bytes, so that a test can examine them after the call whatever becomes of the
  // caller's buffer. A later import replaces the record as a whole, which lets one object serve
  // several queries.
  HRESULT ImportShapeRecord(uint32_t flags, int32_t size, const uint8_t* bytes) override {
    EXPECT_EQ(flags, kImportShapeAsStored);
    record.assign(bytes, bytes + size);
    return S_OK;
  }

  std::vector<uint8_t> record;
};

// Format 1 stores its scales multiplied by the factor that the host's datasets divide them by.
kit::ShapeFormat Scaled(kit::Format format, double scale) {
  // A scale of 0.5 is written as 550000 in format 1 and as 0.5 in format 2, and the host sees the
  // same coordinates from both.
  return {.scale = format == kit::Format::k1 ? scale * 1.1e6 : scale};
}

// Asks for the first `count` fields, field i in slot i: a count of 3 gives {0, 1, 2}. The count
// has to include the object id and the shape, since a selection that does not describe every field
// is refused.
Variant AllFields(int32_t count) {
  std::vector<int32_t> slots(count);
  for (int32_t i = 0; i < count; ++i) slots[i] = i;
  return Variant(std::span<const int32_t>(slots));
}

// Lists the ids in the order in which the cursor delivers the rows; a default query reads the
// whole table. A failure while reading is thrown, so callers that expect one wrap the call in
// RESULT_OF.
std::vector<uint32_t> ObjectIds(host::Table& table, const host::Query& query = {}) {
  std::vector<uint32_t> ids;
  for (host::Cursor cursor(table, query); cursor.Next();) ids.push_back(cursor.object_id());
  return ids;
}

TEST_F(DatasetTest, ShowsEverySampleAsItsWriterMeantIt) {
  const auto workspace = Open(kit::SamplesFolder() / "tables");
  for (const std::string& name : kit::SampleTableNames()) {
    SCOPED_TRACE(name);
    const auto table = workspace->OpenClass(FromUtf8(name + ".jvx"));
    // FirstDifference gives an empty text for equal tables, so a mismatch is reported by the place
    // where the two part and not as two whole tables.
    EXPECT_EQ(kit::FirstDifference(kit::ExpectedSampleTable(name), SeeAsHost(*table)), "");
  }
}

// A table with two shape fields becomes a feature dataset of two classes. Class 0 has the table's
// name, class 1 adds "_1", and each shows the plain fields with its own shape field alone.
TEST_P(EachFormat, OffersOneClassForEachShapeField) {
  const kit::ShapeFormat unscaled = Scaled(GetParam(), 1);
  Write("roads.jvx", {.format = GetParam(),
                      .fields = {{.name = "NAME", .type = kText},
                                 {.name = "SHAPES", .type = kPolyline, .shape = unscaled},
                                 {.name = "Outline", .type = kPolygon, .shape = unscaled}},
                      .rows = {{"Elm", kit::Line({{0, 0}, {4, 4}}),
                                kit::Shape{{{{0, 0}, {2, 0}, {2, 2}, {0, 0}}}}}}});
  const auto dataset = Helper(u"roads");
  EXPECT_EQ(Ask(dataset.As<IPlugInDatasetInfo>(), &IPlugInDatasetInfo::GetDatasetType),
            DatasetType::kFeatureDataset);
  EXPECT_EQ(Ask(dataset, &Dataset::GetClassCount), 2);
  EXPECT_EQ(Ask(dataset, &Dataset::GetClassName, 1), u"roads_1");
  EXPECT_EQ(Ask(dataset, &Dataset::GetClassIndex, u"ROADS_1"), 1);
  EXPECT_EQ(Ask(dataset, &Dataset::GetClassIndex, u"roads"), 0);
  // Near misses for the lookup by name: too short, a stranger, an index one past the last class,
  // an index with a leading zero, the file's name with its extension, and a suffix without the
  // underscore.
  for (const LPCOLESTR name : {u"r", u"ab", u"roads_2", u"roads_01", u"roads.jvx", u"roadsX"}) {
    EXPECT_EQ(RESULT_OF(Ask(dataset, &Dataset::GetClassIndex, name)), kErrorClassNotFound)
        << ToUtf8(name);
  }

  const auto names = [&](int32_t class_index) {
    std::vector<std::u16string> fields;
    const auto set = Ask(dataset, &Dataset::GetFields, class_index);
    for (int32_t i = 0; i < Ask(set, &IFields::GetCount); ++i) {
      fields.push_back(Ask(Ask(set, &IFields::GetField, i), &IField::GetName));
    }
    return fields;
  };
  // The first shape field is shown under the name "Shape" whatever its stored name, here SHAPES;
  // the second keeps its own name. Neither class lists the other's shape field.
  EXPECT_THAT(names(0), ElementsAre(u"ObjectID", u"NAME", u"Shape"));
  EXPECT_THAT(names(1), ElementsAre(u"ObjectID", u"NAME", u"Outline"));
  const auto first = Ask(Ask(dataset, &Dataset::GetFields, 0), &IFields::GetField, 0);
  EXPECT_EQ(Ask(first, &IField::GetType), HostFieldType::kObjectId);
  // The index counts the fields as the host sees them: ObjectID is 0, NAME is 1 and Outline is 2.
  EXPECT_EQ(Ask(dataset, &Dataset::GetShapeFieldIndex, 1), 2);

  // A class that does not exist reads as empty, but is not counted.
  const Variant selection = AllFields(3);
  // Fetching from a missing class yields a finished cursor, whereas the row count and the indexes
  // of the same class are errors. A caller cannot take an empty fetch as proof that the class
  // exists.
  const auto empty = Ask(dataset, &Dataset::FetchAll, 5, u"", selection);
  EXPECT_TRUE(Ask(empty, &IPlugInCursorHelper::IsFinished));
  // Like any object, it can be asked for the interface it was handed out as.
  EXPECT_EQ(empty.TryAs<IPlugInCursorHelper>(), empty);
  // The empty cursor offers no fast interface, as the cursors over real rows do, so a caller has
  // to ask for it and be ready for null.
  EXPECT_FALSE(empty.TryAs<IPlugInFastQueryValues>());
  EXPECT_EQ(RESULT_OF(Ask(dataset.As<IPlugInRowCount>(), &IPlugInRowCount::GetRowCount, 5)),
            kErrorIndexOutOfRange);
  EXPECT_EQ(Ask(dataset.As<IPlugInRowCount>(), &IPlugInRowCount::GetRowCount, 1), 1u);
  EXPECT_EQ(RESULT_OF(Ask(dataset, &Dataset::GetShapeFieldIndex, 5)), kErrorNoShapeField);

  // The shape index follows the class that is asked for.
  const auto shape_index = [&](int32_t class_index) {
    const auto indexes =
        Ask(dataset.As<IPlugInIndexInfo>(), &IPlugInIndexInfo::GetIndexes, class_index);
    // The shape's index is the last in the list, after those of the table's fields, hence the
    // count less one.
    const auto index = Ask(indexes, &IIndexes::GetIndex, Ask(indexes, &IIndexes::GetCount) - 1);
    return Ask(index, &IIndex::GetName) + u":" +
           Ask(Ask(Ask(index, &IIndex::GetFields), &IFields::GetField, 0), &IField::GetName);
  };
  EXPECT_EQ(RESULT_OF(Ask(dataset.As<IPlugInIndexInfo>(), &IPlugInIndexInfo::GetIndexes, 5)),
            kErrorIndexOutOfRange);
  EXPECT_EQ(shape_index(1), u"Shape:Outline");
  EXPECT_EQ(shape_index(0), u"Shape:Shape");

  // A path names a class inside the dataset's file.
  const auto name = Ask(factory_, &IParseNameString::Parse, In(u"roads.jvx\\ROADS_1").c_str());
  ASSERT_TRUE(name);
  // The path spelled the class ROADS_1; the dataset answers with its own spelling, so the lookup
  // ignores case and the caller's letters are not kept.
  EXPECT_EQ(Ask(Ask(name, &IName::Open).As<IDataset>(), &IDataset::GetName), u"roads_1");

  const auto outline = Open()->OpenClass(u"roads", 1);
  host::Cursor cursor(*outline);
  ASSERT_TRUE(cursor.Next());
  EXPECT_EQ(cursor.shape().type(), GeometryType::kPolygon);
  // Around both fields' shapes, to one cell past the largest coordinates.
  EXPECT_EQ(Ask(Ask(outline.get(), &IGeoDataset::GetExtent), &IEnvelope::GetBounds),
            (EnvelopeBounds{0, 0, 5, 5}));
}

// Without a shape field the dataset is a table with no classes, and the class index has no
// meaning: any index gives the table's own fields and rows.
TEST_P(EachFormat, APlainTableHasNoClassesAndNoEnvelope) {
  Write("notes.jvx", {.format = GetParam(), .fields = {{"N", kInteger}}, .rows = {{1}, {2}}});
  const auto dataset = Helper(u"notes.jvx");
  EXPECT_EQ(Ask(dataset.As<IPlugInDatasetInfo>(), &IPlugInDatasetInfo::GetDatasetType),
            DatasetType::kTable);
  EXPECT_EQ(Ask(dataset, &Dataset::GetClassCount), 0);
  // Index 7 and index 0 must give the very same field set, as it is the pointers that are
  // compared.
  EXPECT_EQ(Ask(dataset, &Dataset::GetFields, 7), Ask(dataset, &Dataset::GetFields, 0));
  // A search by envelope is an error here and not an empty result, since there is no shape that
  // could miss the envelope.
  EXPECT_EQ(
      RESULT_OF(Ask(dataset, &Dataset::FetchByEnvelope, 0, host::MakeEnvelope({0, 0, 1, 1}).get(),
                    VARIANT_FALSE, u"", AllFields(2))),
      kErrorNoShapeField);
  EXPECT_EQ(Ask(dataset.As<IPlugInRowCount>(), &IPlugInRowCount::GetRowCount, 3), 2u);
}

// Sixty rows in blocks of 8 make eight blocks, so the lookups have to find the right block as well
// as the right row. The price of row 7 is null.
TEST_P(EachFormat, HandsOnValuesInTheHostsTypes) {
  std::vector<kit::Row> rows;
  for (int i = 0; i < 60; ++i) {
    rows.push_back({i, i == 7 ? kit::Value() : kit::Value(i + 123.45), "n" + std::to_string(i)});
  }
  Write("t.jvx", {.format = GetParam(),
                  .fields = {{"N", kInteger}, {"PRICE", kReal}, {"NAME", kText}},
                  .rows = rows,
                  .block_size = 8});
  const auto table = Open()->OpenClass(u"t");
  // The ids come from a scan instead of being worked out from row numbers, since rows in different
  // blocks need not have consecutive ids.
  const std::vector<uint32_t> ids = ObjectIds(*table);
  ASSERT_EQ(ids.size(), 60u);

  // By id, and by a where clause on another field, the same record.
  for (const host::Query& query :
       {host::Query{.object_id = ids[42]}, host::Query{.where = u"N = 42"}}) {
    host::Cursor cursor(*table, query);
    ASSERT_TRUE(cursor.Next());
    EXPECT_EQ(cursor.object_id(), ids[42]);
    EXPECT_EQ(cursor.value(table->FindField(u"N")).lVal, 42);
    const VARIANT& price = cursor.value(table->FindField(u"PRICE"));
    EXPECT_EQ(price.vt, VT_R8);
    // Row 42 holds 42 + 123.45. The comparison is exact on purpose: the double has to arrive
    // without any rounding on its way to the host.
    EXPECT_EQ(price.dblVal, 165.45);
    EXPECT_EQ(Seen(cursor.value(table->FindField(u"NAME"))), kit::SeenValue("n42"));
    EXPECT_FALSE(cursor.Next());
  }
  host::Cursor null(*table, {.where = u"N = 7"});
  ASSERT_TRUE(null.Next());
  // A null value arrives as VT_EMPTY, not as VT_NULL and not as a zero of the field's type.
  EXPECT_EQ(null.value(table->FindField(u"PRICE")).vt, VT_EMPTY);

  // An id beyond the last is an ordinary query without a result. A where clause that cannot be
  // parsed is an error, and its description quotes the clause.
  EXPECT_THAT(ObjectIds(*table, {.object_id = ids.back() + 1000}), ElementsAre());
  EXPECT_EQ(RESULT_OF(ObjectIds(*table, {.where = u"N = = 1"})), kErrorBadWhereClause);
  EXPECT_EQ(TakeErrorDescription(), u"The where clause is not valid: N = = 1");
  EXPECT_EQ(ObjectIds(*table, {.where = u"N >= 10 AND N < 20"}).size(), 10u);
}

TEST_P(EachFormat, ATableWithAFieldOfTheIdsNameHasNoIdsAndSaysSoEachTime) {
  Write("t.jvx", {.format = GetParam(), .fields = {{"ObjectID", kInteger}}, .rows = {{1}}});
  const auto workspace = Open();
  // Opened twice from the same workspace: the second attempt must meet the same refusal and not
  // some half-built state that the first one left behind.
  EXPECT_EQ(RESULT_OF(workspace->OpenClass(u"t")), E_UNEXPECTED);
  EXPECT_EQ(RESULT_OF(workspace->OpenClass(u"t")), E_UNEXPECTED);
}

// Damages one stretch in the middle of a table of four blocks of 10 rows. The reader must report
// it, since a host that saw the cursor simply end would take the rows before it for the whole
// table.
TEST_P(EachFormat, ATableThatBreaksOffIsAFailureAndNotItsEnd) {
  std::vector<kit::Row> rows;
  for (int i = 0; i < 40; ++i) rows.push_back({i * 7919 % 1000, "text " + std::to_string(i)});
  const auto bytes = kit::TableFiles(kit::EncodeTable({.format = GetParam(),
                                                       .fields = {{"N", kInteger}, {"NAME", kText}},
                                                       .rows = rows,
                                                       .block_size = 10}));
  // Blocks follow the head of the file, and precede what ends it.
  std::string damaged = bytes.jvx;
  // Half the size, rounded down to a multiple of 16: with 1000 bytes, 500 becomes 496. The 16
  // bytes from there on are overwritten, and the file keeps its length.
  const size_t middle = damaged.size() / 2 & ~size_t{15};
  for (size_t i = middle; i < middle + 16; ++i) damaged[i] = '\xFF';
  kit::WriteFile(folder_ / "t.jvx", damaged);

  // Opening succeeds, because the damage lies among the blocks. It comes to light only when the
  // cursor reaches it, so the loop below runs inside CatchComErrors.
  const auto table = Open()->OpenClass(u"t");
  size_t read = 0;
  const HRESULT result = CatchComErrors([&] {
    for (host::Cursor cursor(*table); cursor.Next();) ++read;
    return S_OK;
  });
  EXPECT_TRUE(FAILED(result));
  // At least the first block's 10 rows were read before the damage, and the reading did not get
  // through all 40.
  EXPECT_GE(read, 10u);
  EXPECT_LT(read, 40u);
}

TEST_F(DatasetTest, ATableThatDoesNotOpenSaysWhichFile) {
  Write("t.jvx",
        {.format = kit::Format::k1, .fields = {{"SHAPE", kPoint}}, .rows = {{kit::Point{}}}});
  // A format 1 table of shapes does not open without this companion file, though the .jvx itself
  // is whole.
  std::filesystem::remove(folder_ / "t.jvi");
  // The dataset is made directly, because a workspace would refuse to hand out one that does not
  // open, as the end of this test shows. Made this way, it meets the failure at the first
  // question.
  const auto dataset = MakeCom<JVXDatasetHelper>(*factory_, kit::WindowsPath(folder_.path()), u"t",
                                                 kNoSpatialReferenceCode);
  // The class count hides the failure: it answers 0, as for a plain table, and leaves no
  // description. The fields are the first call to report it, with the name of the file.
  EXPECT_EQ(Ask(dataset.As<Dataset>(), &Dataset::GetClassCount), 0);
  EXPECT_EQ(TakeErrorDescription(), u"");
  EXPECT_EQ(RESULT_OF(Ask(dataset.As<Dataset>(), &Dataset::GetFields, 0)), E_UNEXPECTED);
  const std::string message = "Failed to open jvx file (" + ToUtf8(In(u"t.jvx")) + ").";
  EXPECT_THAT(ToUtf8(TakeErrorDescription()), ::testing::StartsWith(message));
  // Opened by name, it gives the reason.
  EXPECT_EQ(RESULT_OF(Helper(u"t")), kErrorFileAccess);
  EXPECT_THAT(ToUtf8(TakeErrorDescription()), ::testing::StartsWith(message));
}

TEST_F(DatasetTest, ATableThatRunsOutOfMemoryWhileItOpensSaysSoAndNotThatItHasNoClasses) {
  // At each allocation of the open that the first question makes: the table's one class, or the
  // failure. A dataset that cannot be opened has none, as above.
  Write("t.jvx",
        {.format = kit::Format::k2, .fields = {{"SHAPE", kPoint}}, .rows = {{kit::Point{}}}});
  // Fails the first allocation, then the second, and so on. Once n is larger than the number of
  // allocations made, nothing fails, has_failed stays false and the loop ends, so no count has to
  // be written down here.
  for (int n = 1;; ++n) {
    SCOPED_TRACE("allocation " + std::to_string(n));
    // A new dataset for each round, made before allocations begin to fail: n then counts from the
    // start of the open, and no round profits from what an earlier one has loaded.
    const auto dataset = MakeCom<JVXDatasetHelper>(*factory_, kit::WindowsPath(folder_.path()),
                                                   u"t", kNoSpatialReferenceCode);
    // Neither 0 nor 1, so a call that succeeds without writing its output is caught.
    int32_t count = -1;
    HRESULT result = S_OK;
    bool failed = false;
    {
      // The guard ends before the expectations run, since the test framework allocates memory too.
      // Whether it struck has to be asked before it goes.
      const FailingAllocations allocations(n);
      result = dataset->GetClassCount(&count);
      failed = allocations.has_failed();
    }
    // An allocation may fail and the open still succeed; then the count must be right. The answer
    // to be ruled out is success with a count of 0, which would pass off a lack of memory as a
    // table without classes.
    if (SUCCEEDED(result)) {
      EXPECT_EQ(count, 1);
    } else {
      EXPECT_EQ(result, E_OUTOFMEMORY);
    }
    if (HasFailure() || !failed) break;
  }
}

// A dataset's name leads to a table of the workspace's folder or of a folder below it, by either
// separator, and never out of it: not up, not from a root, a drive or a share, also where the
// table that it would name is there.
TEST_F(DatasetTest, ANameLeadsIntoSubfoldersOfTheWorkspaceButNotOutOfIt) {
  // One small table is written to several places, so that the names which must be refused would
  // find a file if they were followed: x.jvx lies beside the workspace, within reach of "..\\x".
  const kit::Table table = {.fields = {{"N", kInteger}}, .rows = {{1}}};
  for (const char* file : {"x.jvx", "ws/t.jvx", "ws/a/b.jvx", "ws/a/b/c.jvx", "ws/a..b.jvx",
                           "ws/town.rsx/level2.rdc"}) {
    std::filesystem::create_directories((folder_ / file).parent_path());
    Write(file, table);
  }
  const std::u16string folder = In(u"ws");
  // From "Z:\\tmp\\ws" this keeps "\\tmp\\ws", a path from the root of the current drive. With
  // "Z:" put back it makes a full path; both are among the names to be refused.
  const std::u16string rooted = folder.substr(folder.find(u'\\'));  // without its drive
  const std::u16string posix = FromUtf8((folder_ / "ws").string());
  struct Case {
    std::u16string name;
    std::u16string file;  // below the workspace; empty where the name is refused
  };
  // Two dots inside a name, as in a..b, are harmless, but a part that consists of dots is refused
  // even where the path would end inside the workspace, as a\\..\\t does. Empty parts, as in
  // a\\\\b or at the end of a\\, are refused as well.
  const Case kCases[] = {
      {u"t", u"t.jvx"},
      {u"t.jvx", u"t.jvx"},
      {u"a..b", u"a..b.jvx"},
      {u"a\\b", u"a\\b.jvx"},
      {u"A/B.JVX", u"a\\b.jvx"},
      {u"a\\b/c", u"a\\b\\c.jvx"},
      {u"town.rsx\\level2.rdc", u"town.rsx\\level2.rdc"},
      {u"town.rsx/level2.rdc", u"town.rsx\\level2.rdc"},
      {u"..\\x", u""},
      {u"../x.jvx", u""},
      {u"a\\..\\..\\x", u""},
      {u"a\\..\\t", u""},
      {u"a\\.\\b", u""},
      {u".\\t", u""},
      {u"a\\", u""},
      {u"a\\\\b", u""},
      {u"c:x", u""},
      {u"Z:" + rooted + u"\\t", u""},
      {u"\\\\server\\share\\x", u""},
      {rooted + u"\\t", u""},
      {posix + u"/t", u""},
  };
  const auto workspace = Open(folder_ / "ws");
  for (const Case& test : kCases) {
    SCOPED_TRACE(ToUtf8(test.name));
    const Bstr name(test.name);
    ComPtr<Dataset> dataset;
    // Called directly and not through Ask, which would throw, as the refusals are part of what is
    // tested.
    const HRESULT opened = workspace->helper()->OpenDataset(name.get(), dataset.Put());
    const auto metadata = [&] {
      return Ask(workspace->helper().As<IPlugInMetadataPath>(),
                 &IPlugInMetadataPath::GetMetadataPath, name.get());
    };
    if (test.file.empty()) {
      EXPECT_EQ(opened, E_FAIL);
      // The name of a metadata path ends at its first colon, and "c" or "Z" is a name of the
      // folder.
      if (test.name.find(u':') == test.name.npos) {
        EXPECT_EQ(RESULT_OF(metadata()), E_FAIL);
      }
      continue;
    }
    ASSERT_EQ(opened, S_OK);
    EXPECT_TRUE(FileSystemPath(Ask(dataset.As<IJVXDatasetImpl>(), &IJVXDatasetImpl::GetDatasetPath))
                    .IsEqual(FileSystemPath(folder, test.file)));
    // The metadata file has the table's file name with .xml added. A name that does not end in
    // .jvx gets that first, so level2.rdc leads to level2.rdc.jvx.xml.
    const std::u16string table = test.file.ends_with(u".jvx") ? test.file : test.file + u".jvx";
    EXPECT_TRUE(FileSystemPath(metadata()).IsEqual(FileSystemPath(folder, table + u".xml")))
        << ToUtf8(metadata());
  }
}

// The cases show the precedence: t.jvx.prj before t.prj, and any file before the workspace's code.
// With neither file nor code the reference is "Unknown".
TEST_F(DatasetTest, FindsTheSpatialReferenceBesideTheTableOrByCode) {
  struct Case {
    std::vector<std::pair<std::string, std::string>> files;
    std::optional<int32_t> code;
    // Points at -reach and +reach. With 1000 they lie outside the range of degrees, and the
    // geographic system then gets a tolerance of 1e-8 in place of the usual, slightly smaller one.
    int32_t reach;  // of the points
    std::u16string_view name;
    double tolerance;
  };
  const std::string geographic = "GEOGCS[\"GCS_WGS_1984\",DATUM[]]";
  const Case kCases[] = {
      {{}, std::nullopt, 10, u"Unknown", 1e-3},
      {{}, 4326, 10, u"GCS_WGS_1984", 8.98315284119522e-9},
      {{{"t.prj", geographic}}, 4269, 10, u"GCS_WGS_1984", 8.98315284119522e-9},
      {{{"t.prj", geographic}, {"t.jvx.prj", "PROJCS[\"Town\"]"}}, std::nullopt, 10, u"Town", 1e-3},
      {{{"t.prj", geographic}}, std::nullopt, 1000, u"GCS_WGS_1984", 1e-8},
  };
  for (const Case& test : kCases) {
    // A folder for each case, so that the projection files of one do not reach the next.
    const kit::TempFolder folder;
    kit::WriteTable(folder / "t.jvx",
                    {.fields = {{"SHAPE", kPoint}},
                     .rows = {{kit::Point{-test.reach, 0}}, {kit::Point{test.reach, 2}}}});
    for (const auto& [name, text] : test.files) folder.Write(name, text);
    const auto table = Open(folder.path(), test.code)->OpenClass(u"t");
    const auto reference = Ask(table.get(), &IGeoDataset::GetSpatialReference);
    EXPECT_EQ(Ask(reference, &ISpatialReference::GetName), test.name);
    EXPECT_EQ(Ask(reference.As<ISpatialTolerance>(), &ISpatialTolerance::GetTolerance),
              test.tolerance);
  }
}

TEST_F(DatasetTest, AWorkspaceThatRunsOutOfMemoryWhileItOpensKeepsItsCodeOrFails) {
  // At each allocation of a workspace's open and its table's: the table without a projection file
  // has the coordinate system of the workspace's code, or the open fails.
  Write("t.jvx", {.fields = {{"SHAPE", kPoint}}, .rows = {{kit::Point{-10, 0}}}});
  // The same loop over allocations as above, but around the whole way from workspace to table,
  // because the code is handed over when the workspace opens.
  for (int n = 1;; ++n) {
    SCOPED_TRACE("allocation " + std::to_string(n));
    // Declared outside the guarded block, since it is compared after the guard has ended.
    std::u16string name;
    bool failed = false;
    HRESULT result = S_OK;
    {
      const FailingAllocations allocations(n);
      result = CatchComErrors([&] {
        const auto table = Open(folder_.path(), 4326)->OpenClass(u"t");
        name =
            Ask(Ask(table.get(), &IGeoDataset::GetSpatialReference), &ISpatialReference::GetName);
        return S_OK;
      });
      failed = allocations.has_failed();
    }
    if (SUCCEEDED(result)) {
      // A failure that was swallowed on the way would show here as a table that opens with another
      // name than the code's, "Unknown" for example. That would be worse than an error, as the
      // host would draw the data in the wrong place.
      EXPECT_EQ(name, u"GCS_WGS_1984");
    } else {
      EXPECT_EQ(result, E_OUTOFMEMORY);
    }
    if (HasFailure() || !failed) break;
  }
}

// The host sees ObjectID, N and M, so a selection needs three entries. One with an entry of -2,
// one with two entries and a plain number instead of an array are refused alike.
TEST_F(DatasetTest, RefusesASelectionThatDoesNotDescribeEveryField) {
  Write("t.jvx", {.fields = {{"N", kInteger}, {"M", kInteger}}, .rows = {{1, 2}}});
  const auto dataset = Helper(u"t");
  const int32_t too_low[] = {0, -2, 1};
  const int32_t too_few[] = {0, 1};
  for (const Variant& selection :
       {Variant(std::span(too_low)), Variant(std::span(too_few)), Variant(int32_t{3})}) {
    EXPECT_EQ(RESULT_OF(Ask(dataset, &Dataset::FetchAll, 0, u"", selection)), E_INVALIDARG);
  }
  // Only the fields asked for are filled, each in its slot.
  const int32_t only_m[] = {kFieldNotWanted, kFieldNotWanted, 0};
  const auto cursor = Ask(dataset, &Dataset::FetchAll, 0, u"", Variant(std::span(only_m)));
  // A single slot is enough, as the selection uses slot 0 alone. If the fields not wanted were
  // written as well, they would land outside this variable.
  ValueSlot slot = {};
  ASSERT_EQ(cursor.As<IPlugInFastQueryValues>()->FastQueryValues(&slot), S_OK);
  EXPECT_EQ(slot.value.lVal, 2);
}

// Both T and N are sent to slot 0. The fields are filled in their order, so the text comes first
// and the integer replaces it, type and value together.
TEST_F(DatasetTest, FillsASlotThatTwoFieldsShareWithTheLaterOne) {
  Write("t.jvx", {.fields = {{"T", kText}, {"N", kInteger}}, .rows = {{"Ash", 7}}});
  const int32_t both_in_0[] = {kFieldNotWanted, 0, 0};
  const auto cursor = Ask(Helper(u"t"), &Dataset::FetchAll, 0, u"", Variant(std::span(both_in_0)));
  ValueSlot slot = {};
  ASSERT_EQ(cursor.As<IPlugInFastQueryValues>()->FastQueryValues(&slot), S_OK);
  EXPECT_EQ(slot.value.vt, VT_I4);
  EXPECT_EQ(slot.value.lVal, 7);
  VariantClear(&slot.value);
}

// Several cursors of one dataset are open together, with different columns and classes. Whatever
// the dataset keeps from one fetch to the next must not show through in another.
TEST_F(DatasetTest, ReadsEachFetchWithItsOwnSelectionAndClass) {
  Write(
      "t.jvx",
      {.fields = {{.name = "N", .type = kInteger},
                  {.name = "LINE", .type = kPolyline, .shape = Scaled(kit::Format::k2, 1)},
                  {.name = "AREA", .type = kPolygon, .shape = Scaled(kit::Format::k2, 1)}},
       .rows = {{7, kit::Line({{0, 0}, {4, 4}}), kit::Shape{{{{0, 0}, {2, 0}, {2, 2}, {0, 0}}}}}}});
  const auto dataset = Helper(u"t");
  // Reads the current row into a single slot and gives its integer, or -1 for a value of any other
  // type, so that a wrong column cannot pass for the right one.
  const auto first_slot = [](const ComPtr<IPlugInCursorHelper>& cursor) {
    ValueSlot slot = {};
    EXPECT_EQ(cursor.As<IPlugInFastQueryValues>()->FastQueryValues(&slot), S_OK);
    // Copied before the slot is cleared. Afterwards only the type and the integer are used, never
    // a pointer that the clearing may have released.
    const VARIANT value = slot.value;
    VariantClear(&slot.value);
    return value.vt == VT_I4 ? value.lVal : -1;
  };
  // Its record's size, which tells the line's two points from the area's four.
  const auto shape_size = [](const ComPtr<IPlugInCursorHelper>& cursor) {
    const auto shape = MakeCom<RecordedGeometry>();
    EXPECT_EQ(cursor->QueryShape(shape.get()), S_OK);
    return shape->record.size();
  };
  // Fields: ObjectID, N, then the class's shape.
  const int32_t id_only[] = {0, kFieldNotWanted, kFieldNotWanted};
  // N goes to slot 0 here, while the selection above sends the object id to the same slot. The two
  // cursors can therefore be told apart by what their first slot holds: 7 or 0.
  const int32_t n_only[] = {kFieldNotWanted, 0, kFieldNotWanted};
  const int32_t too_low[] = {0, -2, 1};
  const auto ids = Ask(dataset, &Dataset::FetchAll, 0, u"", Variant(std::span(id_only)));
  const auto numbers = Ask(dataset, &Dataset::FetchAll, 0, u"", Variant(std::span(n_only)));
  EXPECT_EQ(first_slot(numbers), 7);
  // A cursor keeps its columns when a later fetch asks for others.
  EXPECT_EQ(first_slot(ids), 0);
  // A refused selection between two good ones: the fetch after it must get its own columns, with
  // nothing left over from the one that failed.
  EXPECT_EQ(RESULT_OF(Ask(dataset, &Dataset::FetchAll, 0, u"", Variant(std::span(too_low)))),
            E_INVALIDARG);
  EXPECT_EQ(first_slot(Ask(dataset, &Dataset::FetchAll, 0, u"", Variant(std::span(n_only)))), 7);
  // The same selection reads each class's own shape field.
  const auto lines = Ask(dataset, &Dataset::FetchAll, 0, u"", Variant(std::span(n_only)));
  const auto areas = Ask(dataset, &Dataset::FetchAll, 1, u"", Variant(std::span(n_only)));
  // A record of one part takes 48 bytes before its points and 16 for each point: four points give
  // 48 + 64 = 112, two give 48 + 32 = 80. The area is queried first, so the line's cursor must
  // have kept its own field.
  EXPECT_EQ(shape_size(areas), 112u);
  EXPECT_EQ(shape_size(lines), 80u);
  EXPECT_EQ(shape_size(Ask(dataset, &Dataset::FetchAll, 0, u"", Variant(std::span(n_only)))), 80u);
}

TEST_F(DatasetTest, ConvertsTimesWithTheirMilliseconds) {
  // Months and days count from 0, so {2020, 2, 14} is 15 March 2020, day 43905. The seconds are
  // part of the milliseconds: 10:20:30.25 is 37230.25 of 86400 seconds, or 0.4309 of a day.
  const std::optional<double> date =
      ToOleDate({.date = {2020, 2, 14}, .hour = 10, .minute = 20, .milliseconds = 30'250});
  ASSERT_TRUE(date);
  EXPECT_NEAR(*date, 43905.4309056713, 1e-10);
  // Before the epoch the time of day is subtracted from the day, its milliseconds too.
  const std::optional<double> early =
      ToOleDate({.date = {1850, 0, 0}, .hour = 10, .minute = 20, .milliseconds = 30'250});
  ASSERT_TRUE(early);
  EXPECT_NEAR(*early, -18260.4309056713, 1e-10);
  // 30 February and the hour 24 give no date at all; they are not carried over into the next month
  // or day.
  EXPECT_FALSE(ToOleDate({.date = {2021, 1, 29}}));
  EXPECT_FALSE(ToOleDate({.date = {2021, 0, 0}, .hour = 24}));
}

// A grid of points 0..9 on both axes, in blocks of 7.
kit::Table PointGrid(kit::Format format) {
  kit::Table table = {.format = format,
                      .fields = {{.name = "X", .type = kInteger},
                                 {.name = "SHAPE", .type = kPoint, .shape = Scaled(format, 1)}},
                      .block_size = 7};
  // The rows run along y first, so the 7 points of a block lie close together in one or two
  // columns and an envelope can pass over whole blocks.
  for (int32_t x = 0; x < 10; ++x) {
    for (int32_t y = 0; y < 10; ++y) table.rows.push_back({x, kit::Point{x, y}});
  }
  return table;
}

TEST_P(EachFormat, SelectsByEnvelopeAndRefusesTheShapesThatMissItWhenStrict) {
  Write("grid.jvx", PointGrid(GetParam()));
  const auto table = Open()->OpenClass(u"grid");
  // Sums up a result as its number of points and the smallest of them. Sorting makes the text
  // independent of the order in which blocks and rows are read.
  const auto corners = [&](const host::Query& query) {
    std::vector<std::pair<double, double>> seen;
    for (host::Cursor cursor(*table, query); cursor.Next();) {
      seen.emplace_back(cursor.shape().points()[0].x, cursor.shape().points()[0].y);
    }
    std::sort(seen.begin(), seen.end());
    return seen.empty()
               ? "none"
               : std::to_string(seen.size()) + " from " + std::to_string(seen.front().first) + "," +
                     std::to_string(seen.front().second);
  };
  const EnvelopeBounds box = {2.5, 3, 6.5, 7};
  // The stored rectangle reaches one cell further, so more is found than the box holds.
  EXPECT_EQ(corners({.box = box, .strict = false}), "36 from 2.000000,3.000000");
  // The box holds x from 3 to 6 and y from 3 to 7, which is 4 * 5 = 20 points. The loose search
  // above adds a column at either side and a row at the top: x from 2 to 7 and y from 3 to 8, 36
  // points.
  EXPECT_EQ(corners({.box = box, .strict = true}), "20 from 3.000000,3.000000");
  // The where clause and the box must both hold: x from 4 to 6 and y from 3 to 7, 3 * 5 = 15.
  // Without a word about strictness the query counts as strict.
  EXPECT_EQ(corners({.where = u"X >= 4", .box = box}), "15 from 4.000000,3.000000");

  const double nan = std::nan("");
  // Three ways for a box to hold nothing: it lies beyond the data, its ends are the wrong way
  // round, or one of them is not a number, so that every comparison with it is false.
  for (const EnvelopeBounds& nothing :
       {EnvelopeBounds{20, 20, 30, 30}, EnvelopeBounds{5, 5, 1, 1}, EnvelopeBounds{nan, 0, 5, 5}}) {
    EXPECT_EQ(corners({.box = nothing, .strict = false}), "none");
    // A box that misses the data does not hide a where clause that cannot be read.
    EXPECT_EQ(RESULT_OF(corners({.where = u"X = = 3", .box = nothing})), kErrorBadWhereClause);
    EXPECT_EQ(corners({.where = u"X = 3", .box = nothing}), "none");
  }
  // Bounds far beyond what a 32-bit cell number can hold. They have to be limited before they are
  // converted, or the box would wrap round and lose rows; here it must find all 100.
  EXPECT_EQ(corners({.box = EnvelopeBounds{-1e300, -1e300, 1e300, 1e300}, .strict = false}),
            "100 from 0.000000,0.000000");
}

// A grid of points at every pair of the stored coordinates, two to a block. In each grid the
// smallest coordinates lie below the origin and their real values divide back by the scale to a
// hair inside their cells, toward zero.
struct EdgeGrid {
  std::string name;
  kit::Format format;
  kit::ShapeFormat shape;
  double cell;  // in real units
  // Stored coordinates, in cells rather than real units. The real values come from the scale and
  // the origin in `shape`.
  std::vector<int32_t> xs;
  std::vector<int32_t> ys;
};

TEST_F(DatasetTest, ABoxThatEndsOnTheDataFindsTheRecordsOnItsEdges) {
  using enum kit::Format;
  const std::vector<int32_t> xs = {-2095721, -1117487, -307193};
  const std::vector<int32_t> ys = {-2022994, -1000003, -5};
  const EdgeGrid grids[] = {
      {"degrees1", k1, Scaled(k1, 1e-6), 1e-6, xs, ys},
      {"degrees2", k2, Scaled(k2, 1e-6), 1e-6, xs, ys},
      {"metres",
       k2,
       {.scale = 1e-3, .origin_x = 4e6, .origin_y = 4e6},
       1e-3,
       {-991027, -3, 12962},
       {-990030, 0, 7977}},
  };
  using Points = std::vector<std::pair<double, double>>;
  for (const EdgeGrid& grid : grids) {
    // Nine points at two to a block make five blocks, so points on an edge often sit in a block
    // with few others, and a block that is passed over wrongly shows as a missing point.
    kit::Table drawn = {.format = grid.format,
                        .fields = {{.name = "SHAPE", .type = kPoint, .shape = grid.shape}},
                        .block_size = 2};
    for (const int32_t x : grid.xs) {
      for (const int32_t y : grid.ys) drawn.rows.push_back({kit::Point{x, y}});
    }
    Write(grid.name + ".jvx", drawn);
    const auto table = Open()->OpenClass(FromUtf8(grid.name));
    // Gives the points sorted, which both the comparison with the expected list and std::includes
    // below rely on.
    const auto found = [&](const host::Query& query) {
      Points points;
      for (host::Cursor cursor(*table, query); cursor.Next();) {
        points.emplace_back(cursor.shape().points()[0].x, cursor.shape().points()[0].y);
      }
      std::sort(points.begin(), points.end());
      return points;
    };

    // The boxes are built from the coordinates that the host receives, not from the stored ones
    // worked out again here, so they end on exactly the same doubles as the points.
    const Points all = found({});
    ASSERT_EQ(all.size(), drawn.rows.size());
    const auto [x0, y0] = all.front();
    EnvelopeBounds data = {x0, y0, x0, y0};
    for (const auto& [x, y] : all) {
      data = {std::min(data.xmin, x), std::min(data.ymin, y), std::max(data.xmax, x),
              std::max(data.ymax, y)};
    }
    // The last four boxes have no width or no height. Each runs along one side of the grid and
    // holds the three points there, so a single rounding in the wrong direction empties it.
    const std::pair<const char*, EnvelopeBounds> boxes[] = {
        {"around it", data},
        {"on its left edge", {data.xmin, data.ymin, data.xmin, data.ymax}},
        {"on its right edge", {data.xmax, data.ymin, data.xmax, data.ymax}},
        {"on its bottom edge", {data.xmin, data.ymin, data.xmax, data.ymin}},
        {"on its top edge", {data.xmin, data.ymax, data.xmax, data.ymax}}};
    for (const auto& [where, bounds] : boxes) {
      SCOPED_TRACE(grid.name + ", a box " + where);
      const EnvelopeBounds box = bounds;
      Points inside;
      std::copy_if(all.begin(), all.end(), std::back_inserter(inside), [&](const auto& point) {
        return box.xmin <= point.first && point.first <= box.xmax && box.ymin <= point.second &&
               point.second <= box.ymax;
      });
      // The expected points come from a plain filter over all of them, edges included, with no
      // index involved. It keeps the sorted order, so the two lists can be compared directly.
      EXPECT_EQ(found({.box = box, .strict = true}), inside);
      // Without strict search the box may reach one cell further, and no more.
      const Points near = found({.box = box, .strict = false});
      EXPECT_TRUE(std::includes(near.begin(), near.end(), inside.begin(), inside.end()));
      // One cell, with a thousandth on top for the rounding of the coordinates.
      const double reach = 1.001 * grid.cell;
      for (const auto& [x, y] : near) {
        EXPECT_TRUE(box.xmin - reach <= x && x <= box.xmax + reach && box.ymin - reach <= y &&
                    y <= box.ymax + reach)
            << x << " " << y;
      }
    }
  }
}

TEST_P(EachFormat, ABoxFindsTheShapesThatReachTheTopOfTheGrid) {
  // Format 2 stores a line's box with its ends one past the largest coordinates, and the reader
  // moves them out by one more.
  constexpr int32_t kTop = std::numeric_limits<int32_t>::max() - 1;
  // kTop + 1 is the largest int32 and kTop + 2 no longer fits. The three lines reach that limit
  // along x, along y and along both, so an end that wrapped round to a negative number would lose
  // at least one of them.
  Write("top.jvx",
        {.format = GetParam(),
         .fields = {{.name = "SHAPE", .type = kPolyline, .shape = Scaled(GetParam(), 1)}},
         .rows = {{kit::Line({{0, 0}, {kTop, 5}})},
                  {kit::Line({{7, kTop}, {9, 3}})},
                  {kit::Line({{kTop - 9, kTop - 9}, {kTop, kTop}})}}});
  const auto table = Open()->OpenClass(u"top");
  std::vector<EnvelopeBounds> envelopes;
  for (host::Cursor cursor(*table, {}); cursor.Next();) {
    envelopes.push_back(cursor.shape().bounds());
  }
  ASSERT_EQ(envelopes.size(), 3);
  for (size_t row = 0; row < envelopes.size(); ++row) {
    SCOPED_TRACE(row);
    const std::vector<uint32_t> found = ObjectIds(*table, {.box = envelopes[row]});
    // Only the row itself is asked for, since the envelopes overlap and other rows may rightly be
    // found along with it.
    EXPECT_THAT(found, testing::Contains(ObjectIds(*table)[row]));
  }
}

TEST_P(EachFormat, AnExtentThatReachesTheLargestCoordinateKeepsItsEnds) {
  constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
  // The points reach the limit one axis at a time, while the last line lies wholly in the top
  // corner. The first row of either table lies near the origin, for the small box below.
  struct Drawn {
    kit::FieldType type;
    std::vector<kit::Row> rows;
  };
  const Drawn drawn[] = {
      {kPoint, {{kit::Point{1, 1}}, {kit::Point{kMax, 0}}, {kit::Point{0, kMax}}}},
      {kPolyline,
       {{kit::Line({{1, 1}, {2, 2}})},
        {kit::Line({{0, 0}, {kMax, 5}})},
        {kit::Line({{kMax - 9, kMax - 9}, {kMax, kMax}})}}},
  };
  for (const Drawn& table : drawn) {
    SCOPED_TRACE(static_cast<int>(table.type));
    Write("edge.jvx",
          {.format = GetParam(),
           .fields = {{.name = "SHAPE", .type = table.type, .shape = Scaled(GetParam(), 1)}},
           .rows = table.rows});
    const auto class_ = Open()->OpenClass(u"edge");
    // Elsewhere the extent ends one cell past the largest coordinate, as 5 for data up to 4. Here
    // there is no such cell, so it has to end at the largest coordinate itself instead of wrapping
    // round.
    EXPECT_EQ(Ask(Ask(class_.get(), &IGeoDataset::GetExtent), &IEnvelope::GetBounds),
              (EnvelopeBounds{0, 0, kMax, kMax}));
    const std::vector<uint32_t> all = ObjectIds(*class_);
    ASSERT_EQ(all.size(), 3);
    EXPECT_THAT(ObjectIds(*class_, {.box = EnvelopeBounds{0, 0, 10, 10}}),
                testing::Contains(all[0]));
    // A box wider than the range of stored coordinates finds all rows, and in the order of a plain
    // scan.
    EXPECT_EQ(ObjectIds(*class_, {.box = EnvelopeBounds{-1e12, -1e12, 1e12, 1e12}}), all);
    for (host::Cursor cursor(*class_, {}); cursor.Next();) {
      // Searching by a row's own envelope has to find that row, also where the envelope touches
      // the limit.
      EXPECT_THAT(ObjectIds(*class_, {.box = cursor.shape().bounds()}),
                  testing::Contains(cursor.object_id()));
    }
  }
}

// A spatial index that belongs to another table's rows puts blocks inside a box that their rows
// miss; the rows themselves show it, and the query fails as damaged data does rather than hand
// them out.
TEST_P(EachFormat, ASpatialIndexThatDoesNotFitItsRowsFailsTheQuery) {
  namespace fs = std::filesystem;
  // Twenty points at x = 10 * N, four to a block. Forwards, the first block holds x from 0 to 30;
  // reversed, it holds 190 down to 160. Both tables have the same shape and size, so their index
  // files can be exchanged.
  const auto drawn = [&](bool reversed) {
    kit::Table table = {
        .format = GetParam(),
        .fields = {{"N", kInteger},
                   {.name = "SHAPE", .type = kPoint, .shape = Scaled(GetParam(), 1)}},
        .block_size = 4};
    for (int32_t i = 0; i < 20; ++i) {
      const int32_t n = reversed ? 19 - i : i;
      table.rows.push_back({n, kit::Point{10 * n, 0}});
    }
    return table;
  };
  kit::WriteTable(folder_ / "t.jvx", drawn(false), {{"N"}});
  const kit::TempFolder other;
  kit::WriteTable(other / "t.jvx", drawn(true), {{"N"}});
  const auto table = Open()->OpenClass(u"t");
  const std::vector<uint32_t> all = ObjectIds(*table);
  ASSERT_EQ(all.size(), 20);
  // The state before the exchange: the queries by value and by box both find the right rows, so
  // the failure further on comes from the exchanged files alone.
  EXPECT_EQ(ObjectIds(*table, {.where = u"N = 3"}), std::vector{all[3]});
  EXPECT_EQ(ObjectIds(*table, {.box = EnvelopeBounds{0, -1, 35, 1}}),
            (std::vector{all[0], all[1], all[2], all[3]}));

  // Replaces the index folder and the .jvi file with those of the reversed table, while the rows
  // in the .jvx stay as they are.
  fs::copy(other / "t.idx", folder_ / "t.idx",
           fs::copy_options::recursive | fs::copy_options::overwrite_existing);
  fs::copy(other / "t.jvi", folder_ / "t.jvi", fs::copy_options::overwrite_existing);
  // Opened again after the exchange, so that the new files are read and not what the first table
  // may already hold of the old ones.
  const auto mismatched = Open()->OpenClass(u"t");
  // The other index places x from 0 to 30 in the last block, but this table's last block holds 160
  // to 190. The rows contradict the index, and the query ends in E_FAIL instead of giving wrong
  // rows or none.
  EXPECT_EQ(RESULT_OF(ObjectIds(*mismatched, {.box = EnvelopeBounds{0, -1, 35, 1}})), E_FAIL);
  // Without an index the rows are read as they are.
  EXPECT_EQ(ObjectIds(*mismatched, {.where = u"N + 0 = 3"}), std::vector{all[3]});
}

TEST_F(DatasetTest, WithStrictSearchTheCursorStillStandsOnARecordThatMissesTheEnvelope) {
  // The last record misses the stored rectangle too, and is passed by.
  Write("p.jvx", {.fields = {{"SHAPE", kPoint}},
                  .rows = {{kit::Point{0, 0}}, {kit::Point{11, 5}}, {kit::Point{40, 40}}}});
  const auto dataset = Helper(u"p");
  // The box ends at 10.5. The point at 11 lies outside it but within the one cell that the stored
  // rectangles reach further, so the cursor still stops there and only the shape is refused.
  const auto cursor =
      Ask(dataset, &Dataset::FetchByEnvelope, 0, host::MakeEnvelope({0, 0, 10.5, 10.5}).get(),
          VARIANT_TRUE, u"", AllFields(2));
  const auto shape = MakeCom<RecordedGeometry>();
  EXPECT_EQ(cursor->QueryShape(shape.get()), S_OK);
  // 48 bytes before the points and 16 for the single one. The type at the front is 1, where a
  // polyline's record has 3.
  EXPECT_EQ(shape->record.size(), 64u);  // as long as that of a polyline of one point
  EXPECT_EQ(shape->record[0], 1);
  ASSERT_EQ(cursor->NextRecord(), S_OK);
  // The refusal leaves no error description, since nothing went wrong: the host is just to pass
  // this record by. The record at (40, 40) is not even stood upon, so the next step already meets
  // the end.
  EXPECT_EQ(cursor->QueryShape(shape.get()), E_FAIL);
  EXPECT_EQ(TakeErrorDescription(), u"");
  EXPECT_EQ(cursor->NextRecord(), E_FAIL);
  EXPECT_TRUE(Ask(cursor, &IPlugInCursorHelper::IsFinished));
  // At the end the cursor stands on no record.
  ValueSlot slots[2] = {};
  EXPECT_EQ(cursor.As<IPlugInFastQueryValues>()->FastQueryValues(slots), E_FAIL);
  EXPECT_EQ(cursor->QueryShape(shape.get()), E_FAIL);
}

// A table that declares more than its file can: after the stored fields, entries of the given
// kinds, at the given record positions; and the stored shape field without its position.
class DeclaringTable : public CSMLLDatabaseI {
 public:
  // A field that the table claims to have. Its position is that of its value in the stored
  // records; an empty one means that the records do not hold it.
  struct Entry {
    std::u16string name;
    Counted<CDFieldType> type;
    std::optional<uint32_t> position;
  };

  // `shape_entry` is the number of the stored shape field among all fields. MapFieldIndex hides
  // its position, while the field itself stays visible.
  DeclaringTable(Counted<CSMLLDatabaseI> table, uint32_t shape_entry, std::vector<Entry> entries)
      : table_(std::move(table)), shape_entry_(shape_entry), entries_(std::move(entries)) {}

  // What follows hands calls on to the real table, except for GetAllFieldCount, GetAllField and
  // MapFieldIndex. These three have to agree with each other on how entries are numbered.
  FileVersion GetFileVersion() const override { return table_->GetFileVersion(); }
  const CCfHeaderI& GetHeader() const override { return table_->GetHeader(); }
  Counted<CSMDataIDI> GetDataID() override { return table_->GetDataID(); }
  Counted<const CDataEncXI> GetDataEnc() override { return table_->GetDataEnc(); }
  uint32_t GetFieldCount() const override { return table_->GetFieldCount(); }
  Counted<CAttFieldI> GetField(uint32_t field) override { return table_->GetField(field); }
  std::optional<uint32_t> GetOidField() const override { return table_->GetOidField(); }
  bool IsPlainTextField(uint32_t field) override { return table_->IsPlainTextField(field); }
  // The declared entries count as further fields after the stored ones, so with c stored fields
  // the entry c + 2 is entries_[2].
  uint32_t GetAllFieldCount() const override {
    return table_->GetAllFieldCount() + static_cast<uint32_t>(entries_.size());
  }
  Counted<CAttFieldI> GetAllField(uint32_t entry) override {
    if (entry < table_->GetAllFieldCount()) return table_->GetAllField(entry);
    // A number past the last entry throws through at(), so a reader that counts too far is
    // noticed.
    const Entry& declared = entries_.at(entry - table_->GetAllFieldCount());
    return MakeCounted<CAttFieldImpl>(declared.name, entry, declared.type);
  }
  std::optional<uint32_t> MapFieldIndex(uint32_t entry) const override {
    // Tested first, because the real table does know a position for this field and would give it
    // away.
    if (entry == shape_entry_) return std::nullopt;
    if (entry < table_->GetAllFieldCount()) return table_->MapFieldIndex(entry);
    return entries_.at(entry - table_->GetAllFieldCount()).position;
  }
  Counted<CSMIDCrackerI> GetIdCracker() override { return table_->GetIdCracker(); }
  IdRange GetIdRange() override { return table_->GetIdRange(); }
  Counted<CSMDirectAccessI> CreateDirectAccess() override { return table_->CreateDirectAccess(); }
  Counted<CSMBlockIDBrowserI> CreateBlockIdBrowser() override {
    return table_->CreateBlockIdBrowser();
  }
  Counted<CSMBlockSetI> CreateBlockSet(uint32_t limit) override {
    return table_->CreateBlockSet(limit);
  }
  Counted<CSMShapeInfoI> GetShapeInfo(uint32_t field) override {
    return table_->GetShapeInfo(field);
  }
  Counted<CSMIndexesI> GetIndexes() override { return table_->GetIndexes(); }
  Counted<CSMStoredQueriesI> GetStoredQueries() override { return table_->GetStoredQueries(); }
  Counted<CSMQueryProcessorI> GetQueryProcessor() override { return table_->GetQueryProcessor(); }
  void SetQueryOption(bool case_sensitive) override { table_->SetQueryOption(case_sensitive); }

 private:
  Counted<CSMLLDatabaseI> table_;
  uint32_t shape_entry_;
  std::vector<Entry> entries_;
};

TEST_F(DatasetTest, ShowsOnlyTheKindsTheHostHasAndAShapeFieldThatRecordsLack) {
  Write("t.jvx", {.fields = {{"NAME", kText}, {"SHAPE", kPoint}, {"N", kInteger}},
                  .rows = {{"Ash", kit::Point{5, 7}, 31}, {"Elm", kit::Point{9, 2}, 32}}});
  const auto dataset = Helper(u"t");
  Counted<CSMLLDatabaseI> stored;
  // The dataset gives out the engine's table that it reads from; the second output is not wanted,
  // hence the null.
  ASSERT_EQ(dataset.As<ILowLevelJVXAccess>()->GetEngineObjects(&stored, nullptr), S_OK);
  const uint32_t shape_entry = 1;
  // The test relies on the shape being entry 1. Were the fields numbered otherwise, the wrong one
  // would lose its position and the expectations below would mean nothing.
  ASSERT_TRUE(stored->GetAllField(shape_entry)->GetFieldType()->AsIf<CShape32ITypedField>());
  // Each hidden kind has a position, so that only its kind can hide it.
  const auto table = MakeCounted<DeclaringTable>(
      stored, shape_entry,
      std::vector<DeclaringTable::Entry>{
          {u"REAL", CFLOAT64FFact{}.CreateField(), 0},
          {u"COUNT", CUINT32FFact{10}.CreateField(), 0},
          {u"PLAIN", CFixPNumFFact{.decimals = 2}.CreateField(), 0},
          {u"FIXED", CFixPNumFFact{.width = 8, .decimals = 2}.CreateField(), 0},
          {u"Outline", CShp32TypedFFact{.shape_type = ShapeType::kPolygon}.CreateField(), 1}});

  ComPtr<ISpatialReference> reference;
  DatasetSchema schema = BuildSchema(table, {In(u"t.jvx"), -1}, reference);
  // The schema is used with a cursor made by hand further down, so the test supplies the block set
  // itself.
  schema.block_set = table->CreateBlockSet(4);
  std::vector<std::u16string> names;
  for (int32_t field = 0; field < Ask(schema.fields, &IFields::GetCount); ++field) {
    names.push_back(Ask(Ask(schema.fields, &IFields::GetField, field), &IField::GetName));
  }
  // REAL, COUNT and PLAIN are missing. FIXED differs from PLAIN by its width alone and is shown.
  // Outline is not in this list because, as a second shape field, it makes a class of its own.
  EXPECT_THAT(names, ElementsAre(u"ObjectID", u"NAME", u"Shape", u"N", u"FIXED"));
  ASSERT_EQ(schema.classes.size(), 2u);
  // The shape field keeps its place among the host's fields although no record holds it. Readers
  // therefore have to compare its position with kNoRecordPosition before they use it.
  EXPECT_EQ(schema.field_map[schema.shape_field_index], kNoRecordPosition);
  EXPECT_EQ(schema.classes[0].position, kNoRecordPosition);
  EXPECT_EQ(schema.classes[1].position, 1u);
  // The class without stored shapes reads the other fields only.
  EXPECT_EQ(schema.AttributeCount(0), 3u);
  EXPECT_EQ(schema.AttributeCount(1), 4u);

  // Its records still have their values, but no shapes.
  const auto cursor = MakeCom<JVXCursorHelper>(static_cast<JVXDatasetHelper&>(*dataset.get()),
                                               schema, &schema.classes[0]);
  // The cursor did not come from a fetch, so it is given its columns and then its query here
  // before it is read. An empty query reads the whole table.
  cursor->SetUpColumns(schema.field_map, schema.field_types, schema.shape_field_index,
                       AllFields(5));
  cursor->SetUpQuery({});
  ValueSlot slots[5] = {};
  ASSERT_EQ(cursor->FastQueryValues(slots), S_OK);
  // Field i goes to slot i: NAME is field 1 and N is field 3. That N comes out as 31 shows that
  // the shape without a position between them does not shift the values after it.
  EXPECT_EQ(ToUtf8(slots[1].value.bstrVal), "Ash");
  EXPECT_EQ(slots[3].value.lVal, 31);
  const auto shape = MakeCom<RecordedGeometry>();
  // A shape that is absent has a result of its own, different from the E_FAIL for a shape that
  // misses a strict envelope.
  EXPECT_EQ(cursor->QueryShape(shape.get()), kErrorEmptyShape);
  EXPECT_TRUE(shape->record.empty());
  for (ValueSlot& slot : slots) VariantClear(&slot.value);
}

// Checks the layout of a record with two parts at a scale of 0.5, so that stored and real
// coordinates cannot be confused.
TEST_P(EachFormat, WritesShapeRecordsPartByPart) {
  Write("l.jvx",
        {.format = GetParam(),
         .fields = {{.name = "SHAPE", .type = kPolyline, .shape = Scaled(GetParam(), 0.5)}},
         .rows = {{kit::Shape{{{{0, 0}, {2, 0}, {2, 2}}, {{10, 10}, {12, 12}}}}}}});
  const auto dataset = Helper(u"l");
  const auto cursor = Ask(dataset, &Dataset::FetchAll, 0, u"", AllFields(2));
  const auto shape = MakeCom<RecordedGeometry>();
  ASSERT_EQ(cursor->QueryShape(shape.get()), S_OK);
  // 44 bytes up to the counts, 4 for the start of each of the 2 parts and 16 for each of the 5
  // points: 44 + 8 + 80 = 132.
  ASSERT_EQ(shape->record.size(), 132u);
  // Reads a number of the type of `kind`, whose value is ignored. The copy through memcpy is
  // needed because doubles lie at offsets such as 20 and 100, which are not multiples of 8.
  const auto number = [&](size_t offset, auto kind) {
    decltype(kind) value;
    std::memcpy(&value, shape->record.data() + offset, sizeof value);
    return value;
  };
  EXPECT_EQ(number(0, uint32_t()), 3u);
  EXPECT_EQ(number(4 + 16, double()), 6.0);  // the box's largest x
  EXPECT_EQ(number(36, uint32_t()), 2u);
  EXPECT_EQ(number(40, uint32_t()), 5u);
  EXPECT_EQ(number(48, uint32_t()), 3u);  // where the second part begins
  // The points begin at byte 52, so the fourth, the first of the second part, is 48 bytes further
  // on. Its stored x of 10 becomes 5 at the scale of 0.5, as the largest x of 12 becomes 6.
  EXPECT_EQ(number(52 + 16 * 3, double()), 5.0);
}

// A workspace of another kind than a folder.
class DatabaseWorkspace final : public Implements<ComObject, IWorkspace> {
 public:
  HRESULT GetPath(BSTR* out) override { return HandOut(out, u"Z:\\db"); }
  // The copy test passes this workspace as a target and expects to be refused for its type; the
  // other answers are the least that the interface demands.
  HRESULT GetWorkspaceType(WorkspaceType* out) override {
    return HandOut(out, WorkspaceType::kLocalDatabase);
  }
  HRESULT GetWorkspaceFactory(IWorkspaceFactory** out) override { return HandOutNull(out); }
  HRESULT GetDatasetNames(DatasetType, IEnumDatasetName** out) override { return HandOutNull(out); }
};

// roads: an indexed table with its companions; railroads: another table, which a network
// description beside them names too.
class DatasetFilesTest : public DatasetTest {
 protected:
  // Builds the set under new names from samples. The index descriptor names its index folder, so
  // it cannot just be copied: the name inside has to be changed along with the files.
  DatasetFilesTest() {
    namespace fs = std::filesystem;
    const fs::path samples = kit::SamplesFolder() / "tables";
    // Makes the copies writable, since the samples may be read-only and their permissions are
    // copied with them; the tests then rename, overwrite and delete these files. Folders need the
    // execute permission to be entered.
    const auto copy = [&](const fs::path& from, const fs::path& to) {
      fs::copy(from, folder_ / to, fs::copy_options::recursive);
      for (const auto& entry : fs::recursive_directory_iterator(folder_.path())) {
        fs::permissions(entry.path(), fs::perms::owner_write | fs::perms::owner_exec,
                        fs::perm_options::add);
      }
    };
    copy(samples / "f2_index_raw32.jvx", "roads.jvx");
    copy(samples / "f2_index_raw32.idx", "roads.idx");
    copy(samples / "f2_int_base.jvx", "railroads.jvx");
    std::string descriptor = kit::ReadFile(samples / "f2_index_raw32.idi");
    // 18 is the length of the name that is searched for and replaced.
    descriptor.replace(descriptor.find("f2_index_raw32.idx"), 18, "roads.idx");
    folder_.Write("roads.idi", descriptor);
    folder_.Write("roads.prj", "GEOGCS[\"GCS_WGS_1984\"]");
    folder_.Write("roads.jvx.xml", "<metadata/>");
    // A file that belongs to no dataset. It must come through every operation untouched.
    folder_.Write("notes.txt", "");
    folder_.Write("net.rs", kNetwork);
  }

  // Of the four references only the first means the table beside this file. The others have a
  // folder in front, a longer name that ends in roads.jvx, and a longer extension, so a plain
  // search for the text would change too much.
  static constexpr const char* kNetwork =
      "<t href=\"roads.jvx\"/><t href=\"data\\roads.jvx\"/>\r\n"
      "<t href=\"railroads.jvx\"/><t href=\"roads.jvxs\"/>\r\n";

  // Lists files and folders at any depth, with forward slashes and in sorted order, so that a
  // whole folder can be compared with a literal list.
  std::vector<std::string> Files() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder_.path())) {
      names.push_back(std::filesystem::relative(entry.path(), folder_.path()).generic_string());
    }
    std::sort(names.begin(), names.end());
    return names;
  }
  ComPtr<IPlugInFileOperations> Files(std::u16string_view name) {
    return Helper(name).As<IPlugInFileOperations>();
  }
  // Opens the table anew for each count, so the answer reflects the files as they are now and
  // nothing that an earlier reader holds.
  size_t RowCount(std::u16string_view name, std::u16string where = {}) {
    return ObjectIds(*Open()->OpenClass(name), {.where = where}).size();
  }
};

TEST_F(DatasetFilesTest, SizesTheFilesThatCanBeRead) {
  namespace fs = std::filesystem;
  const auto dataset = Files(u"roads").As<IPlugInFileSystemDataset>();
  // Asks the same dataset object each time. The size has to follow the files as they change below
  // and must not be remembered from the first call.
  const auto size = [&] { return Ask(dataset, &IPlugInFileSystemDataset::GetFileSize); };
  const uintmax_t table = fs::file_size(folder_ / "roads.jvx");
  const uintmax_t described = table + fs::file_size(folder_ / "roads.idi");
  // Neither the index folder nor the metadata counts.
  EXPECT_EQ(size(), described + fs::file_size(folder_ / "roads.prj"));
  {
    // Held alone by another handle, the projection file cannot be read, and counts nothing.
    const FileHandle held = CreateFileW(
        In(u"roads.prj"), {.access = FileAccess::kReadWrite, .share = FileAccess::kNone});
    ASSERT_TRUE(held);
    EXPECT_EQ(size(), described);
  }
  // A folder in a file's place counts nothing either.
  fs::remove(folder_ / "roads.prj");
  fs::create_directory(folder_ / "roads.prj");
  folder_.Write("roads.prj/inside", "1234");
  EXPECT_EQ(size(), described);
}

TEST_F(DatasetFilesTest, RenameMovesTheFileSetAndTheNamesInDescriptions) {
  const size_t indexed = RowCount(u"roads", u"KEY = 1147");
  ASSERT_GT(indexed, 0u);
  // The extension may be given in any case and is not doubled; the answer is the new file name
  // with the extension in lower case.
  EXPECT_EQ(Ask(Files(u"roads"), &IPlugInFileOperations::Rename, u"streets.JVX"), u"streets.jvx");
  EXPECT_THAT(Files(), ElementsAre("net.rs", "notes.txt", "railroads.jvx", "streets.idi",
                                   "streets.idx", "streets.idx/KEY_0.ind", "streets.jvx",
                                   "streets.jvx.xml", "streets.prj"));
  // The descriptor's path into the index folder follows the rename. If it still named the old
  // folder, the index would be parted from its table.
  EXPECT_NE(kit::ReadFile(folder_ / "streets.idi").find("\"./streets.idx/KEY_0.ind\""),
            std::string::npos);
  // Only the reference to the table beside the description has changed; the three lookalikes are
  // as they were.
  EXPECT_EQ(kit::ReadFile(folder_ / "net.rs"),
            "<t href=\"streets.jvx\"/><t href=\"data\\roads.jvx\"/>\r\n"
            "<t href=\"railroads.jvx\"/><t href=\"roads.jvxs\"/>\r\n");
  EXPECT_EQ(RowCount(u"streets", u"KEY = 1147"), indexed);

  // Only the case changes: the same files, and the descriptions stay.
  EXPECT_EQ(Ask(Files(u"streets"), &IPlugInFileOperations::Rename, u"Streets"), u"Streets.jvx");
  EXPECT_TRUE(std::filesystem::exists(folder_ / "Streets.jvx"));
  EXPECT_NE(kit::ReadFile(folder_ / "net.rs").find("\"streets.jvx\""), std::string::npos);
}

TEST_F(DatasetFilesTest, ListsTheIndexesOfFieldsThatTheHostSees) {
  std::vector<std::u16string> indexes;
  for (const host::IndexInfo& index : Open()->OpenClass(u"roads")->ListIndexes()) {
    indexes.push_back(index.name + u":" + index.fields.at(0));
  }
  // Besides the stored index of KEY, the list has one for the object id, which has no file of its
  // own in the set.
  EXPECT_THAT(indexes, ElementsAre(u"KEY_0:KEY", u"ObjectID:ObjectID"));
}

// The first class shows the first shape field; an index of the second has no field to show. The
// list stays the same however often, and for whichever class, it is asked.
TEST_F(DatasetTest, ListsAnIndexOfAFieldThatTheClassDoesNotShowWithoutFields) {
  const kit::Table table = {
      .fields = {{"N", kInteger}, {"SHAPE", kPoint}, {"Place", kPoint}},
      .rows = {{1, kit::Point{1, 1}, kit::Point{5, 5}}, {2, kit::Point{2, 2}, kit::Point{6, 6}}}};
  // The second index gives every row the constant key 7. What the keys are does not matter here,
  // only that there is an index on the second shape field.
  kit::WriteTable(folder_ / "t.jvx", table,
                  {{"N"}, {.field = "Place", .key = [](const kit::Value&) { return 7; }}});
  const auto workspace = Open();
  // Writes "-" for an index without fields, as there is then no first field to name.
  const auto listed = [](host::Table& points) {
    std::vector<std::u16string> names;
    for (const host::IndexInfo& index : points.ListIndexes()) {
      names.push_back(index.name + u":" + (index.fields.empty() ? u"-" : index.fields[0]));
    }
    return names;
  };
  const auto points = workspace->OpenClass(u"t");
  const auto places = workspace->OpenClass(u"t", 1);
  // The second round asks the same objects again, so a list that grew or changed with each
  // question would show. Only the field of the Shape index differs between the two classes.
  for (int round = 0; round < 2; ++round) {
    EXPECT_THAT(listed(*points),
                ElementsAre(u"N_0:N", u"Place_1:-", u"ObjectID:ObjectID", u"Shape:Shape"));
    EXPECT_THAT(listed(*places),
                ElementsAre(u"N_0:N", u"Place_1:-", u"ObjectID:ObjectID", u"Shape:Place"));
  }
}

TEST_F(DatasetFilesTest, RenameRefusesANameThatIsNotNewOrNotOne) {
  const auto files = Files(u"roads");
  // A missing or empty name is E_POINTER. Anything that is not a plain file name, because of
  // separators, a colon, dots alone or nothing before the extension, is E_INVALIDARG. A good name
  // that is already taken is a file error.
  const std::pair<LPCOLESTR, HRESULT> kCases[] = {
      {nullptr, E_POINTER},    {u"", E_POINTER},       {u"a\\b", E_INVALIDARG},
      {u"a/b", E_INVALIDARG},  {u"..", E_INVALIDARG},  {u".", E_INVALIDARG},
      {u".jvx", E_INVALIDARG}, {u"c:d", E_INVALIDARG}, {u"railroads", kErrorFileAccess},
  };
  const std::vector<std::string> before = Files();
  for (const auto& [name, result] : kCases) {
    Bstr renamed;
    EXPECT_EQ(files->Rename(name, renamed.Put()), result);
  }
  // None of the refusals may have touched a file on the way, and the table still has all its rows.
  EXPECT_EQ(Files(), before);
  EXPECT_EQ(RowCount(u"roads"), 120u);

  // The index folder cannot follow: the files that moved before it move back.
  std::filesystem::create_directory(folder_ / "streets.idx");
  Bstr renamed;
  EXPECT_EQ(files->Rename(u"streets", renamed.Put()), kErrorFileAccess);
  std::vector<std::string> with_folder = before;
  // Put at the end, the name keeps the list sorted, as it comes after everything that begins with
  // "roads".
  with_folder.push_back("streets.idx");
  EXPECT_EQ(Files(), with_folder);
  EXPECT_GT(RowCount(u"roads", u"KEY = 1147"), 0u);
  // The object whose rename failed must itself still be usable, with the table under its old name:
  // no classes, as for any plain table, and 120 rows.
  EXPECT_EQ(Ask(files.As<Dataset>(), &Dataset::GetClassCount), 0);
  EXPECT_EQ(Ask(files.As<IPlugInRowCount>(), &IPlugInRowCount::GetRowCount, 0), 120u);
}

TEST_F(DatasetFilesTest, CopyMakesAWholeSetBesideTheSource) {
  const auto workspace = Open();
  const std::string table = kit::ReadFile(folder_ / "roads.jvx");
  // The dot in "roads.v2" belongs to the name and does not begin an extension, so the files become
  // roads.v2.jvx, roads.v2.idi and so on.
  ASSERT_EQ(Files(u"roads")->Copy(u"roads.v2", workspace.get()), S_OK);
  // The copy has one file more than its source, roads.v2.jvx.prj beside roads.v2.prj.
  EXPECT_THAT(Files(),
              ElementsAre("net.rs", "notes.txt", "railroads.jvx", "roads.idi", "roads.idx",
                          "roads.idx/KEY_0.ind", "roads.jvx", "roads.jvx.xml", "roads.prj",
                          "roads.v2.idi", "roads.v2.idx", "roads.v2.idx/KEY_0.ind", "roads.v2.jvx",
                          "roads.v2.jvx.prj", "roads.v2.jvx.xml", "roads.v2.prj"));
  EXPECT_EQ(kit::ReadFile(folder_ / "roads.jvx"), table);
  // The copied descriptor has to name the copied index folder. If it named the source's, deleting
  // the source would take the copy's index away.
  EXPECT_NE(kit::ReadFile(folder_ / "roads.v2.idi").find("./roads.v2.idx/"), std::string::npos);
  EXPECT_EQ(RowCount(u"roads.v2", u"KEY = 1147"), RowCount(u"roads", u"KEY = 1147"));

  // Neither onto itself nor onto another dataset.
  const std::vector<std::string> after = Files();
  const std::string other = kit::ReadFile(folder_ / "railroads.jvx");
  // ROADS is the source itself in other letters. Copying onto it has to be refused before the
  // target is opened for writing, which would empty the source.
  EXPECT_EQ(Files(u"roads")->Copy(u"ROADS", workspace.get()), kErrorFileAccess);
  EXPECT_EQ(Files(u"roads")->Copy(u"railroads", workspace.get()), kErrorFileAccess);
  EXPECT_EQ(Files(), after);
  EXPECT_EQ(kit::ReadFile(folder_ / "railroads.jvx"), other);
  EXPECT_EQ(Files(u"roads")->Copy(u"x", MakeCom<DatabaseWorkspace>().get()),
            kErrorWrongWorkspaceType);
  EXPECT_EQ(Files(u"roads")->Copy(u"", workspace.get()), E_POINTER);
}

// The dataset's own files go, with the index folder and the metadata. The network description
// stays although it names the table, as it belongs to another dataset.
TEST_F(DatasetFilesTest, DeleteRemovesOnlyTheDatasetsOwnFiles) {
  const auto files = Files(u"roads");
  {
    // A table that is being read stays.
    const auto table = Open()->OpenClass(u"roads");
    // A cursor in the middle of the table keeps it in use. The delete has to fail as a whole, and
    // the cursor goes on to its next row as if nothing had happened.
    host::Cursor cursor(*table);
    ASSERT_TRUE(cursor.Next());
    EXPECT_EQ(files->Delete(), kErrorFileAccess);
    EXPECT_TRUE(cursor.Next());
  }
  EXPECT_EQ(RowCount(u"roads"), 120u);
  ASSERT_EQ(files->Delete(), S_OK);
  EXPECT_THAT(Files(), ElementsAre("net.rs", "notes.txt", "railroads.jvx"));

  const auto dataset = files.As<Dataset>();
  // After the delete the object behaves like a dataset that cannot be opened: the class count is 0
  // and a fetch fails, where a cached table would go on answering.
  EXPECT_EQ(Ask(dataset, &Dataset::GetClassCount), 0);
  EXPECT_EQ(RESULT_OF(Ask(dataset, &Dataset::FetchAll, 0, u"", AllFields(3))), E_UNEXPECTED);
}

TEST_F(DatasetFilesTest, AFileOperationThatFailsPartWayLosesNoFileThatWasToBeKept) {
  namespace fs = std::filesystem;
  // The contents of each file before any operation, by name. Folders are left out; they show in
  // the names of the files inside them.
  std::map<std::string, std::string> before;
  for (const std::string& name : Files()) {
    if (fs::is_regular_file(folder_ / name)) before[name] = kit::ReadFile(folder_ / name);
  }
  // Clears the folder and writes the files again. A folder is listed before its contents and
  // removed with them; removing something already gone is no error.
  const auto restore = [&] {
    for (const std::string& name : Files()) fs::remove_all(folder_ / name);
    for (const auto& [name, bytes] : before) kit::WriteFile(folder_ / name, bytes);
  };
  // Each file is as it was, but those of the set "roads" when `only_others`, and the network
  // description that a rename may rewrite.
  const auto unchanged = [&](bool only_others, bool but_description) {
    // Reports each file that was lost or changed instead of stopping at the first, so the message
    // shows how far the operation had got.
    for (const auto& [name, bytes] : before) {
      if ((only_others && name.starts_with("roads.")) || (but_description && name == "net.rs")) {
        continue;
      }
      if (!fs::exists(folder_ / name) || kit::ReadFile(folder_ / name) != bytes) {
        ADD_FAILURE() << name << " was lost or changed";
      }
    }
  };
  // The target of the copies. It is opened once, outside the rounds, so that its opening is not
  // among the operations that fail.
  const auto workspace = Open();
  const std::pair<const char*, std::function<HRESULT(IPlugInFileOperations&)>> kOperations[] = {
      {"copy", [&](auto& files) { return files.Copy(u"roads.v2", workspace.get()); }},
      {"rename",
       [](auto& files) {
         Bstr renamed;
         return files.Rename(u"streets", renamed.Put());
       }},
      {"delete", [](auto& files) { return files.Delete(); }},
  };
  for (const auto& [operation, run] : kOperations) {
    // Lets the nth file operation fail, for n from 1 upwards, each time on a fresh set of files.
    // The loop ends with the first round in which the operation is over before n is reached.
    for (int n = 1;; ++n) {
      SCOPED_TRACE(std::string(operation) + ", file operation " + std::to_string(n));
      restore();
      // Made before the spy, whose count thus begins after the dataset has been opened by name.
      const auto files = Files(u"roads");
      HRESULT result;
      bool failed;
      {
        // The spy goes before the checks, which read files themselves and would otherwise be
        // counted or made to fail.
        FileSpy spy;
        spy.FailNth(n);
        result = run(*files);
        failed = spy.has_failed();
      }
      if (std::string_view(operation) == "copy") {
        // A copy only adds files. Whatever fails, everything that was there before must be the
        // same, the network description included.
        unchanged(false, false);
      } else if (std::string_view(operation) == "rename") {
        // The set itself is left out here and examined below, under whichever name it now has. The
        // network description is left out too, as a rename may have rewritten it.
        unchanged(true, true);
        // The set keeps together, under its old name or its new one; the descriptor names its
        // index folder. The metadata, which serves no reading, may stay behind.
        const bool moved = !fs::exists(folder_ / "roads.jvx");
        for (const auto& [name, bytes] : before) {
          if (!name.starts_with("roads.")) continue;
          // Drops the five letters of "roads" and keeps the rest, so roads.idx/KEY_0.ind is looked
          // for as streets.idx/KEY_0.ind.
          const std::string renamed = "streets" + name.substr(5);
          const bool may_stay = name.ends_with(".jvx.xml") && fs::exists(folder_ / name);
          const fs::path there = folder_ / (moved && !may_stay ? renamed : name);
          if (!fs::exists(there)) {
            ADD_FAILURE() << name << " was lost or parted from its set";
          } else if (!name.ends_with(".idi")) {
            EXPECT_EQ(kit::ReadFile(there), bytes) << name;
          }
        }
      } else {
        // A delete that fails part way may have removed some of its own files. Those of others,
        // the network description among them, must not be touched.
        unchanged(true, false);
      }
      // The round in which nothing was made to fail has to succeed. Without this check, an
      // operation that always fails would pass all the rounds before it.
      if (!failed || HasFailure()) {
        EXPECT_EQ(result, S_OK);
        break;
      }
    }
  }
}

TEST_F(DatasetFilesTest, LeavesTheFilesOfTimeDependentDataAlone) {
  // The .rdc file shares its first name with the roads table beside it. An operation that went by
  // the name alone would take that table's files along.
  std::filesystem::copy(folder_ / "railroads.jvx", folder_ / "roads.rdc");
  const auto files = Files(u"roads.rdc");
  Bstr renamed;
  // All three operations are refused for this kind of file, and both the .rdc file and the table
  // with the same first name are still there afterwards.
  EXPECT_EQ(files->Rename(u"other", renamed.Put()), kErrorFileAccess);
  EXPECT_EQ(files->Delete(), kErrorFileAccess);
  EXPECT_EQ(files->Copy(u"other", Open().get()), kErrorFileAccess);
  EXPECT_TRUE(std::filesystem::exists(folder_ / "roads.rdc"));
  EXPECT_TRUE(std::filesystem::exists(folder_ / "roads.jvx"));
}

TEST(NetworkSourceFolder, IsThatOfTheFirstLevelsTable) {
  const kit::TempFolder folder;
  std::filesystem::copy(kit::SamplesFolder() / "networks" / "levels-two", folder.path());
  const std::u16string description = kit::WindowsPath(folder / "town.rs");
  // The source folder can be asked for as a full path or relative to the description. Here the
  // tables lie beside the description, so the relative answer is empty.
  EXPECT_EQ(GetNetworkSourceFolder(description, /*relative=*/false),
            kit::WindowsPath(folder.path()));
  // Its own folder, which a network dataset's file operations must leave alone.
  EXPECT_EQ(GetNetworkSourceFolder(description, /*relative=*/true), u"");
  // A description that does not exist is an error. It must not give the empty text, which already
  // means the description's own folder.
  EXPECT_EQ(RESULT_OF(GetNetworkSourceFolder(kit::WindowsPath(folder / "none.rs"), true)), E_FAIL);
}

TEST(NetworkSourceFolder, LiesStrictlyBelowItsBase) {
  // A common beginning is not enough: Z:\\database is not below Z:\\data. Case, the kind of
  // separator and doubled or trailing separators make no difference. Parts of dots count for what
  // they do, so Z:\\data\\. is the base itself, but ..x is an ordinary name.
  const std::tuple<std::u16string_view, std::u16string_view, bool> kCases[] = {
      {u"Z:\\data\\streets", u"Z:\\data", true},
      {u"z:/DATA/streets/", u"Z:\\data\\", true},
      {u"Z:\\data", u"Z:\\data", false},
      {u"Z:\\database", u"Z:\\data", false},
      {u"Z:\\other\\streets", u"Z:\\data", false},
      {u"streets", u"Z:\\data", false},
      {u"Z:\\data\\..\\other", u"Z:\\data", false},
      {u"Z:\\data\\a\\..\\..", u"Z:\\data", false},
      {u"Z:\\data\\.", u"Z:\\data", false},
      {u"Z:\\data\\\\x", u"Z:\\data", true},
      {u"Z:\\data\\a\\b", u"Z:\\data", true},
      {u"Z:\\data\\..x", u"Z:\\data", true},
  };
  for (const auto& [folder, base, below] : kCases) {
    EXPECT_EQ(IsStrictlyBelow(folder, base), below) << ToUtf8(folder);
  }
}

}  // namespace
}  // namespace jvx
