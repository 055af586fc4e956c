// Tables whose files break off, whose reads fail or whose memory runs out, read through the host:
// each gives either a failure or the whole, right answer, and leaves no object behind.

#include <gmock/gmock.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <vector>

#include "base/text/conversion.h"
#include "com/module_state.h"
#include "host/objects/classes.h"
#include "host/objects/cursor.h"
#include "host/objects/data_source.h"
#include "kit/index/indexes.h"
#include "kit/sample_tables.h"
#include "kit/samples.h"
#include "kit/table/table.h"
#include "kit/temp_folder.h"
#include "platform/com/com_error.h"
#include "platform/file_spy.h"
#include "plugin/dataset/dataset_helper.h"
#include "plugin/failing_allocations.h"
#include "plugin/seen_as_host.h"
#include "plugin/workspace/factory.h"

namespace jvx {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// A table with all its companions under the name "t": a sample's copy, or one the kit writes.
struct TableSet {
  std::string name;
  std::u16string where;  // a query that an index of the table answers; empty for none
  std::function<void(const fs::path&)> write = {};  // by default the sample `name` is copied
  std::function<kit::SeenTable()> expected = {};    // by default the sample's
};

void CopySample(const std::string& sample, const kit::TempFolder& folder) {
  const fs::path samples = kit::SamplesFolder() / "tables";
  for (const char* extension : {".jvx", ".jvi", ".prj"}) {
    if (fs::exists(samples / (sample + extension))) {
      fs::copy_file(samples / (sample + extension), folder / (std::string("t") + extension));
    }
  }
  if (fs::exists(samples / (sample + ".idi"))) {
    std::string descriptor = kit::ReadFile(samples / (sample + ".idi"));
    const std::string index_folder = sample + ".idx";
    descriptor.replace(descriptor.find(index_folder), index_folder.size(), "t.idx");
    folder.Write("t.idi", descriptor);
    fs::copy(samples / index_folder, folder / "t.idx");
  }
}

std::vector<std::string> WriteTableSet(const TableSet& set, const kit::TempFolder& folder) {
  if (set.write) {
    set.write(folder.path());
  } else {
    CopySample(set.name, folder);
  }
  folder.Write("t.jvx.xml", "<metadata/>");
  std::vector<std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(folder.path())) {
    if (entry.is_regular_file()) files.push_back(fs::relative(entry, folder.path()).string());
  }
  std::sort(files.begin(), files.end());
  return files;
}

// A format-1 table of towns in three blocks, with an index of its field PEOPLE. Its points are
// stored in millionths of a unit and a tenth.
constexpr size_t kTowns = 20;
constexpr uint32_t kTownsInABlock = 8;

kit::Table Towns() {
  using enum kit::FieldType;
  kit::Table table = {.format = kit::Format::k1,
                      .fields = {{"NAME", kText},
                                 {"PEOPLE", kInteger},
                                 {.name = "SHAPE", .type = kPoint, .shape = {.scale = 1.1e6}}},
                      .block_size = kTownsInABlock};
  for (size_t town = 0; town < kTowns; ++town) {
    const auto n = static_cast<int32_t>(town);
    table.rows.push_back({"town " + std::to_string(n), n % 4, kit::Point{n, 2 * n}});
  }
  return table;
}

kit::SeenTable SeenTowns() {
  kit::SeenTable seen = {.fields = {{"ObjectID", "oid"},
                                    {"NAME", "string"},
                                    {"PEOPLE", "integer"},
                                    {"Shape", "geometry"}},
                         .shape_type = "point",
                         .rows = {}};
  for (size_t town = 0; town < kTowns; ++town) {
    const auto n = static_cast<double>(town);
    // An object id holds the block's number above the row's within it.
    seen.rows.push_back(
        {.oid = static_cast<uint32_t>(town / kTownsInABlock << 16 | town % kTownsInABlock),
         .values = {{"NAME", "town " + std::to_string(town)},
                    {"PEOPLE", static_cast<double>(town % 4)}},
         .shape = kit::SeenShape{{{n, 2 * n}}}});
  }
  return seen;
}

const TableSet kTableSets[] = {
    {"f1_polyline", u""},
    {"f2_polyline", u""},
    {"f2_index_raw32", u"KEY = 1147"},
    {"f2_index_postal_code", u"KEY = 'M15 8AW'"},
    {"f1_towns_by_people", u"PEOPLE = 3",
     [](const fs::path& folder) { kit::WriteTable(folder / "t.jvx", Towns(), {{"PEOPLE"}}); },
     SeenTowns},
};

// Where a feature class lies and in which coordinate system; its reference's name and code.
struct Place {
  EnvelopeBounds extent;
  std::u16string reference;
  int32_t code = 0;

  bool operator==(const Place&) const = default;
  friend void PrintTo(const Place& place, std::ostream* out) {
    *out << place.extent.xmin << ' ' << place.extent.ymin << ' ' << place.extent.xmax << ' '
         << place.extent.ymax << ' ' << ToUtf8(place.reference) << ' ' << place.code;
  }
};

std::optional<Place> PlaceOf(host::Table& table) {
  if (!table.has_shape()) return std::nullopt;
  const auto reference = Ask(&table, &IGeoDataset::GetSpatialReference);
  return Place{.extent = Ask(Ask(&table, &IGeoDataset::GetExtent), &IEnvelope::GetBounds),
               .reference = Ask(reference, &ISpatialReference::GetName),
               .code = Ask(reference, &ISpatialReference::GetCode)};
}

// What the host gets of the table "t" in a folder, or the failure.
struct Answer {
  HRESULT result = S_OK;
  kit::SeenTable all;
  // Of each of the two datasets opened.
  std::optional<Place> first_place;
  std::optional<Place> place;
  std::vector<uint32_t> found;   // by the set's query
  std::vector<uint32_t> in_box;  // the rows found near the lower left quarter of the shapes' box
  // Read first, on a dataset opened anew: the row count, and what a fetch of each id finds.
  uint32_t row_count = 0;
  std::vector<std::vector<uint32_t>> by_id;
};

// The lower left quarter of the box around the shapes; none for a table without them.
std::optional<EnvelopeBounds> LowerLeftQuarter(const kit::SeenTable& table) {
  std::optional<EnvelopeBounds> box;
  for (const kit::SeenRow& row : table.rows) {
    for (const auto& part : row.shape.value_or(kit::SeenShape{})) {
      for (const auto& [x, y] : part) {
        if (!box) box = EnvelopeBounds{x, y, x, y};
        *box = {std::min(box->xmin, x), std::min(box->ymin, y), std::max(box->xmax, x),
                std::max(box->ymax, y)};
      }
    }
  }
  if (box) *box = {box->xmin, box->ymin, (box->xmin + box->xmax) / 2, (box->ymin + box->ymax) / 2};
  return box;
}

ComPtr<host::Table> OpenTable(const fs::path& folder) {
  const auto factory = MakeCom<JVXWorkspaceFactory>(DatasetMakers{.table = OpenTableDataset});
  return host::OpenWorkspace(factory.As<IWorkspaceFactory>(), folder.string(), std::nullopt)
      ->OpenClass(u"t");
}

// The fetches by id and the box query come first, each on a dataset of its own, so that they meet
// the blocks cold.
Answer Read(const fs::path& folder, std::u16string_view where,
            const std::optional<EnvelopeBounds>& box, std::span<const uint32_t> ids) {
  Answer answer;
  answer.result = CatchComErrors([&] {
    {
      const auto table = OpenTable(folder);
      answer.row_count = Ask(table, &host::Table::GetRowCount);
      answer.first_place = PlaceOf(*table);
      for (const uint32_t id : ids) {
        std::vector<uint32_t>& found = answer.by_id.emplace_back();
        for (host::Cursor cursor(*table, {.object_id = id}); cursor.Next();) {
          found.push_back(cursor.object_id());
        }
      }
    }
    const auto table = OpenTable(folder);
    if (box) {
      for (host::Cursor cursor(*table, {.box = *box}); cursor.Next();) {
        answer.in_box.push_back(cursor.object_id());
      }
    }
    answer.all = SeeAsHost(*table);
    answer.place = PlaceOf(*table);
    if (!where.empty()) {
      for (host::Cursor cursor(*table, {.where = std::u16string(where)}); cursor.Next();) {
        answer.found.push_back(cursor.object_id());
      }
    }
    return S_OK;
  });
  return answer;
}

class DamagedTable : public ::testing::TestWithParam<TableSet> {
 protected:
  DamagedTable() {
    host::RegisterHostClasses();
    files_ = WriteTableSet(GetParam(), folder_);
    const kit::SeenTable all = Read(folder_.path(), GetParam().where, std::nullopt, {}).all;
    box_ = LowerLeftQuarter(all);
    // The first row's, one from the middle, the last row's, and one past it.
    if (!all.rows.empty()) {
      ids_ = {all.rows.front().oid, all.rows[all.rows.size() / 2].oid, all.rows.back().oid,
              all.rows.back().oid + 1};
    }
    intact_ = Read(folder_.path(), GetParam().where, box_, ids_);
    // A projection file that cannot be read is one that is not there: the table opens without it.
    if (fs::exists(folder_ / "t.prj")) {
      fs::rename(folder_ / "t.prj", folder_ / "t.prj.away");
      without_projection_ = Read(folder_.path(), u"", std::nullopt, {}).place;
      fs::rename(folder_ / "t.prj.away", folder_ / "t.prj");
    }
  }

  void SetUp() override {
    ASSERT_EQ(intact_.result, S_OK);
    const kit::SeenTable expected =
        GetParam().expected ? GetParam().expected() : kit::ExpectedSampleTable(GetParam().name);
    ASSERT_EQ(kit::FirstDifference(expected, intact_.all), "");
    if (!GetParam().where.empty()) {
      ASSERT_FALSE(intact_.found.empty());
    }
    ASSERT_EQ(intact_.row_count, intact_.all.rows.size());
    ASSERT_EQ(intact_.first_place, intact_.place);
    if (intact_.place) {
      ASSERT_FALSE(intact_.place->extent.empty());
      ASSERT_FALSE(intact_.place->reference.empty());
    }
    ASSERT_EQ(intact_.by_id.size(), 4u);
    for (size_t i = 0; i < 3; ++i) EXPECT_THAT(intact_.by_id[i], ElementsAre(ids_[i]));
    EXPECT_THAT(intact_.by_id[3], IsEmpty());
    // Some rows, but not all, lie near the quarter, so that rows are tested one by one.
    if (box_) {
      ASSERT_FALSE(intact_.in_box.empty());
      ASSERT_LT(intact_.in_box.size(), intact_.all.rows.size());
    }
  }

  // A failure, or what the intact files give, with or without their projection file when that was
  // damaged; and no object outlives the reading.
  void ExpectFailureOrTheWholeAnswer(const Answer& answer, bool projection_damaged = false) const {
    if (SUCCEEDED(answer.result)) {
      EXPECT_EQ(kit::FirstDifference(intact_.all, answer.all), "");
      EXPECT_EQ(answer.found, intact_.found);
      EXPECT_EQ(answer.in_box, intact_.in_box);
      EXPECT_EQ(answer.row_count, intact_.row_count);
      EXPECT_EQ(answer.by_id, intact_.by_id);
      for (const std::optional<Place>& place : {answer.first_place, answer.place}) {
        if (projection_damaged && place == without_projection_) continue;
        EXPECT_EQ(place, intact_.place);
      }
    }
    EXPECT_EQ(LiveObjectCount(), 0);
  }

  kit::TempFolder folder_;
  std::vector<std::string> files_;
  std::optional<EnvelopeBounds> box_;
  std::vector<uint32_t> ids_;
  Answer intact_;
  std::optional<Place> without_projection_;
};

INSTANTIATE_TEST_SUITE_P(, DamagedTable, ::testing::ValuesIn(kTableSets),
                         [](const auto& info) { return info.param.name; });

TEST_P(DamagedTable, ReadsEachFileCutAtEachLengthWhollyOrFails) {
  for (const std::string& name : files_) {
    const fs::path path = folder_ / name;
    const std::string bytes = kit::ReadFile(path);
    const size_t step = std::max<size_t>(1, bytes.size() / 400);
    size_t failures = 0;
    for (size_t length = 0; length < bytes.size(); length += step) {
      SCOPED_TRACE(name + " cut at " + std::to_string(length));
      kit::WriteFile(path, bytes.substr(0, length));
      const Answer answer = Read(folder_.path(), GetParam().where, box_, ids_);
      ExpectFailureOrTheWholeAnswer(answer, name == "t.prj");
      failures += FAILED(answer.result);
      if (HasFailure()) return;
    }
    kit::WriteFile(path, bytes);
    // What the table cannot do without must not go unnoticed.
    if (name == "t.jvx") {
      EXPECT_GT(failures, 0u);
    }
  }
}

TEST_P(DamagedTable, FailsWhenAnyReadOrOtherFileOperationFails) {
  // Reads alone, and then every operation: opening, sizing, asking for a file's status.
  for (const std::optional<FileOperation> watched :
       {std::optional(FileOperation::kRead), std::optional<FileOperation>()}) {
    FileSpy spy(watched);
    for (int n = 1;; ++n) {
      SCOPED_TRACE((watched ? "read " : "file operation ") + std::to_string(n));
      spy.FailNth(n);
      const Answer answer = Read(folder_.path(), GetParam().where, box_, ids_);
      ExpectFailureOrTheWholeAnswer(answer, spy.failed_path().ends_with(u".prj"));
      if (HasFailure() || !spy.has_failed()) {
        EXPECT_EQ(answer.result, S_OK);
        break;
      }
    }
  }
}

TEST_P(DamagedTable, FailsWhenAnyAllocationFails) {
  for (int n = 1;; ++n) {
    SCOPED_TRACE("allocation " + std::to_string(n));
    Answer answer;
    bool failed = false;
    {
      const FailingAllocations allocations(n);
      answer = Read(folder_.path(), GetParam().where, box_, ids_);
      failed = allocations.has_failed();
    }
    ExpectFailureOrTheWholeAnswer(answer);
    if (FAILED(answer.result)) {
      EXPECT_EQ(answer.result, E_OUTOFMEMORY);
    }
    if (HasFailure() || !failed) {
      EXPECT_EQ(answer.result, S_OK);
      break;
    }
  }
}

}  // namespace
}  // namespace jvx
