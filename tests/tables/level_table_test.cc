/*
 * Writes small road tables to a temporary folder, opens them as level tables, adds formula fields
 * and checks what the blocks, records, extents and block searches of those levels answer. One set
 * of named source tables, one evaluator chain and one formula field factory serve every level that
 * a test opens, so what a formula keeps between calls may be met by another level or request.
 * Fields are asked for by number, which follows the order of the AddField calls, and results are
 * compared as text.
 */
#include "tables/level_table.h"

#include <gmock/gmock.h>

#include "base/exception.h"
#include "kit/table/table.h"
#include "kit/temp_folder.h"
#include "query/table_factory.h"
#include "tables/memory_table.h"
#include "tables/table_contents.h"

namespace jvx {
namespace {

using testing::ElementsAre;
using Fields = std::vector<uint32_t>;
using enum kit::FieldType;

// Two levels are enough for the level numbers 0 and 1 that the tests open, and neither has an
// attribute.
class TwoPlainLevels : public LevelAttributesI {
 public:
  uint32_t GetLevelCount() const override { return 2; }
  std::optional<LevelAttribute> GetLevelAttribute(uint32_t, uint32_t) const override {
    return std::nullopt;
  }
};

struct Listener final : CCmnDBMsgI {
  void OnDataChanged() override { ++messages; }

  int messages = 0;
  // Bound to this object's own address, so a listener has to stay where it was made while it is
  // connected.
  ConnectLink<CCmnDBMsgI> link{this};
};

class LevelTable : public testing::Test {
 protected:
  // Each number is the place of the matching AddField call in OpenLevel, and the two must be
  // changed together. The first field that a test adds on top gets number 4.
  enum Field : uint32_t { kLine, kName, kHours, kMiles };

  // The order matters: the tests expect a level to react to a change of speeds_, the last one
  // added, and to pass over a change of zones_.
  LevelTable() {
    tables_->Add(u"zones", zones_);
    tables_->Add(u"speeds", speeds_);
  }

  // Three roads in two blocks. Those of the second level are ten times as long.
  Counted<CCommonDatabaseI> OpenLevel(uint32_t level) {
    // Keeps the levels apart in the results: road c takes 100 / 50 = 2 hours on level 0 and 1000 /
    // 50 = 20 on level 1.
    const int factor = level == 0 ? 1 : 10;
    // The hours come out exact in binary: 10 / 20 = 0.5, 10 / 40 = 0.25 and 100 / 50 = 2. Block 0
    // holds a and b, block 1 only c.
    const kit::Table roads = {
        .fields = {{"SPEED"}, {"NAME", kText}, {"MILES"}, {"SHAPE", kPolyline}},
        .rows = {{20, "a", 10 * factor, kit::Line({{0, 0}, {3, 4}})},
                 {40, "b", 10 * factor, kit::Line({{3, 4}, {5, 4}})},
                 {50, "c", 100 * factor, kit::Line({{50, 0}, {60, 9}})}},
        .block_size = 2};
    // The level number names the file, so that one test can have both levels open in the same
    // folder.
    const auto engine = CreateTableFactory()->OpenTable(
        kit::WriteTable(folder_ / (std::to_string(level) + ".jvx"), roads));
    auto table = CreateNetLevelCommonDatabase({level, u"net", engine, engine->CreateBlockSet(1)},
                                              *tables_, chain_, factory_);
    // The table is called net and its column SHAPE, so this formula is found only if names match
    // in any case. The checks are EXPECT because ASSERT needs a function that returns void; a
    // refused field would shift the numbers of those after it.
    EXPECT_TRUE(table->AddField(u"Line", FormulaMode::kGeometry, u"NET.shape"));
    EXPECT_TRUE(table->AddField(u"Name", FormulaMode::kString, u"net.NAME"));
    EXPECT_TRUE(table->AddField(u"Hours", FormulaMode::kFloat, u"net.MILES / net.SPEED"));
    EXPECT_TRUE(table->AddField(u"Miles", FormulaMode::kFloat, u"net.MILES"));
    return table;
  }

  kit::TempFolder folder_;
  // Without fields or rows, it serves only as a source table whose change can be announced.
  Counted<MemoryTable> zones_ = MakeCounted<MemoryTable>(MemoryTable::Fields{});
  // Only road a has a limit. Road is column 0 and Limit column 1, the places by which a test edits
  // the row.
  Counted<MemoryTable> speeds_ =
      MakeCounted<MemoryTable>(MemoryTable::Fields{TextField(u"Road"), Float64Field(u"Limit")},
                               MemoryTable::Rows{{TextValue(u"a"), Float64Value(30)}});
  Counted<QCommonDB::CCommonDBNamedColl> tables_ = MakeCounted<QCommonDB::CCommonDBNamedColl>();
  // Must stay declared below tables_, which its initializer passes on. The collection is still
  // empty then, as the constructor's body fills it later.
  Counted<QFormulaParser::CEvaluatorFactoryI> chain_ = QFormulaParser::MakeEvaluatorChain(
      tables_, MakeCounted<CDistanceCalculatorPRJ>(0, DistanceMode::kPlanar, 1));
  Counted<CFormulaFieldFactory> factory_ =
      MakeCounted<CFormulaFieldFactory>(MakeCounted<TwoPlainLevels>());
};

TEST_F(LevelTable, ComputesTheRequestedFields) {
  const auto level = OpenLevel(0);
  ASSERT_TRUE(level->AddField(u"Seven", FormulaMode::kFloat, u"7"));
  EXPECT_THAT(ShowRecords(*level, {kHours, kName, kLine, kMiles}),
              ElementsAre("0.5|a|(0 0,3 4)|10", "0.25|b|(3 4,5 4)|10", "2|c|(50 0,60 9)|100"));
  // A formula that names no column still gives a value for each of the three records.
  EXPECT_THAT(ShowRecords(*level, {4}), ElementsAre("7", "7", "7"));
  // A request for no fields is a valid one, and its block still counts its records. Field numbers
  // run from 0 to 4 here, so 5 is the first that gets no block.
  EXPECT_EQ(level->GetBlock(0, {})->GetRecordCount(), 2u);
  EXPECT_FALSE(level->GetBlock(0, Fields{5}));

  EXPECT_EQ(level->GetField(kHours)->GetName(), u"Hours");
  EXPECT_EQ(level->GetField(kHours)->GetId(), kHours);
  EXPECT_EQ(level->GetField(kLine)->GetFieldType()->GetKind(), FieldKind::kShapeF64);
}

// Three reasons to refuse: a column that the table lacks, a parenthesis that was never opened, and
// a text where a shape is wanted. None of them may leave a field behind, so the count stays at
// OpenLevel's four.
TEST_F(LevelTable, RefusesAFieldThatItCannotCompute) {
  const auto level = OpenLevel(0);
  EXPECT_FALSE(level->AddField(u"F", FormulaMode::kFloat, u"net.WIDTH"));
  EXPECT_FALSE(level->AddField(u"F", FormulaMode::kFloat, u"net.MILES )"));
  EXPECT_FALSE(level->AddField(u"F", FormulaMode::kGeometry, u"net.NAME"));
  EXPECT_EQ(level->GetFieldCount(), 4u);
}

// The two levels share their evaluators, and the two requests hold MILES at different places.
TEST_F(LevelTable, KeepsRecordsOfSeveralRequestsApart) {
  // The level is a temporary, let go of at the end of the statement, so the block has to work
  // without its caller holding the table.
  const auto streets = OpenLevel(0)->GetBlock(0, Fields{kName, kHours, kMiles});
  const auto highways = OpenLevel(1)->GetBlock(1, Fields{kMiles, kHours});
  const auto street = streets->GetRecord(1);
  const auto highway = highways->GetRecord(0);
  // Borrowed before other records are computed: the 10 / 40 = 0.25 behind this pointer must
  // outlast the 20 of the highway and the 0.5 of the street before it.
  const CRDataType* street_hours = street->BorrowValue(1);
  EXPECT_EQ(ShowRecord(*highway), "1000|20");
  EXPECT_EQ(ShowRecord(*streets->GetRecord(0)), "a|0.5|10");
  EXPECT_EQ(ShowValue(street_hours), "0.25");
  EXPECT_EQ(ShowRecord(*street), "b|0.25|10");
}

// Records shown by blocks that stay open, as a search keeps them, hold none of the holders that
// the formulas hand out: a value that its user has let go of is the one given next.
TEST_F(LevelTable, ReusesAFormulasHolderWhileOtherBlocksShowTheirRecords) {
  kit::Table roads = {.fields = {{"MILES"}}, .block_size = 1};
  for (int miles = 1; miles <= 8; ++miles) roads.rows.push_back({miles});
  const auto engine =
      CreateTableFactory()->OpenTable(kit::WriteTable(folder_ / "roads.jvx", roads));
  const auto level = CreateNetLevelCommonDatabase({0, u"net", engine, engine->CreateBlockSet(8)},
                                                  *tables_, chain_, factory_);
  ASSERT_TRUE(level->AddField(u"Km", FormulaMode::kFloat, u"net.MILES * 1.5"));

  std::vector<Counted<CCommonDatabaseBlockI>> blocks;
  std::vector<const CRDataType*> shown;
  for (uint32_t number = 0; number < 8; ++number) {
    // Keeping the block keeps the borrowed record and value alive, since the plain pointers in
    // shown own nothing.
    blocks.push_back(level->GetBlock(number, Fields{0}));
    shown.push_back(blocks.back()->BorrowRecord(0)->BorrowValue(0));
  }
  const auto record = blocks[0]->GetRecord(0);
  // The counted value is gone at the end of this statement, which frees the holder for the next
  // user. The pointer is kept for its address alone and is not read through.
  const CRDataType* first = record->GetValue(0).get();
  // Takes the memory of a holder that was not pooled, were it let go.
  const auto other = MakeCounted<CFLOAT64TypeImpl>();
  // Road 2 gives 2 * 1.5 = 3 in the holder that had just carried road 1's 1.5. The shown values,
  // 1.5 up to 12, must not change with it.
  const Counted<CRDataType> again = blocks[1]->GetRecord(0)->GetValue(0);
  EXPECT_EQ(again.get(), first);
  EXPECT_EQ(ShowValue(again.get()), "3");
  for (uint32_t number = 0; number < 8; ++number) {
    EXPECT_EQ(ShowValue(shown[number]), ShowValue(Float64Value(1.5 * (number + 1)).get()));
  }
}

TEST_F(LevelTable, ShowsTheNextBlockInTheRoomOfOneGivenBackButNotOfOneHeld) {
  const auto level = OpenLevel(0);
  Counted<CCommonDatabaseBlockI> block = level->GetBlock(0, Fields{kHours, kName});
  EXPECT_EQ(ShowRecord(*block->BorrowRecord(1)), "0.25|b");
  // With this second reference, giving the block back below does not free its room, and its
  // records must stay readable.
  const Counted<CCommonDatabaseBlockI> held = block;
  // Moves the level on to another block, so that its own last block is no longer the one given
  // back.
  const auto other = level->GetBlock(1, Fields{kName});
  level->GiveBackBlock(std::move(block));
  EXPECT_EQ(ShowRecord(*level->GetBlock(1, Fields{kMiles, kHours})->BorrowRecord(0)), "100|2");
  EXPECT_EQ(ShowRecord(*held->BorrowRecord(1)), "0.25|b");
  EXPECT_EQ(ShowRecord(*other->BorrowRecord(0)), "c");

  // Given back by its last holder, it comes back as a block of other fields, or of the same.
  Counted<CCommonDatabaseBlockI> only = level->GetBlock(0, Fields{kName, kHours});
  EXPECT_EQ(ShowRecord(*only->BorrowRecord(0)), "a|0.5");
  // Makes block 1 the level's last one, which leaves `only` as the sole holder of the block given
  // back next.
  level->GetBlock(1, Fields{kName});
  level->GiveBackBlock(std::move(only));
  EXPECT_EQ(ShowRecord(*level->GetBlock(0, Fields{kMiles})->BorrowRecord(1)), "10");
  level->GetBlock(1, Fields{kName});
  // Given back while it is the latest block that the level handed out, then asked for again with
  // the same fields.
  level->GiveBackBlock(level->GetBlock(0, Fields{kName, kHours}));
  EXPECT_EQ(ShowRecord(*level->GetBlock(0, Fields{kName, kHours})->BorrowRecord(1)), "b|0.25");
  EXPECT_EQ(ShowRecord(*held->BorrowRecord(0)), "0.5|a");

  // A block of another kind of table is no room for it.
  const auto kept = level->GetBlock(0, Fields{kName});
  level->GiveBackBlock(speeds_->GetBlock(0, Fields{0}));
  EXPECT_EQ(ShowRecord(*level->GetBlock(1, Fields{kMiles, kName})->BorrowRecord(0)), "100|c");
  EXPECT_EQ(ShowRecord(*kept->BorrowRecord(1)), "b");

  // Nor is one of another level table, whose blocks lie elsewhere.
  const kit::Table far = {.fields = {{"SHAPE", kPolyline}},
                          .rows = {{kit::Line({{100, 100}, {200, 300}})}}};
  const auto engine = CreateTableFactory()->OpenTable(kit::WriteTable(folder_ / "far.jvx", far));
  const auto far_level = CreateNetLevelCommonDatabase(
      {1, u"far", engine, engine->CreateBlockSet(1)}, *tables_, chain_, factory_);
  ASSERT_TRUE(far_level->AddField(u"Line", FormulaMode::kGeometry, u"far.SHAPE"));
  // The far table's only field has number 0, the same as kLine, so the two blocks differ in their
  // table and not in the field asked for.
  Counted<CCommonDatabaseBlockI> foreign = far_level->GetBlock(0, Fields{kLine});
  far_level->GetBlock(0, {});  // so that nobody else holds it
  // Held, so that the level's own last block gives no room either.
  const auto shown = level->GetBlock(1, Fields{kMiles, kName});
  level->GiveBackBlock(std::move(foreign));
  // The order is left, top, right, bottom. Roads a and b reach from (0, 0) to (5, 4), whereas room
  // taken over from the far table could show its 100 to 300.
  EXPECT_EQ(level->GetBlock(0, Fields{kLine})->GetExtent(kLine)->rect, (RectF64{0, 4, 5, 0}));
}

TEST_F(LevelTable, FindsBlocksThroughItsShapeField) {
  const auto level = OpenLevel(0);
  CCommonQueryProcessorI& queries = level->GetQueryProcessor();
  EXPECT_EQ(level->GetExtent(kLine)->rect, (RectF64{0, 9, 60, 0}));
  EXPECT_EQ(level->GetBlock(0, {})->GetExtent(kLine)->rect, (RectF64{0, 4, 5, 0}));
  EXPECT_FALSE(level->GetExtent(kMiles));
  // Covers all from x = 20 to the right. Block 0 ends at x = 5 and block 1 runs from 50 to 60, so
  // only block 1 is found.
  EXPECT_THAT(BlocksOf(queries.GetBlocksInRect(kLine, {20, 1e12, 1e12, -1e12})), ElementsAre(1));
  EXPECT_THROW(queries.GetBlocksInRect(kMiles, {0, 1, 1, 0}), CException);
  EXPECT_FALSE(queries.GetAllRecords());
}

TEST_F(LevelTable, KeepsItsLastBlockUntilTheLastSourceTableChanges) {
  const auto level = OpenLevel(0);
  Listener listener;
  level->Connect(listener.link);
  const auto first = level->GetBlock(0, Fields{kName, kMiles});
  const auto block = level->GetBlock(0, Fields{kMiles, kName});
  // The same fields in another order are another request. As `first` is still held, a new block
  // cannot have its address by chance.
  EXPECT_NE(block, first);

  zones_->AnnounceChange();
  EXPECT_EQ(level->GetBlock(0, Fields{kMiles, kName}), block);
  EXPECT_EQ(listener.messages, 0);

  speeds_->AnnounceChange();
  // The old block is still held here too, so a different address proves that a new one was made.
  // The old one goes on showing its records after the change.
  EXPECT_NE(level->GetBlock(0, Fields{kMiles, kName}), block);
  EXPECT_EQ(listener.messages, 1);
  EXPECT_EQ(ShowRecord(*block->GetRecord(1)), "10|b");
}

TEST_F(LevelTable, LooksValuesUpAgainAfterAChange) {
  const auto level = OpenLevel(0);
  ASSERT_TRUE(
      level->AddField(u"Limit", FormulaMode::kFloat, u"speeds.Limit WHERE speeds.Road = net.NAME"));
  EXPECT_EQ(ShowValue(ReadFieldValue(*level, 0, 4).get()), "30");
  // Replacing the value tells nobody; the level hears of it through AnnounceChange on the next
  // line.
  speeds_->rows[0][1] = Float64Value(45);
  speeds_->AnnounceChange();
  EXPECT_EQ(ShowValue(ReadFieldValue(*level, 0, 4).get()), "45");
}

// A formula that is one field alone reads it so whichever place the request gives it, with the
// value, kind and null of any other formula's result.
TEST_F(LevelTable, GivesAFieldOfItsOwnAsAFormulaWould) {
  // No formula has a value of a date or a shape, nor of a text whose code page is unknown.
  const kit::Table roads = {
      .fields = {{"COUNT"},
                 {"MILES", kReal},
                 {"NAME", kText},
                 {"OPENED", kDate},
                 {.name = "CODE", .type = kText, .text = {.code_page = kit::WindowsCodePage(9)}},
                 {"SHAPE", kPoint}},
      .rows = {{3, 2.5, "12", 20100307, "4", kit::Point{1, 2}},
               {kit::kNull, kit::kNull, "a", kit::kNull, kit::kNull, kit::Point{1, 2}},
               {-7, 0.25, "", 19991231, "", kit::Point{3, 4}}},
      .block_size = 3};
  const auto engine =
      CreateTableFactory()->OpenTable(kit::WriteTable(folder_ / "plain.jvx", roads));
  const auto level = CreateNetLevelCommonDatabase({0, u"net", engine, engine->CreateBlockSet(1)},
                                                  *tables_, chain_, factory_);
  // Adds each column twice: alone under an even number, then with " + 0" under the odd number
  // after it. NAME, the third column, becomes fields 4 and 5.
  for (const char16_t* formula :
       {u"net.COUNT", u"net.MILES", u"net.NAME", u"net.OPENED", u"net.CODE", u"net.SHAPE"}) {
    ASSERT_TRUE(level->AddField(formula, FormulaMode::kFloat, formula));
    ASSERT_TRUE(level->AddField(formula + std::u16string(u" + 0"), FormulaMode::kBoolean,
                                formula + std::u16string(u" + 0")));
  }
  // Puts the type's number before the text, since an integer 3 and a float 3 would both show as
  // "3". A missing value stays distinct from a null.
  const auto describe = [](const CRDataType* value) {
    return value ? std::to_string(static_cast<int>(value->GetType())) + ":" + ShowValue(value)
                 : "none";
  };
  // The first request lists the plain fields and then the formulas; the others put fields at
  // places that differ from their numbers or ask for one alone.
  for (const Fields& request :
       {Fields{0, 2, 4, 6, 8, 10, 1, 3, 5, 7, 9, 11}, Fields{4, 0, 5, 2}, Fields{6}, Fields{8}}) {
    const auto block = level->GetBlock(0, request);
    for (uint32_t record = 0; record < block->GetRecordCount(); ++record) {
      const auto counted = block->GetRecord(record);
      IM::CSTRecordI& borrowed = *block->BorrowRecord(record);
      for (uint32_t index = 0; index < request.size(); ++index) {
        SCOPED_TRACE(testing::Message() << "record " << record << ", field " << request[index]);
        EXPECT_EQ(describe(borrowed.BorrowValue(index)), describe(counted->GetValue(index).get()));
      }
    }
  }
  // The nulls of COUNT and MILES show as 0, and so do the texts "a" and "" of NAME, while "12"
  // reads as 12. The date, the text of unknown code page and the shape have no value at all.
  EXPECT_THAT(
      ShowRecords(*level, {0, 2, 4, 6, 8, 10}),
      ElementsAre("3|2.5|12|none|none|none", "0|0|0|none|none|none", "-7|0.25|0|none|none|none"));
}

}  // namespace
}  // namespace jvx
