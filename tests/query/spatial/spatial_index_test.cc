#include <gmock/gmock.h>

#include <filesystem>
#include <random>

#include "base/error_matchers.h"
#include "platform/file_spy.h"
#include "query/queried_table.h"
#include "query/spatial/shape_info.h"
#include "query/table_factory.h"
#include "storage/format2/file_header.h"
#include "storage/stream/comp_stream.h"

namespace jvx {
namespace {

using enum kit::FieldType;
using kit::Line;
using testing::ElementsAre;
using testing::IsEmpty;

// One line in each block; the second block has no shape.
kit::Table Lines(kit::SpatialIndex spatial = {}) {
  return {.fields = {{.name = "SHAPE",
                      .type = kPolyline,
                      .shape = {.scale = 0.5, .origin_x = 7, .origin_y = -3}}},
          .rows = {{Line({{0, 0}, {9, 9}})},
                   {kit::Shape{}},
                   {Line({{20, -5}, {29, 9}})},
                   {Line({{40, 0}, {49, 9}})}},
          .block_size = 1,
          .spatial = std::move(spatial)};
}

Numbers Blocks(const Selection& answer) { return BlocksOf(*answer.browser); }

TEST(SpatialIndex, SelectsTheBlocksWhoseBoxesTouchTheRectangle) {
  for (const kit::Format format : {kit::Format::k1, kit::Format::k2}) {
    kit::Table lines = Lines();
    lines.format = format;
    lines.fields[0].shape = {};
    lines.rows[1] = {Line({{90, 90}, {99, 99}})};
    QueriedTable table(lines);
    EXPECT_FALSE(table.Window(0, 0, 1, 1).exact);
    EXPECT_THAT(Blocks(table.Window(10, 10, 20, 20)), ElementsAre(0, 2));
    EXPECT_THAT(Blocks(table.Window(11, 0, 19, 20)), IsEmpty());
    EXPECT_THAT(Blocks(table.Window(0, 11, 50, 20)), IsEmpty());
    EXPECT_THAT(Blocks(table.Window(0, -9, 50, -5)), ElementsAre(2));

    const Counted<CSMSpIndexI> index = table->GetShapeInfo(0)->GetSpatialIndex();
    EXPECT_EQ(index->GetBlockExtent(2).value().box, (Extent32{20, -5, 30, 10}));
    EXPECT_FALSE(index->GetBlockExtent(4));
    EXPECT_EQ(index->GetIndexId().has_value(), format == kit::Format::k2);
  }
}

TEST(SpatialIndex, AgreesWithTheBoxesOfManyBlocks) {
  constexpr int32_t kBlocks = 300;
  const auto point = [](int32_t block) { return kit::Point{block % 20 * 10, block / 20 * 10}; };
  QueriedTable table({.fields = {{"SHAPE", kPoint}},
                      .generated = {kBlocks, [&](size_t row) { return kit::Row{point(row)}; }},
                      .block_size = 1,
                      .spatial = {.unbounded = {200}}});
  std::mt19937 random(7);
  for (int round = 0; round < 200; ++round) {
    const int32_t x = random() % 220;
    const int32_t y = random() % 170;
    Numbers expected;
    for (int32_t block = 0; block < kBlocks; ++block) {
      const auto [px, py] = point(block);
      if (block == 200 || (x <= px + 1 && px <= x + 15 && y <= py + 1 && py <= y + 15)) {
        expected.push_back(block);
      }
    }
    ASSERT_EQ(Blocks(table.Window(x, y, x + 15, y + 15)), expected);
  }
}

TEST(SpatialIndex, FindsTheEntryOfEachBlock) {
  for (const kit::SpatialIndex& spatial : std::vector<kit::SpatialIndex>{
           {.unbounded = {3}},
           {.block_ids = false, .unbounded = {3}},
           {.retired_before = {0, 2}, .unbounded = {3}, .table_id = kit::kNoGuid}}) {
    QueriedTable table(Lines(spatial));
    EXPECT_THAT(Blocks(table.Window(INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX)),
                ElementsAre(0, 2, 3));
    EXPECT_THAT(Blocks(table.Window(25, 0, 25, 0)), ElementsAre(2, 3));
    const Counted<CSMSpIndexI> index = table->GetShapeInfo(0)->GetSpatialIndex();
    EXPECT_EQ(index->GetBlockExtent(1).value().state, ExtentState::kEmpty);
    EXPECT_EQ(index->GetBlockExtent(3).value().state, ExtentState::kUnbounded);
  }
}

TEST(SpatialIndex, FindsTheEntryOfEachOfMoreBlocksThanItsIdsBufferHolds) {
  // The block ids are read through a buffer of at most 64 KB, which these 4,206 entries overrun;
  // the entries of no block lie about its end.
  constexpr int32_t kBlocks = 4200;
  const auto row = [](size_t block) {
    return kit::Row{kit::Point{static_cast<int32_t>(block), 0}};
  };
  QueriedTable table({.fields = {{"SHAPE", kPoint}},
                      .generated = {kBlocks, row},
                      .block_size = 1,
                      .spatial = {.retired_before = {1, 4092, 4093, 4094, 4095, 4096}}});
  const Counted<CSMSpIndexI> index = table->GetShapeInfo(0)->GetSpatialIndex();
  for (int32_t block = 0; block < kBlocks; ++block) {
    const std::optional<BlockExtent> extent = index->GetBlockExtent(block);
    ASSERT_TRUE(extent && extent->state == ExtentState::kKnown) << block;
    ASSERT_EQ(extent->box, (Extent32{block, 0, block + 1, 1})) << block;
  }
}

TEST(SpatialIndex, LeavesAnAnswerAloneWhileItIsHeld) {
  QueriedTable table(Lines());
  const Selection first = table.Window(0, 0, 5, 5);
  const Selection second = table.Window(45, 0, 46, 5);
  EXPECT_THAT(Blocks(first), ElementsAre(0));
  EXPECT_THAT(Blocks(second), ElementsAre(3));
}

TEST(ShapeInfo, DescribesEachShapeFieldAndKeepsTheTableOpen) {
  const kit::TempFolder folder;
  kit::Table lines = Lines({.without = {"BARE"}});
  lines.fields.insert(lines.fields.end(), {{"BARE", kPoint}, {"SPOT", kPoint}});
  for (int32_t y = 0; kit::Row & row : lines.rows) {
    row.insert(row.end(), 2, kit::Point{0, y += 100});
  }
  const std::u16string path = kit::WriteTable(folder / "lines.jvx", lines);

  const Counted<CSMShapeInfoI> info = OpenQueriedTable(path)->GetShapeInfo(0);
  EXPECT_EQ(info->GetCoordinateScale(), 0.5);
  EXPECT_EQ(info->GetCoordinateOrigin(), (PointF64{7, -3}));
  EXPECT_EQ(info->GetExtent(), (Extent32{0, -5, 50, 10}));
  EXPECT_FALSE(OpenQueriedTable(path)->GetShapeInfo(1)->GetSpatialIndex());
  const Selection spots =
      OpenQueriedTable(path)->GetShapeInfo(2)->GetSpatialIndex()->FindInRect({0, 150, 1, 250});
  EXPECT_THAT(Blocks(spots), ElementsAre(1));

  EXPECT_FALSE(QueriedTable(Lines({.present = false}))->GetShapeInfo(0)->GetSpatialIndex());
}

TEST(SpatialFile, MustDescribeItsTable) {
  const auto refused = [](const kit::Table& described, const kit::Table& actual = Lines()) {
    QueriedTable table(actual);
    kit::WriteFile(table.File(".jvi"), *kit::EncodeTable(described).jvi);
    return testing::Value([&] { table.Window(0, 0, 1, 1); }, FailsWith(ErrorCode::kNotSupported));
  };
  EXPECT_FALSE(refused(Lines()));
  EXPECT_TRUE(refused(Lines({.table_id = kit::Guid{9}})));
  EXPECT_TRUE(refused(Lines({.table_version = {9}})));
  for (const bool block_ids : {true, false}) {
    kit::Table shorter = Lines({.block_ids = block_ids});
    shorter.rows.pop_back();
    EXPECT_TRUE(refused(shorter));
  }
}

TEST(SpatialFile, FailsOnlyOnceTheTablesDirectoryHasBeenRead) {
  // The spatial file is read in part before the table's directory, whose failure still shows
  // first; and one that does not describe the table fails the first use of the data, then every
  // other as the table's data does.
  for (const bool directory_damaged : {false, true}) {
    QueriedTable table(Lines());
    kit::WriteFile(table.File(".jvi"), *kit::EncodeTable(Lines({.table_id = kit::Guid{9}})).jvi);
    if (directory_damaged) {
      std::string bytes = kit::ReadFile(table.File(".jvx"));
      CCompFileStream stream;
      stream.Open(table.File(".jvx").u16string());
      ASSERT_TRUE(ReadFileHeader(stream).tags.SeekSection(stream, kBlockDirectoryTag));
      bytes[stream.GetByteAddress()] = 0x7F;  // blocks that the file has no room for
      stream.Close();
      kit::WriteFile(table.File(".jvx"), bytes);
    }
    EXPECT_THAT([&] { table->CreateBlockIdBrowser(); },
                FailsWith(directory_damaged ? ErrorCode::kArchive : ErrorCode::kNotSupported));
    EXPECT_THAT([&] { table.Window(0, 0, 1, 1); }, FailsWith(ErrorCode::kUnspecified));
  }
}

// The table's own services, but the ".jvi" file is cut short, as by another process, once they
// have it and before the table's directory is walked.
class ShorteningServices final : public TableServicesI {
 public:
  static inline std::filesystem::path spatial_file;

  static std::unique_ptr<TableServicesI> Make(TableContextI& table) {
    return std::make_unique<ShorteningServices>(table);
  }
  explicit ShorteningServices(TableContextI& table) : real_(CreateTableServices(table)) {}

  std::span<const uint8_t> OpenSpatialIndex(std::unique_ptr<CCompFileStream> stream) override {
    const std::span<const uint8_t> ids = real_->OpenSpatialIndex(std::move(stream));
    std::filesystem::resize_file(spatial_file, 0);
    return ids;
  }
  void FinishSpatialIndex(uint32_t matched) override { real_->FinishSpatialIndex(matched); }
  void DropSpatialIndex() override { real_->DropSpatialIndex(); }
  Counted<CSMShapeInfoI> GetShapeInfo(uint32_t field) override {
    return real_->GetShapeInfo(field);
  }
  bool OpenIndexes() override { return real_->OpenIndexes(); }
  Counted<CSMIndexesI> GetIndexes() override { return real_->GetIndexes(); }
  Counted<CSMStoredQueriesI> GetStoredQueries() override { return real_->GetStoredQueries(); }
  Counted<CSMQueryProcessorI> GetQueryProcessor() override { return real_->GetQueryProcessor(); }

 private:
  std::unique_ptr<TableServicesI> real_;
};

// One point in each of 300 blocks, more than the stream's buffer holds of the spatial file.
kit::Table ManyPoints() {
  return {.fields = {{"SHAPE", kPoint}},
          .generated = {300,
                        [](size_t row) {
                          return kit::Row{kit::Point{static_cast<int32_t>(row), 0}};
                        }},
          .block_size = 1};
}

TEST(SpatialFile, CutShortWhileTheTableOpensIt) {
  // What the table had read before the cut serves, and what it reads after it fails as at the
  // file's end: a small file is read whole at once, a larger one is not.
  const kit::Table many = ManyPoints();
  for (const bool small : {true, false}) {
    const QueriedTable files(small ? Lines() : many);
    ShorteningServices::spatial_file = files.File(".jvi");
    const Counted<CSMLLDatabaseI> table = CreateStorageFactory(ShorteningServices::Make)
                                              ->OpenDatabase(kit::WindowsPath(files.File(".jvx")))
                                              ->OpenLLDatabase();
    if (small) {
      EXPECT_THAT(Blocks(table->GetShapeInfo(0)->GetSpatialIndex()->FindInRect({10, 10, 20, 20})),
                  ElementsAre(0, 2));
    } else {
      EXPECT_THAT([&] { table->CreateBlockIdBrowser(); }, FailsWith(ErrorCode::kFile));
      EXPECT_THAT([&] { table->CreateBlockIdBrowser(); }, FailsWith(ErrorCode::kUnspecified));
    }
  }
}

TEST(SpatialFile, ReadsTheEntryIdsThroughTheStreamWhereTheyCannotBeReadAtOnce) {
  // Each read of the table's data and its spatial file fails in turn. Every failure but that of the
  // read that takes the ids at once fails the query; that one leaves them to the stream, and the
  // answer stands.
  const Numbers expected = Blocks(QueriedTable(ManyPoints()).Window(10, -1, 13, 1));
  ASSERT_THAT(expected, ElementsAre(9, 10, 11, 12, 13));
  int recovered = 0;
  for (int read = 1;; ++read) {
    QueriedTable table(ManyPoints());
    table->GetFieldCount();  // the table is open, and its data not yet
    FileSpy reads(FileOperation::kRead);
    reads.FailNth(read);
    try {
      const Numbers blocks = Blocks(table.Window(10, -1, 13, 1));
      if (!reads.has_failed()) break;
      EXPECT_EQ(blocks, expected) << read;
      ++recovered;
    } catch (const CException&) {
    }
  }
  EXPECT_EQ(recovered, 1);
}

TEST(SpatialFile, FailsWhereverItIsCut) {
  for (const kit::Format format : {kit::Format::k1, kit::Format::k2}) {
    const kit::Table points = {.format = format,
                               .fields = {{"SHAPE", kPoint}},
                               .rows = {{kit::Point{1, 1}}, {kit::Point{5, 5}}},
                               .block_size = 1};
    const std::string whole = *kit::EncodeTable(points).jvi;
    for (size_t length = 0; length + 4 < whole.size(); length += 4) {
      QueriedTable table(points);
      kit::WriteFile(table.File(".jvi"), whole.substr(0, length));
      // The failure names the file; in format 2 a second one says only that the table's data failed
      // before.
      const auto window = [&] { table.Window(0, 0, 9, 9); };
      const std::u16string file = kit::WindowsPath(table.File(".jvi"));
      EXPECT_THAT(window, FailsNaming(file)) << length;
      EXPECT_THROW(window(), CException) << length;
    }
  }
}

}  // namespace
}  // namespace jvx
