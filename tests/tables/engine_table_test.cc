/*
 * Checks engine tables seen through the common table interface, from stored integer shapes to
 * results in real units. Test tables are written to files in a temporary folder, opened through
 * the table factory and wrapped with a block set; rectangle, region, where-clause and index
 * searches then go through the wrapper's query processor. A second group of tests wraps the same
 * roads with fields defined by INI lines, whose numbers differ from the stored ones. The fixture
 * compares the count of live engine objects before and after, so a test must let go of what it
 * opened before it ends.
 */
#include <gmock/gmock.h>

#include <limits>

#include "base/error_matchers.h"
#include "kit/dbase.h"
#include "kit/index/indexes.h"
#include "kit/profile.h"
#include "kit/temp_folder.h"
#include "projection/dataset_system.h"
#include "query/table_factory.h"
#include "tables/engine/open.h"
#include "tables/table_contents.h"
#include "tables/table_factory.h"
#include "values/fake_record.h"
#include "values/shape_builders.h"
#include "values/units.h"

namespace jvx {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;
using Fields = std::vector<uint32_t>;
using enum kit::FieldType;

enum RoadField : uint32_t { kName, kSpeed, kShape };

// Road i runs from (10 i, 0) to (10 i + 3, 4) on a grid of half units. Three roads make a block.
kit::Table Roads(kit::Format format = kit::Format::k2) {
  // With the scale of 0.5, road i runs from (5 i, 0) to (5 i + 1.5, 2) in real units. Block 0
  // covers x from 0 to 11.5, block 1 from 15 to 26.5 and block 2, with two roads, from 30 to 36.5.
  // The expected rows and blocks below rest on these numbers and on odd roads having speed 80.
  kit::Table table = {.format = format,
                      .fields = {{"NAME", kText},
                                 {"SPEED", kInteger},
                                 {.name = "SHAPE", .type = kPolyline, .shape = {.scale = 0.5}}},
                      .block_size = 3};
  for (int i = 0; i < 8; ++i) {
    table.rows.push_back({std::string(1, static_cast<char>('a' + i)), i % 2 ? 80 : 30,
                          kit::Line({{10 * i, 0}, {10 * i + 3, 4}})});
  }
  return table;
}

// The order is left, top, right, bottom. The range of y from -10 to 10 covers the roads in full,
// so only x decides.
RectF64 Between(double left, double right) { return {left, 10, right, -10}; }

class EngineTable : public testing::Test {
 protected:
  // SPEED is named to the writer as the field to index, and the tables passed here all have a
  // field of that name.
  Counted<CSMLLDatabaseI> OpenEngine(const kit::Table& table) {
    const std::string name = std::to_string(++files_) + ".jvx";
    return CreateTableFactory()->OpenTable(kit::WriteTable(folder_ / name, table, {{"SPEED"}}));
  }
  Counted<CCommonDatabaseI> Open(const kit::Table& table) {
    const Counted<CSMLLDatabaseI> engine = OpenEngine(table);
    return CreateSMCommonDatabase(engine, engine->CreateBlockSet(1));
  }

  // The engine's objects own each other in several directions, so look for a ring.
  void TearDown() override { EXPECT_EQ(LiveEngineObjects(), live_objects_); }

  kit::TempFolder folder_;
  int files_ = 0;

 private:
  // Taken while the fixture is built, before a test opens anything. A table kept in a fixture
  // member would still live in TearDown and break the comparison.
  size_t live_objects_ = LiveEngineObjects();
};

class EitherFormat : public EngineTable, public testing::WithParamInterface<kit::Format> {};

INSTANTIATE_TEST_SUITE_P(, EitherFormat, testing::Values(kit::Format::k1, kit::Format::k2));

TEST_P(EitherFormat, PresentsItsShapesInRealUnits) {
  const auto roads = Open(Roads(GetParam()));
  ASSERT_EQ(roads->GetFieldCount(), 3u);
  EXPECT_EQ(roads->GetField(kShape)->GetName(), u"SHAPE");
  EXPECT_EQ(roads->GetField(kShape)->GetId(), kShape);
  EXPECT_EQ(roads->GetField(kShape)->GetFieldType()->GetKind(), FieldKind::kShapeF64);
  EXPECT_FALSE(roads->GetField(3));

  EXPECT_EQ(ShowRecords(*roads, {kShape, kName, kShape}).at(7), "(35 0,36.5 2)|h|(35 0,36.5 2)");
  EXPECT_EQ(ShowRecords(*roads, {kSpeed, kName}).at(4), "30|e");
  // An empty field list still gives a block that knows its record count. Requests past the end,
  // for a record, value, block or field, are answered with null and not with an exception.
  EXPECT_EQ(roads->GetBlock(2, {})->GetRecordCount(), 2u);
  EXPECT_FALSE(roads->GetBlock(2, Fields{kShape})->GetRecord(2));
  EXPECT_FALSE(roads->GetBlock(2, Fields{kShape})->GetRecord(0)->GetValue(1));
  EXPECT_FALSE(roads->GetBlock(3, Fields{kName}));
  EXPECT_FALSE(roads->GetBlock(0, Fields{3}));

  const uint32_t id = roads->GetDirectAccess().GetIDAtPosition(4).value();
  EXPECT_EQ(ShowValue(ReadFieldValue(*roads, id, kName).get()), "e");
}

TEST_P(EitherFormat, SelectsByRectangle) {
  const auto roads = Open(Roads(GetParam()));
  CCommonQueryProcessorI& queries = roads->GetQueryProcessor();
  EXPECT_THAT(BlocksOf(queries.GetBlocksInRect(kShape, Between(21, 30))), ElementsAre(1, 2));
  // The selection by blocks is coarse: only road 4, from 20 to 21.5, meets the rectangle, but its
  // whole block is returned.
  EXPECT_THAT(RowsOf(*roads, queries.GetRecordsInRectBlocks(kShape, Between(21, 22))),
              ElementsAre(3, 4, 5));
  // Road 6 begins exactly at x = 30, so a shape that only touches the edge counts as found.
  EXPECT_THAT(RowsOf(*roads, queries.GetRecordsInRect(kShape, Between(21, 30), kShape)),
              ElementsAre(4, 5, 6));
  EXPECT_THAT(RowsOf(*roads, queries.QueryInRectBlocks(u"SPEED = 80", kShape, Between(21, 22))),
              ElementsAre(3, 5));

  EXPECT_THAT(BlocksOf(queries.GetBlocksInRect(kShape, {-1e300, 1e300, 1e300, -1e300})),
              ElementsAre(0, 1, 2));
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // Several of these miss by a fraction of a grid unit. For instance -0.1 / 0.5 is -0.2, which
  // truncation would make 0 and so find road 0. NaN and a left side beyond the right one find
  // nothing either.
  for (const RectF64& rect : {Between(36.6, 40), Between(-9, -0.1), Between(nan, 5),
                              Between(0, nan), Between(6, 5), RectF64{0, 9, 40, 2.1}}) {
    EXPECT_THAT(BlocksOf(queries.GetBlocksInRect(kShape, rect)), IsEmpty());
  }

  EXPECT_THROW(queries.GetBlocksInRect(kName, Between(0, 1)), CException);
  EXPECT_THROW(queries.GetRecordsInRect(kShape, Between(0, 1), kName), CNotSupportedException);
  EXPECT_THROW(queries.GetRecordsInRect(kShape, Between(0, 1), 3), CException);
}

TEST_P(EitherFormat, SelectsByRegion) {
  const auto roads = Open(Roads(GetParam()));
  CCommonQueryProcessorI& queries = roads->GetQueryProcessor();
  // The boxes span x from 4 to 12, which holds roads 1 and 2, and from 34 to 40, which holds road
  // 7.
  const auto boxes =
      MakeShapeF64(ShapeType::kPolygon, {BoxRing({4, -1}, {12, 3}), BoxRing({34, -1}, {40, 3})});
  // At y = 1 road i is at x = 5 i + 0.75. The gap from 7 to 19 between the two lines passes roads
  // 2 and 3, which must not be found, so the parts are not joined.
  const auto lines = MakeShapeF64(ShapeType::kLine, {{{0, 1}, {7, 1}}, {{19, 1}, {22, 1}}});
  EXPECT_THAT(RowsOf(*roads, queries.GetRecordsInRegion(*boxes, kShape)), ElementsAre(1, 2, 7));
  EXPECT_THAT(RowsOf(*roads, queries.GetRecordsInRegion(*lines, kShape)), ElementsAre(0, 1, 4));
  EXPECT_THAT(RowsOf(*roads, queries.QueryInRegion(u"SPEED > 50", *boxes, kShape)),
              ElementsAre(1, 7));

  const auto filtered = queries.GetRecordsInRegion(*boxes, kShape);
  filtered->Reset();
  EXPECT_FALSE(filtered->SkipTo({0, 0}));
  const auto point = MakeShapeF64(ShapeType::kPoint, {{{0, 0}}});
  EXPECT_THROW(queries.GetRecordsInRegion(*point, kShape), CNotSupportedException);
}

TEST_P(EitherFormat, SkipsForwardThroughASelection) {
  const auto roads = Open(Roads(GetParam()));
  const auto all = roads->GetQueryProcessor().GetAllRecords();
  // A browser stands nowhere until it is reset or skipped, so Next has nothing to give.
  EXPECT_FALSE(all->Next());
  all->Reset();
  EXPECT_EQ(all->SkipTo({1, 1}), (RecordPosition{1, 1}));
  // The target lies behind the current {1, 1}, and the skip moves on to the next record instead of
  // going back.
  EXPECT_EQ(all->SkipTo({0, 0}), (RecordPosition{1, 2}));
  EXPECT_FALSE(all->SkipTo({7, 0}));
  EXPECT_TRUE(all->IsEnd());
  EXPECT_THAT(RowsOf(*roads, all), ElementsAre(0, 1, 2, 3, 4, 5, 6, 7));

  const auto some = roads->GetQueryProcessor().Query(u"NAME in ('a', 'b', 'h')");
  some->Reset();
  EXPECT_EQ(some->SkipTo({0, 2}), (RecordPosition{2, 1}));
  EXPECT_THAT(RowsOf(*roads, some), ElementsAre(0, 1, 7));
  EXPECT_THROW(roads->GetQueryProcessor().Query(u"NAME in"), CException);
}

TEST_F(EngineTable, GivesExtentsInRealUnits) {
  // A block for each row lets the extents differ. In real units the second line runs from 4 × 0.5
  // + 100 = 102 to 9 × 0.5 + 100 = 104.5 in x, and from 203 to 204 in y. The third shape has no
  // points, so its extent is reported as empty, unlike a field without shapes, which has no
  // extent.
  const auto table =
      Open({.fields = {{"SPEED"},
                       {.name = "AT", .type = kPolyline, .shape = {0.5, /*origin=*/100, 200}}},
            .rows = {{1, kit::Line({{0, 0}, {2, 19}})}, {2, kit::Line({{4, 6}, {9, 8}})}, {3, {}}},
            .block_size = 1});
  const auto of_block = [&](uint32_t block) { return table->GetBlock(block, {})->GetExtent(1); };
  EXPECT_EQ(table->GetExtent(1), (FieldExtent{ExtentState::kKnown, {100, 209.5, 104.5, 200}}));
  EXPECT_EQ(of_block(1), (FieldExtent{ExtentState::kKnown, {102, 204, 104.5, 203}}));
  EXPECT_EQ(of_block(2), FieldExtent{ExtentState::kEmpty});
  EXPECT_FALSE(table->GetExtent(0));
  EXPECT_FALSE(table->GetExtent(2));
  EXPECT_THAT(BlocksOf(table->GetQueryProcessor().GetBlocksInRect(1, {103, 204, 104, 203})),
              ElementsAre(1));
}

// An end held at the largest coordinate of all is reached, not the one before it.
TEST_F(EngineTable, GivesTheExtentOfALineToTheLargestCoordinate) {
  constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
  const auto table = Open({.fields = {{"SPEED"}, {.name = "AT", .type = kPolyline}},
                           .rows = {{1, kit::Line({{0, 0}, {kMax, 5}})}}});
  EXPECT_EQ(table->GetExtent(1)->rect, (RectF64{0, 5, kMax, 0}));
  EXPECT_EQ(table->GetBlock(0, {})->GetExtent(1)->rect, (RectF64{0, 5, kMax, 0}));
}

TEST_F(EngineTable, ARectangleThatEndsOnTheDataFindsTheRecordsOnItsEdges) {
  // Below the origin, and each smallest coordinate divides back by the scale to a hair inside its
  // cell, toward zero.
  kit::Table grid = {
      .fields = {{"SPEED"}, {.name = "AT", .type = kPoint, .shape = {.scale = 1e-6}}},
      .block_size = 1};
  // Rows 0 to 3 are left bottom, left top, right bottom and right top. Truncating the quotient for
  // -2095721 would give -2095720 and lose rows 0 and 1.
  for (const int32_t x : {-2095721, -307193}) {
    for (const int32_t y : {-2022994, -5}) grid.rows.push_back({0, kit::Point{x, y}});
  }
  const auto table = Open(grid);
  const RectF64 data = table->GetExtent(1).value().rect;
  const struct {
    RectF64 rect;
    std::vector<uint32_t> rows;
  } cases[] = {
      {data, {0, 1, 2, 3}},
      {{data.left, data.top, data.left, data.bottom}, {0, 1}},
      {{data.right, data.top, data.right, data.bottom}, {2, 3}},
      {{data.left, data.bottom, data.right, data.bottom}, {0, 2}},
      {{data.left, data.top, data.right, data.top}, {1, 3}},
  };
  CCommonQueryProcessorI& queries = table->GetQueryProcessor();
  for (const auto& [rect, rows] : cases) {
    SCOPED_TRACE(testing::PrintToString(rows));
    EXPECT_THAT(RowsOf(*table, queries.GetRecordsInRect(1, rect, 1)),
                testing::ElementsAreArray(rows));
  }
}

TEST_F(EngineTable, PassesOverANullShapeInARectangle) {
  kit::Table table = Roads();
  table.rows[1][kShape] = kit::kNull;
  const auto roads = Open(table);
  EXPECT_EQ(ShowRecords(*roads, {kShape}).at(1), "null");
  const auto found = roads->GetQueryProcessor().GetRecordsInRect(kShape, Between(0, 12), kShape);
  EXPECT_THAT(RowsOf(*roads, found), ElementsAre(0, 2));
}

TEST_F(EngineTable, KeepsHeldRecordsAndReusesReleasedOnes) {
  kit::Table table = Roads();
  table.block_size = 8;
  auto roads = Open(table);
  auto block = roads->GetBlock(0, Fields{kName, kShape});
  // The record is released at once, so record 1 comes in the same object; the pointer is only
  // compared, not followed.
  const IM::CSTRecordI* first = block->GetRecord(0).get();
  EXPECT_EQ(block->GetRecord(1).get(), first);
  EXPECT_NE(roads->GetBlock(0, Fields{kName, kShape}), block);

  std::vector<Counted<IM::CSTRecordI>> held;
  std::vector<const CRDataType*> shapes;
  for (uint32_t i = 0; i < 7; ++i) {
    held.push_back(block->GetRecord(i));
    // BorrowValue hands out a bare pointer that the held record keeps alive, so the shapes must
    // not be used after held is gone.
    shapes.push_back(held.back()->BorrowValue(1));
  }
  EXPECT_EQ(ShowValue(block->BorrowRecord(7)->BorrowValue(1)), "(35 0,36.5 2)");
  EXPECT_EQ(ShowValue(block->BorrowRecord(0)->BorrowValue(1)), "(0 0,1.5 2)");
  const std::vector<std::string> expected = ShowRecords(*roads, {kName, kShape});

  // Once the cache, table and block are gone, the held records alone must keep their values
  // readable.
  roads->ClearCache();
  roads.Reset();
  block.Reset();
  for (uint32_t i = 0; i < 7; ++i) {
    EXPECT_EQ(ShowValue(held[i]->BorrowValue(0)) + "|" + ShowValue(shapes[i]), expected[i]);
  }
}

TEST_F(EngineTable, FindsRecordsThroughAFieldIndex) {
  const auto roads = Open(Roads());
  EXPECT_FALSE(roads->GetQueryProcessor().GetFieldIndex(kName));
  EXPECT_FALSE(roads->GetQueryProcessor().GetFieldIndex(3));

  const auto index = roads->GetQueryProcessor().GetFieldIndex(kSpeed);
  const auto fast = index->FindRecords(*UInt32Value(80));
  EXPECT_TRUE(fast.exact);
  EXPECT_THAT(RowsOf(*roads, fast.browser), ElementsAre(1, 3, 5, 7));
  EXPECT_THAT(BlocksOf(index->FindBlocks(*Int32Value(30)).browser), ElementsAre(0, 1, 2));
  EXPECT_THAT(RowsOf(*roads, index->FindRecords(*Int32Value(55)).browser), IsEmpty());
}

class DerivedFields : public EngineTable {
 protected:
  Counted<CCommonDatabaseI> Open(std::vector<std::string> lines) {
    const Counted<CSMLLDatabaseI> engine = OpenEngine(Roads());
    const std::u16string profile = folder_.Write(std::to_string(files_) + ".ini",
                                                 kit::Profile({{"Level1", std::move(lines)}}));
    const std::u16string degrees = folder_.Write(
        "roads.prj",
        R"(GEOGCS["GCS_WGS_1984",DATUM["D_WGS_1984",SPHEROID["WGS_1984",6378137,298.257223563]],)"
        R"(PRIMEM["Greenwich",0],UNIT["Degree",0.0174532925199433]])");
    const auto miles =
        MakeCounted<CDistanceCalculatorPRJ>(0, DistanceMode::kPlanar, kMetersPerMile);
    return CreateSMCommonDatabaseWithFields(engine, engine->CreateBlockSet(1),
                                            LoadCSFromPrjFile(degrees), miles,
                                            CIniKeyReader(profile, u"Level1"));
  }

  static double FirstNumber(CCommonDatabaseI& table, uint32_t field) {
    return ReadFieldValue(table, 0, field)->As<CRFLOAT64Type>().GetValue();
  }
};

TEST_F(DerivedFields, MeasureAndClassify) {
  // Names in the list may be parted by commas or spaces. The 0,5 of Half is one factor with a
  // decimal comma, not two arguments. In ClassGroup2 the 80 stands after 300 blanks, so a value
  // cut at 255 characters would lose it.
  const auto table =
      Open({"FieldsList=Len, Half,Tenth Arc Class None", "Len=L, shape", "Half=L,SHAPE,0,5",
            "Tenth=L SHAPE 0.1", "Arc=el, SHAPE", "Class=G, SPEED", "ClassGroupsNum=2",
            "ClassGroup1=0..49", "ClassGroup2=" + std::string(300, ' ').insert(0, "1,") + "80",
            "None=G, SPEED", "NoneGroupsNum=0"});
  EXPECT_NEAR(FirstNumber(*table, 0), 2.5, 1e-4);
  EXPECT_DOUBLE_EQ(FirstNumber(*table, 1), FirstNumber(*table, 0) / 2);
  EXPECT_DOUBLE_EQ(FirstNumber(*table, 2), FirstNumber(*table, 0) / 10);
  // A degree along the equator of this spheroid is 6378137 × 0.01745329 = 111319 m, or 69.17
  // miles; the plain length is 2.5 degrees.
  EXPECT_NEAR(FirstNumber(*table, 3), 2.5 * 69.17, 0.1);
  // Groups are numbered from 0 in the result, so speed 30 gives 0 and 80 gives 1. With no groups
  // the result is 0.
  EXPECT_THAT(ShowRecords(*table, {4, 5}),
              ElementsAre("0|0", "1|0", "0|0", "1|0", "0|0", "1|0", "0|0", "1|0"));

  EXPECT_EQ(table->GetField(4)->GetName(), u"Class");
  EXPECT_EQ(table->GetField(4)->GetId(), 4u);
  EXPECT_EQ(table->GetField(4)->GetFieldType()->GetKind(), FieldKind::kUInt32);
  EXPECT_EQ(table->GetField(3)->GetFieldType()->GetKind(), FieldKind::kFloat64);
}

TEST_F(DerivedFields, GoByTheirOwnNumbers) {
  const auto table =
      Open({"FieldsList=Line,Name,Limit", "Line=D,SHAPE", "Name=d,NAME", "Limit=D,SPEED"});
  CCommonQueryProcessorI& queries = table->GetQueryProcessor();
  EXPECT_EQ(ShowRecords(*table, {0, 1, 2}).at(1), "(5 0,6.5 2)|b|80");
  EXPECT_EQ(table->GetExtent(0)->rect, (RectF64{0, 2, 36.5, 0}));
  EXPECT_EQ(table->GetBlock(2, {})->GetExtent(0)->rect, (RectF64{30, 2, 36.5, 0}));
  // Here 2 is Limit, although 2 is the shape in the stored table, so a field number passed on
  // untranslated would give an extent.
  EXPECT_FALSE(table->GetExtent(2));
  EXPECT_THAT(BlocksOf(queries.GetBlocksInRect(0, Between(21, 22))), ElementsAre(1));
  EXPECT_THAT(RowsOf(*table, queries.GetRecordsInRect(0, Between(21, 22), 0)), ElementsAre(4));
  EXPECT_FALSE(queries.GetFieldIndex(1));
  EXPECT_TRUE(queries.GetFieldIndex(2));
}

TEST_F(DerivedFields, RefuseABadDefinition) {
  using Lines = std::vector<std::string>;
  // The last definition announces two billion groups but has one; it must fail at the missing
  // second key, not by running out of memory.
  for (const Lines& lacks_a_key :
       {Lines{"A=D,NAME"}, Lines{"FieldsList=A"}, Lines{"FieldsList=A", "A=G,SPEED"},
        Lines{"FieldsList=A", "A=G,SPEED", "AGroupsNum=2000000000", "AGroup1=1"}}) {
    EXPECT_THAT([&] { Open(lacks_a_key); }, FailsWith(ErrorCode::kUnspecified));
  }
  for (const char* definition : {"A=X,NAME", "A=D,WIDTH", "A=D", "A=,"}) {
    EXPECT_THROW(Open({"FieldsList=A", definition}), CArchiveException) << definition;
  }
}

TEST_F(EngineTable, IsOpenedByItsExtension) {
  const std::u16string roads = kit::WriteTable(folder_ / "roads.JVX", Roads());
  const std::u16string zones = kit::WriteDbf(folder_ / "zones.Dbf", {{{"ZONE"}}, {{"east"}}});
  const auto open = [](std::vector<QCommonDB::NamedTablePath> tables) {
    return QCommonDB::CTablesCollFactory().OpenNamedTables(tables);
  };

  const auto tables = open({{u"roads", roads}, {u"zones", zones}});
  EXPECT_EQ(tables->Find(u"roads")->GetDirectAccess().GetRecordCount(), 8u);
  EXPECT_THAT(ShowRecords(*tables->Find(u"zones"), {0}), ElementsAre("east"));
  EXPECT_EQ(open({})->GetCount(), 0u);

  // In the second path the dot belongs to a folder name, so the last component has no extension. A
  // missing engine table is reported as kNotFound, a missing or damaged dBASE file as
  // kCheckFailed.
  const std::pair<std::u16string, ErrorCode> failures[] = {
      {roads + u".bak", ErrorCode::kNotSupported},
      {roads + u"\\roads", ErrorCode::kNotSupported},
      {roads + u".jvx", ErrorCode::kNotFound},
      {zones + u".dbf", ErrorCode::kCheckFailed},
      {folder_.Write("bad.dbf", "x"), ErrorCode::kCheckFailed},
  };
  for (const auto& failure : failures) {
    EXPECT_THAT(
        [&] {
          // A valid table stands first, so one bad path must fail the whole request.
          open({{u"roads", roads}, {u"other", failure.first}});
        },
        FailsWith(failure.second));
  }
}

}  // namespace
}  // namespace jvx
