// What a careless host may do at the plug-in's interfaces: null pointers, indexes out of range,
// objects of another kind, and releasing an object before those it handed out. Each call answers
// with an HRESULT, and what was handed out goes on working.

#include <gmock/gmock.h>

#include <functional>
#include <span>

#include "com/module_state.h"
#include "host/objects/classes.h"
#include "host/objects/data_source.h"
#include "host/objects/geometry.h"
#include "kit/table/table.h"
#include "kit/temp_folder.h"
#include "platform/com/variant.h"
#include "plugin/dataset/dataset_helper.h"
#include "plugin/workspace/factory.h"

namespace jvx {
namespace {

using enum kit::FieldType;
using Call = std::pair<const char*, std::function<HRESULT()>>;

// Gives the tests one dataset reached as a host reaches it, from factory to workspace to dataset,
// and checks at the end that nothing was leaked. The calls go to the plug-in's interfaces
// directly, so a test sees the bare HRESULT.
class Boundary : public ::testing::Test {
 protected:
  // The order matters: the host's classes are registered before the plug-in is used, and the table
  // is on disk before a workspace is opened on its folder. The table has a single class, index 0,
  // and two rows whose N is 1 and 2.
  Boundary() {
    host::RegisterHostClasses();
    kit::WriteTable(folder_ / "t.jvx", {.fields = {{"N", kInteger}, {"SHAPE", kPoint}},
                                        .rows = {{1, kit::Point{0, 0}}, {2, kit::Point{1, 1}}}});
    factory_ = MakeCom<JVXWorkspaceFactory>(DatasetMakers{.table = OpenTableDataset});
    workspace_ = Ask(factory_.As<IPlugInWorkspaceFactoryHelper>(),
                     &IPlugInWorkspaceFactoryHelper::OpenWorkspace, Bstr(folder()).get());
    dataset_ = Ask(workspace_, &IPlugInWorkspaceHelper::OpenDataset, u"t");
  }
  // The members would be released only after this body has run, so they are set to null by hand;
  // otherwise the count would include them. What a test body held is gone by then, so anything
  // still counted is a leaked reference.
  ~Boundary() override {
    factory_ = nullptr;
    workspace_ = nullptr;
    dataset_ = nullptr;
    EXPECT_EQ(LiveObjectCount(), 0);
  }

  std::u16string folder() const { return kit::WindowsPath(folder_.path()); }
  // Fetches the rows of class 0; the empty where clause sets no condition. The cursor returned
  // already stands on the first row.
  ComPtr<IPlugInCursorHelper> FetchAll() const {
    return Ask(dataset_, &IPlugInDatasetHelper::FetchAll, 0, u"", selection_);
  }

  // Runs the calls in turn and goes on after a failure, so one run names every call that
  // misbehaves. The result starts as S_OK, so a call that throws, and thus assigns nothing, fails
  // the second expectation as well.
  static void ExpectAllFail(std::span<const Call> calls) {
    for (const auto& [name, call] : calls) {
      HRESULT result = S_OK;
      EXPECT_NO_THROW(result = call()) << name;
      EXPECT_TRUE(FAILED(result)) << name << " answers " << result;
    }
  }

  kit::TempFolder folder_;
  // The host sees three fields: the object id, N and the shape. Entry i holds the output slot of
  // field i, so here N lands in slot 1.
  const Variant selection_{std::span<const int32_t>(std::array<int32_t, 3>{0, 1, 2})};
  ComPtr<JVXWorkspaceFactory> factory_;
  ComPtr<IPlugInWorkspaceHelper> workspace_;
  ComPtr<IPlugInDatasetHelper> dataset_;
};

// Passes null for outputs and for inputs. Where a null input is tested beside a valid output, the
// input alone can be the reason for the failure.
TEST_F(Boundary, RefusesNullPointers) {
  const auto source = factory_.As<IPlugInWorkspaceFactoryHelper>();
  const auto info = dataset_.As<IPlugInDatasetInfo>();
  const auto files = dataset_.As<IPlugInFileOperations>();
  const auto cursor = FetchAll();
  const std::u16string path = folder();
  // This variable and the two pointers below serve as valid outputs for the calls whose input is
  // null. Their values are not looked at.
  int32_t number;
  ComPtr<IPlugInDatasetHelper> dataset;
  ComPtr<IPlugInCursorHelper> rows;
  const Call kCalls[] = {
      {"GetDataSourceName", [&] { return source->GetDataSourceName(nullptr); }},
      {"GetDatasetDescription",
       [&] { return source->GetDatasetDescription(DatasetType::kTable, nullptr); }},
      {"GetWorkspaceDescription", [&] { return source->GetWorkspaceDescription(false, nullptr); }},
      {"GetFactoryIdentifier", [&] { return source->GetFactoryIdentifier(nullptr); }},
      {"GetWorkspaceType", [&] { return source->GetWorkspaceType(nullptr); }},
      {"SupportsWhereClauses", [&] { return source->SupportsWhereClauses(nullptr); }},
      {"IsWorkspace", [&] { return source->IsWorkspace(path.c_str(), nullptr); }},
      {"OpenWorkspace", [&] { return source->OpenWorkspace(path.c_str(), nullptr); }},
      {"IsRowCountSlow", [&] { return workspace_->IsRowCountSlow(nullptr); }},
      {"AreObjectIdsConsecutive", [&] { return workspace_->AreObjectIdsConsecutive(nullptr); }},
      {"GetNativeType",
       [&] { return workspace_->GetNativeType(DatasetType::kTable, u"t", nullptr); }},
      {"ListDatasets", [&] { return workspace_->ListDatasets(DatasetType::kAny, nullptr); }},
      {"OpenDataset(null name)", [&] { return workspace_->OpenDataset(nullptr, dataset.Put()); }},
      {"OpenDataset", [&] { return workspace_->OpenDataset(u"t", nullptr); }},
      {"GetLocalName", [&] { return info->GetLocalName(nullptr); }},
      {"GetDatasetType", [&] { return info->GetDatasetType(nullptr); }},
      {"GetGeometryType", [&] { return info->GetGeometryType(nullptr); }},
      {"GetShapeFieldName", [&] { return info->GetShapeFieldName(nullptr); }},
      {"GetClassCount", [&] { return dataset_->GetClassCount(nullptr); }},
      {"GetClassName", [&] { return dataset_->GetClassName(0, nullptr); }},
      {"GetClassIndex(null name)", [&] { return dataset_->GetClassIndex(nullptr, &number); }},
      {"GetClassIndex", [&] { return dataset_->GetClassIndex(u"t", nullptr); }},
      {"GetBounds", [&] { return dataset_->GetBounds(nullptr); }},
      {"GetFields", [&] { return dataset_->GetFields(0, nullptr); }},
      {"GetShapeType", [&] { return dataset_->GetShapeType(0, nullptr); }},
      {"GetShapeFieldIndex", [&] { return dataset_->GetShapeFieldIndex(0, nullptr); }},
      {"FetchByID", [&] { return dataset_->FetchByID(0, 1, selection_, nullptr); }},
      {"FetchAll", [&] { return dataset_->FetchAll(0, u"", selection_, nullptr); }},
      {"FetchAll(null where)", [&] { return dataset_->FetchAll(0, nullptr, selection_, nullptr); }},
      {"FetchByEnvelope(null envelope)",
       [&] { return dataset_->FetchByEnvelope(0, nullptr, true, u"", selection_, rows.Put()); }},
      {"GetRowCount", [&] { return dataset_.As<IPlugInRowCount>()->GetRowCount(0, nullptr); }},
      {"GetIndexes", [&] { return dataset_.As<IPlugInIndexInfo>()->GetIndexes(0, nullptr); }},
      {"GetFilePath",
       [&] { return dataset_.As<IPlugInFileSystemDataset>()->GetFilePath(nullptr); }},
      {"GetFileSize",
       [&] { return dataset_.As<IPlugInFileSystemDataset>()->GetFileSize(nullptr); }},
      {"CanCopy", [&] { return files->CanCopy(nullptr); }},
      {"CanDelete", [&] { return files->CanDelete(nullptr); }},
      {"CanRename", [&] { return files->CanRename(nullptr); }},
      {"Copy(null workspace)", [&] { return files->Copy(u"u", nullptr); }},
      {"Rename", [&] { return files->Rename(u"u", nullptr); }},
      {"IsFinished", [&] { return cursor->IsFinished(nullptr); }},
      {"QueryValues(null row)", [&] { return cursor->QueryValues(nullptr, &number); }},
      {"QueryShape", [&] { return cursor->QueryShape(nullptr); }},
      {"FastQueryValues",
       [&] { return cursor.As<IPlugInFastQueryValues>()->FastQueryValues(nullptr); }},
  };
  ExpectAllFail(kCalls);
}

TEST_F(Boundary, RefusesClassIndexesThatTheDatasetLacksOrFetchesNothing) {
  const auto envelope = host::MakeEnvelope({0, 0, 1, 1});
  // The dataset has one class, so -1 lies just below the valid range, 1 just above it, and 1 << 30
  // far outside, where arithmetic on an unchecked index would go astray.
  for (const int32_t index : {-1, 1, 1 << 30}) {
    SCOPED_TRACE(index);
    Bstr name;
    ComPtr<IFields> fields;
    int32_t number = 0;
    uint32_t count = 0;
    ComPtr<IIndexes> indexes;
    const Call kCalls[] = {
        {"GetClassName", [&] { return dataset_->GetClassName(index, name.Put()); }},
        {"GetFields", [&] { return dataset_->GetFields(index, fields.Put()); }},
        {"GetShapeFieldIndex", [&] { return dataset_->GetShapeFieldIndex(index, &number); }},
        {"GetRowCount", [&] { return dataset_.As<IPlugInRowCount>()->GetRowCount(index, &count); }},
        {"GetIndexes",
         [&] { return dataset_.As<IPlugInIndexInfo>()->GetIndexes(index, indexes.Put()); }},
    };
    ExpectAllFail(kCalls);
    // A refused call must leave its output pointers null, or a host that releases what it was
    // given would release garbage.
    EXPECT_FALSE(name.get() || fields || indexes);

    // A fetch hands out a cursor that is finished from the start.
    const ComPtr<IPlugInCursorHelper> kCursors[] = {
        Ask(dataset_, &IPlugInDatasetHelper::FetchByID, index, 1u, selection_),
        Ask(dataset_, &IPlugInDatasetHelper::FetchAll, index, u"", selection_),
        Ask(dataset_, &IPlugInDatasetHelper::FetchByEnvelope, index, envelope.get(),
            VARIANT_BOOL{true}, u"", selection_),
    };
    for (const auto& cursor : kCursors) {
      EXPECT_TRUE(Ask(cursor, &IPlugInCursorHelper::IsFinished));
      // Moving on from the end is a failure too, not a silent success, so a host that loops on
      // NextRecord alone comes to a stop.
      EXPECT_TRUE(FAILED(cursor->NextRecord()));
    }
  }
}

// Here no pointer is null: the arguments are well formed but of the wrong kind or with wrong
// contents.
TEST_F(Boundary, RefusesSelectionsAndRowsOfAnotherKind) {
  ComPtr<IPlugInCursorHelper> rows;
  const Variant number(int32_t{3});
  // Three entries, as many as the host sees fields, so the length is right and only the values 7
  // and -5 can be the reason for the refusal.
  const Variant wrong_slots{std::span<const int32_t>(std::array<int32_t, 3>{0, 7, -5})};
  const auto cursor = FetchAll();
  int32_t id = 0;
  // A genuine COM object, but no row of this plug-in's. QueryValues has to find that out instead
  // of taking the pointer for a row.
  const auto foreign = host::MakeEnvelope({0, 0, 1, 1});
  const Call kCalls[] = {
      {"FetchAll(a number)", [&] { return dataset_->FetchAll(0, u"", number, rows.Put()); }},
      {"FetchAll(slots out of range)",
       [&] { return dataset_->FetchAll(0, u"", wrong_slots, rows.Put()); }},
      {"QueryValues(an envelope)", [&] { return cursor->QueryValues(foreign.get(), &id); }},
  };
  ExpectAllFail(kCalls);
  EXPECT_FALSE(rows);
}

// Releases everything the cursor came from and then reads the table to its end through the cursor
// alone.
TEST_F(Boundary, ACursorOutlivesItsDatasetWorkspaceAndFactory) {
  const auto cursor = FetchAll();
  const auto fast = cursor.As<IPlugInFastQueryValues>();
  // From here on the test holds nothing but the cursor, through two of its interfaces. The cursor
  // must itself keep alive whatever it needs for reading.
  factory_ = nullptr;
  workspace_ = nullptr;
  dataset_ = nullptr;
  std::array<ValueSlot, 3> slots = {};
  int read = 0;
  // The cursor stands on a row from the start, so the loop asks whether it is finished before it
  // reads and moves on afterwards. With read at 0 the row's N is 1, with read at 1 it is 2, and
  // the loop ends with read at 2.
  for (VARIANT_BOOL finished = false;; ++read) {
    ASSERT_EQ(cursor->IsFinished(&finished), S_OK);
    if (finished) break;
    ASSERT_EQ(fast->FastQueryValues(slots.data()), S_OK);
    EXPECT_EQ(slots[1].value.lVal, read + 1);
    cursor->NextRecord();
  }
  EXPECT_EQ(read, 2);
  // The values in the slots belong to the caller, who has to release them.
  for (ValueSlot& slot : slots) VariantClear(&slot.value);
}

}  // namespace
}  // namespace jvx
