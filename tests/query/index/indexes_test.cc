/*
 * Checks indexes from two sides. The first half writes small tables with index files of two
 * formats into a temporary folder, opens them and compares the record numbers a query selects with
 * those expected; the second half builds single index blocks bit by bit, and description texts,
 * and checks what is read from them or which error is raised. Table queries pass through Ask and
 * RowsOf: with scanning refused they give the index's own candidates, which can be whole blocks,
 * and with scanning allowed the exact rows. Tests on the Indexes fixture share its folder, paths
 * and open table, so a test has to call Write or Open before it asks anything.
 */
#include "kit/index/indexes.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "base/error_matchers.h"
#include "base/text/conversion.h"
#include "kit/profile.h"
#include "kit/sample_tables.h"
#include "kit/temp_folder.h"
#include "platform/file_spy.h"
#include "query/index/format1/description.h"
#include "query/index/format2/descriptor.h"
#include "query/index/format2/index_block.h"
#include "query/index/stored_queries.h"
#include "query/table_factory.h"
#include "query/where/query_params.h"
#include "query/where/query_processor.h"
#include "storage/stream_of.h"
#include "values/holders.h"

namespace jvx {
namespace {

using enum kit::FieldType;
using kit::BitWriter;
using kit::Format;
using kit::IndexNumbers;
using kit::KeyWidth;
using testing::ElementsAre;
using testing::ElementsAreArray;
using testing::IsEmpty;
using Ids = std::vector<uint32_t>;

Counted<CSMLLDatabaseI> OpenTable(std::u16string_view path) {
  const auto database = CreateTableFactory()->OpenDatabase(path);
  database->SetOidFieldName(u"ObjectID");
  return database->OpenLLDatabase();
}

// The numbers of the selected records.
Ids RowsOf(CSMLLDatabaseI& table, CSMBlockIDBrowserI& browser) {
  const auto access = table.CreateDirectAccess();
  Ids rows;
  // The browser may have been used before, so it is rewound first.
  browser.Reset();
  while (const auto block = browser.Next()) {
    const uint32_t id = block->GetBlockID();
    // Positions within a block count from its first record, so the number of the record at
    // position 0 is the base to add. With blocks of two rows, block 1 starts at record 2 and its
    // position 1 is record 3.
    const uint32_t first = *access->IdToRecordNumber(*table.GetIdCracker()->Join({id, 0}));
    if (const auto positions = block->GetObjBrowser()) {
      positions->Reset();
      while (const auto position = positions->Next()) rows.push_back(first + *position);
    } else {
      // A block without an object browser is selected as a whole, so each of its records counts.
      for (uint32_t i = 0; i < *access->GetBlockRecordCount(id); ++i) rows.push_back(first + i);
    }
  }
  return rows;
}

// The query's result is a temporary that owns the browser. It lives until the full expression
// ends, which is long enough for RowsOf to walk the browser and return plain numbers.
Ids Ask(CSMLLDatabaseI& table, const std::string& condition, Scanning scanning) {
  return RowsOf(table, *table.GetQueryProcessor()->Query(FromUtf8(condition), scanning).browser);
}

TEST(SampleIndexes, AnswerEveryValue) {
  size_t tables = 0;
  for (const std::string& name : kit::SampleTableNames()) {
    if (!name.starts_with("f2_index_")) continue;
    ++tables;
    const kit::SeenTable expected = kit::ExpectedSampleTable(name);
    // Groups the rows by the constant a condition would name. The oids collected here are later
    // compared with record numbers, so the sample tables must number their rows so that both
    // agree.
    std::map<std::string, Ids> rows_by_constant;
    for (const kit::SeenRow& row : expected.rows) {
      const kit::SeenValue& value = row.values.at("KEY");
      if (const auto* number = std::get_if<double>(&value)) {
        // The cast to an integer makes the constant "7", where std::to_string of the double would
        // give "7.000000". A value that is neither number nor text gets no condition.
        rows_by_constant[std::to_string(static_cast<int64_t>(*number))].push_back(row.oid);
      } else if (const auto* text = std::get_if<std::string>(&value)) {
        rows_by_constant["'" + *text + "'"].push_back(row.oid);
      }
    }
    const auto table = OpenTable(kit::WindowsPath(kit::SampleTablePath(name)));
    const bool exact = table->GetIndexes()->GetIndex(0)->IsExact();
    for (const auto& [constant, rows] : rows_by_constant) {
      const std::string condition = "KEY = " + constant;
      SCOPED_TRACE(name + ": " + condition);
      const Ids candidates = Ask(*table, condition, Scanning::kRefused);
      // An index that returned the whole table would pass the inclusion check below, so it must
      // also have narrowed the selection.
      EXPECT_LT(candidates.size(), expected.rows.size());
      // An exact index must give just the rows. Another may add some but lose none;
      // std::ranges::includes needs both lists in ascending order.
      EXPECT_TRUE(exact ? candidates == rows : std::ranges::includes(candidates, rows));
      EXPECT_EQ(Ask(*table, condition, Scanning::kAllowed), rows);
    }
  }
  // Without this the test would pass with nothing checked if no sample name had the prefix.
  EXPECT_GT(tables, 0U);
}

class Indexes : public testing::Test {
 protected:
  // Three blocks of two rows.
  static kit::Table Streets(Format format) {
    // NAME is field 0 and N field 1; the object id follows as field 2, which is the number
    // FindIndexForField takes for it. The value 7 stands in blocks 0 and 2, so its key has a list
    // of more than one block.
    return {.format = format,
            .fields = {{"NAME", kText}, {"N", kInteger}},
            .rows = {{"Main St", 3},
                     {"Oak", 7},
                     {"Elm-North", 700},
                     {"Ash", 5000},
                     {"St. Paul", 7},
                     {"Oak", 8}},
            .block_size = 2};
  }
  void Write(const kit::Table& table, const std::vector<kit::Index>& indexes) {
    // The former table is released before its files are written over.
    table_.Reset();
    path_ = kit::WriteTable(folder_ / "t.jvx", table);
    // The paths come back in the order of the indexes given, so files_[0] belongs to the first
    // one.
    files_ = kit::WriteIndexes(folder_ / "t.jvx", table, indexes);
  }
  void Open(const kit::Table& table, const std::vector<kit::Index>& indexes) {
    Write(table, indexes);
    table_ = OpenTable(path_);
  }
  Ids Candidates(const std::string& condition) {
    return Ask(*table_, condition, Scanning::kRefused);
  }
  Ids Rows(const std::string& condition) { return Ask(*table_, condition, Scanning::kAllowed); }
  std::vector<std::string> IndexNames() {
    std::vector<std::string> names;
    const auto indexes = table_->GetIndexes();
    for (uint32_t i = 0; i < indexes->GetCount(); ++i) {
      // An index without a name shows as "-", which keeps its place in the list visible.
      names.push_back(ToUtf8(indexes->GetIndexName(i).value_or(u"-")));
    }
    return names;
  }

  kit::TempFolder folder_;
  std::u16string path_;
  std::vector<std::filesystem::path> files_;
  Counted<CSMLLDatabaseI> table_;
};

TEST_F(Indexes, Format2SelectsRecordsInEveryLayout) {
  using enum kit::ListMethod;
  const kit::IndexLayout kLayouts[] = {
      {.key_width = KeyWidth::k16, .numbers = IndexNumbers::kRaw, .keys_per_block = 100},
      {.key_width = KeyWidth::k32, .numbers = IndexNumbers::kRaw, .methods = {kNumLen}},
      {.numbers = IndexNumbers::kRaw, .region_per_key = true, .surplus_bytes = 3},
      {.key_width = KeyWidth::k32, .numbers = IndexNumbers::kNumLen32, .keys_per_block = 2},
      {.methods = {kRaw}, .keys_per_block = 65536},
      {.region_per_key = true, .methods = {kNumLen, kRunBitmap, kRaw}}};
  for (const kit::IndexLayout& layout : kLayouts) {
    // The trace is the layout's position in the array. This works only because the loop variable
    // is a reference to the element and not a copy.
    SCOPED_TRACE(&layout - kLayouts);
    Open(Streets(Format::k2), {{.field = "N", .format2 = {.layout = layout}}});
    EXPECT_TRUE(table_->GetQueryProcessor()->Query(u"N = 7", Scanning::kRefused).exact);
    EXPECT_THAT(Candidates("N = 7"), ElementsAre(1, 4));
    // The constants are out of order, 3 comes twice, and 9 and 2000 are not in the table. The rows
    // still come in ascending order and once each: 3 is row 0, 5000 row 3 and 8 row 5.
    EXPECT_THAT(Candidates("N IN (5000, 9, 3, 2000, 8, 3)"), ElementsAre(0, 3, 5));
    EXPECT_THAT(Candidates("N = 2000"), IsEmpty());
    EXPECT_THAT(Rows("N > 8"), ElementsAre(2, 3));
  }
}

// Where the next block of the directory starts only tells how far a block may reach, and may lie.
TEST_F(Indexes, Format2ReadsABlockWhereverTheNextIsSaidToStart) {
  // Each move changes only at[1], the start of the block after the first. Taken as a length, its
  // distance from at[0] would be -4, 0 or 1 bytes, or reach beyond the file. The last move also
  // reads at[2], so the directory needs three entries.
  const std::pair<const char*, std::function<void(kit::Numbers&)>> kMoves[] = {
      {"before", [](kit::Numbers& at) { at[1] = at[0] - 4; }},
      {"at its start", [](kit::Numbers& at) { at[1] = at[0]; }},
      {"inside it", [](kit::Numbers& at) { at[1] = at[0] + 1; }},
      {"past the end of the file", [](kit::Numbers& at) { at[1] = at[2] + 100000; }}};
  for (const auto& [where, move] : kMoves) {
    SCOPED_TRACE(where);
    Open(Streets(Format::k2), {{.field = "N", .format2 = {.layout = {.move_blocks = move}}}});
    EXPECT_THAT(Candidates("N = 7"), ElementsAre(1, 4));
  }
}

TEST_F(Indexes, BlockListsSelectWholeBlocks) {
  for (const Format format : {Format::k1, Format::k2}) {
    Open(Streets(format), {{.field = "N", .format2 = {.layout = {.record_ids = false}}}});
    EXPECT_FALSE(table_->GetQueryProcessor()->Query(u"N = 7", Scanning::kRefused).exact);
    // The rows with 7 are 1 and 4. The index knows only their blocks 0 and 2, so rows 0 and 5 come
    // along and the answer is not exact.
    EXPECT_THAT(Candidates("N = 7"), ElementsAre(0, 1, 4, 5));
    EXPECT_THAT(Candidates("N = 9"), IsEmpty());

    // 2000 has no index block and 9 no entry.
    const auto index = table_->GetIndexes()->FindIndexForField(1).value().index;
    CIndObjIDBrowserImpl keys;
    for (const uint64_t key : {8, 9, 2000, 5000}) keys.AddKey(key);
    // Key 8 leads to block 2 and 5000 to block 1, while 9 and 2000 add nothing. The blocks come in
    // the order of the table, not of the keys.
    EXPECT_THAT(RowsOf(*table_, *index->FindAny(keys)), ElementsAre(2, 3, 4, 5));
    // Key 7 alone would select blocks 0 and 2. Limited to what key 8 selects, only block 2 with
    // rows 4 and 5 is left.
    EXPECT_THAT(RowsOf(*table_, *index->FindWithin(7, index->Find(8))), ElementsAre(4, 5));
    EXPECT_FALSE(index->Find(9));
  }
}

TEST_F(Indexes, AKeyTooWideForTheFileIsLeftToTheScan) {
  for (const Format format : {Format::k1, Format::k2}) {
    kit::Table table = Streets(format);
    table.rows[3][1] = -7;
    // Writes the key of -7 as its low 32 bits, 4294967289, which is not the key a query for -7
    // looks up. The row must then come from the scan and not be missed.
    const auto in_32_bits = [](const kit::Value& value) {
      return static_cast<uint32_t>(*value.As<int64_t>());
    };
    Open(table,
         {{.field = "N", .format2 = {.layout = {.key_width = KeyWidth::k32}}, .key = in_32_bits}});
    EXPECT_THAT(Rows("N = -7"), ElementsAre(3));
    if (format == Format::k1) continue;
    // With the default key width the file can hold the key of -7, so the index alone finds the
    // row.
    Open(table, {{"N"}});
    EXPECT_THAT(Candidates("N = -7"), ElementsAre(3));
  }
}

TEST_F(Indexes, SeparatedWordsHaveAKeyEach) {
  Open(Streets(Format::k1), {{.field = "NAME", .format1 = {.separated = true}}});
  // "Elm-North" is split at the hyphen, so its second word finds it. Row 3 comes along because the
  // index selects whole blocks.
  EXPECT_THAT(Candidates("NAME = 'North'"), ElementsAre(2, 3));
  // The constant has two keys and a block with either is a candidate: "Main" is in block 0, "St"
  // in blocks 0 and 2. Only the check of the rows themselves reduces this to row 0.
  EXPECT_THAT(Candidates("NAME = 'Main St'"), ElementsAre(0, 1, 4, 5));
  EXPECT_THAT(Rows("NAME = 'Main St'"), ElementsAre(0));

  const auto calculator = table_->GetIndexes()->GetFieldKeyCalc(1);
  // A value of separators alone has no word and so no key, and a number is no text. A word of 300
  // letters still gets a key.
  EXPECT_FALSE(calculator->CalcKeysForValue(CStringTypeImpl(u" -.,")));
  EXPECT_FALSE(calculator->CalcKeysForValue(CINT32TypeImpl(5)));
  EXPECT_TRUE(calculator->CalcKeysForValue(CStringTypeImpl(std::u16string(300, u'a'))));
}

TEST_F(Indexes, Format1KeepsTheNumbersOfIndexesThatDoNotOpen) {
  Open(Streets(Format::k1), {{.field = "NAME", .format1 = {.encoder_code = 3}, .queries = {"CITY"}},
                             {.field = "N", .queries = {"ZIP"}, .missing = true},
                             {.field = "N", .queries = {"AREA"}}});
  const auto indexes = table_->GetIndexes();
  // Index 0 is the one on the object id, 1 to 3 are the field indexes and 4 to 6 the named ones.
  // An index that does not open keeps its number, so those after it do not move up.
  EXPECT_THAT(IndexNames(), ElementsAre("-", "-", "-", "-", "CITY", "ZIP", "AREA"));
  EXPECT_EQ(indexes->FindIndexForField(2).value().index, indexes->GetIndex(0));
  EXPECT_EQ(indexes->GetKeyCalc(0)->GetKeyFormula(), u"$OID");
  EXPECT_FALSE(indexes->GetKeyCalc(1));
  // The unknown encoder costs index 1 only its key calculator. The index itself opens, but no
  // field lookup may offer it.
  EXPECT_TRUE(indexes->GetIndex(1));
  EXPECT_FALSE(indexes->FindIndexForField(0));  // its encoder is unknown
  EXPECT_FALSE(indexes->GetFieldKeyCalc(4));
  EXPECT_FALSE(indexes->GetIndex(5));
  EXPECT_FALSE(indexes->GetIndex(7));

  const auto queries = table_->GetStoredQueries();
  EXPECT_EQ(queries->GetCount(), 1U);
  EXPECT_EQ(queries->GetIndex(u"CITY"), indexes->GetIndex(4));
  EXPECT_FALSE(queries->GetKeyCalc(u"CITY"));
}

TEST_F(Indexes, Format2LeavesOutIndexesThatDoNotOpen) {
  constexpr kit::Guid kOther = {77};
  Open(Streets(Format::k2), {{.field = "NAME", .format2 = {.table_id = kit::kNoGuid}},
                             {.field = "N", .queries = {"N = $A"}, .missing = true},
                             {.field = "N", .format2 = {.table_id = kOther}},
                             {.field = "N", .format2 = {.table_version = kOther}},
                             {.field = "N", .queries = {"N = $Input"}},
                             {.field = "N"}});
  const auto indexes = table_->GetIndexes();
  // An index without a table id is accepted, one with the id or version of another table is not.
  // The suffix is the position in the list written here, but GetIndex counts only the indexes that
  // opened: N_4 is index 1. The object id index comes last here, where format 1 has it first.
  EXPECT_THAT(IndexNames(), ElementsAre("NAME_0", "N_4", "N_5", "-"));
  EXPECT_EQ(indexes->FindIndexForField(1).value().index, indexes->GetIndex(1));
  EXPECT_EQ(indexes->FindIndexForField(2).value().index, indexes->GetIndex(3));
  EXPECT_FALSE(indexes->GetIndex(4));
  // The query of the missing file is left out together with its index.
  EXPECT_EQ(table_->GetStoredQueries()->GetCount(), 1U);
  EXPECT_EQ(table_->GetStoredQueries()->GetIndex(u"N = $Input"), indexes->GetIndex(1));
}

TEST_F(Indexes, Format2PathsLieBelowTheDescriptorUnlessTheyHaveADrive) {
  Write(Streets(Format::k2), {{.field = "N", .name = "a"}});
  // The second path opens although its case differs from the file's, and a leading slash still
  // counts from the descriptor's folder. The fifth is absolute but has no drive, so it is looked
  // for below that folder and drops out, as does the overlong one; four names remain besides "-".
  const kit::IndexDescriptor descriptor = {
      .paths = {"t.idx/a.ind", ".\\T.IDX\\A.ind", "/t.idx/a.ind",
                ToUtf8(kit::WindowsPath(files_[0])), files_[0].string(), std::string(400, 'x')}};
  folder_.Write("t.idi", descriptor.Xml());
  // The descriptor has to be replaced between Write and the opening, which is why Open is not
  // used.
  table_ = OpenTable(path_);
  EXPECT_THAT(IndexNames(), ElementsAre("a", "A", "a", "a", "-"));
}

TEST_F(Indexes, AFaultyDescriptionCostsFormat1AllItsIndexes) {
  Write(Streets(Format::k2), {{"N"}});
  folder_.Write("t.idi", "<JVXINDEXDESCRIPTORFILE");
  table_ = OpenTable(path_);
  EXPECT_THAT(IndexNames(), ElementsAre("-"));

  Write(Streets(Format::k1), {{"N"}});
  // The entry has a path but no encoder. In format 1 that leaves the table with no index
  // collection at all, not even one for the object id, whereas format 2 kept that one.
  folder_.Write("t.idi", kit::Profile({{"Index", {"Field1Path=FLDG:/SMDG:a"}}}));
  EXPECT_FALSE(OpenTable(path_)->GetIndexes());
}

TEST_F(Indexes, AStoredQueryTakesItsKeysFromAFormula) {
  const kit::KeyEncoder encoder = {.function = kit::KeyFunction::kFormula,
                                   .formula = "Combine(\"$A\", \"$B\")"};
  const auto keys = [](const kit::Row& row) {
    return std::vector<uint64_t>{static_cast<uint64_t>(*row[1].As<int64_t>())};
  };
  Open(Streets(Format::k2),
       {{.format2 = {.encoder = encoder}, .row_keys = keys, .queries = {"N = $A or N = $B"}}});
  const auto indexes = table_->GetIndexes();
  // The index is made for a formula, so it is tied to no field and no field lookup finds it.
  EXPECT_FALSE(indexes->GetFieldKeyCalc(0));
  EXPECT_FALSE(indexes->FindIndexForField(0));
  EXPECT_EQ(indexes->GetKeyCalc(0)->GetInputName(1), u"$B");
  EXPECT_FALSE(indexes->GetIndex(0)->GetClauseIndex()->FindByClause(ClauseKind::kGreater, {}));

  CSMQueryParamsImpl params;
  params.SetValue(u"$A", MakeCounted<CINT32TypeImpl>(700));
  // The formula needs both inputs, so with $B unset there are no keys.
  EXPECT_FALSE(indexes->GetKeyCalc(0)->CalcKeys(params));
  params.SetValue(u"$B", MakeCounted<CINT32TypeImpl>(7));
  const auto answer = table_->GetQueryProcessor()->QueryStored(0, Scanning::kRefused, params);
  // 700 is in row 2 and 7 in rows 1 and 4; the formula yields a key for either input and the
  // answer joins their rows.
  EXPECT_THAT(RowsOf(*table_, *answer.value().browser), ElementsAre(1, 2, 4));
}

TEST_F(Indexes, AnIndexKeepsItsTableOpenAndNoLonger) {
  for (const Format format : {Format::k1, Format::k2}) {
    const size_t live_objects = LiveEngineObjects();
    Open(Streets(format), {{.field = "N", .queries = {"N"}}});
    auto index = table_->GetIndexes()->FindIndexForField(1).value().index;
    // The order of the releases is what is tested: first the table goes while the index lives,
    // then the index while its browser is still to be read.
    table_.Reset();
    auto browser = index->Find(700);
    index.Reset();
    browser->Reset();
    EXPECT_EQ(browser->Next()->GetBlockID(), 1U);
    browser.Reset();
    // A count above the first one would mean that table, index and browser keep each other alive.
    EXPECT_EQ(LiveEngineObjects(), live_objects);
  }
}

// Damage can change what an index says, but a cut one must never give a wrong answer.
TEST_F(Indexes, SurviveDamage) {
  using kit::IndexKind;
  const std::pair<Format, kit::Index> kCases[] = {
      {Format::k1, {"N"}},
      {Format::k1, {.field = "N", .format1 = {.layout = {.kind = IndexKind::kAggregate}}}},
      {Format::k1, {.field = "N", .format1 = {.layout = {.kind = IndexKind::kBitmap}}}},
      {Format::k2, {"N"}},
      {Format::k2,
       {.field = "N",
        .format2 = {
            .layout = {.region_per_key = true, .methods = {kit::ListMethod::kRunBitmap}}}}}};
  // The fixed seed gives the same damage in each run, so a failure can be repeated.
  std::mt19937 random(1);
  for (const auto& [format, index] : kCases) {
    Write(Streets(format), {index});
    const std::string bytes = kit::ReadFile(files_[0]);
    const auto rows_with = [&](const std::string& file) {
      kit::WriteFile(files_[0], file);
      // Opens the table anew each time, so that the file just written is the one read.
      return Ask(*OpenTable(path_), "N = 7 or N = 5000", Scanning::kAllowed);
    };
    // Starts with an empty file and stops short of the full one. Scanning is allowed, so when the
    // cut index cannot answer, the rows must still be found.
    for (size_t size = 0; size < bytes.size(); size += 4) {
      EXPECT_THAT(rows_with(bytes.substr(0, size)), ElementsAre(1, 3, 4)) << size;
    }
    for (int round = 0; round < 100; ++round) {
      std::string damaged = bytes;
      damaged[random() % damaged.size()] = static_cast<char>(random());
      EXPECT_NO_THROW(rows_with(damaged));
    }
  }
}

// A format-2 block with raw 16-bit keys, whose one region names its method.
struct RawBlock {
  // Find leaves room for ten 16-bit keys between bytes 20 and 40 and for five counts between 40
  // and 60. Larger blocks have to be laid out by hand.
  Ids keys = {5};
  Ids counts = {1};
  BitWriter region = BitWriter().Varint(7, 4).U32(9);
  uint32_t flags = 0x400;
  uint32_t missing_keys = 0;  // claimed beyond those stored, so that the keys run past the file

  Ids Find(uint64_t key) const {
    BitWriter out;
    // The head is the number of keys and the byte where the tag table starts. At one and two bytes
    // they end at byte 3, so the table follows directly: three pairs of a tag and an offset, for
    // the keys at 20, the counts at 40 and the region at 60.
    out.Varint(7, keys.size() + missing_keys).Varint(15, 3).Varint(7, 3);
    out.Varint(7, 71).Varint(15, 20).Varint(7, 72).Varint(15, 40).Varint(7, 70).Varint(15, 60);
    out.Align(20);
    for (const uint32_t number : keys) out.Bits(number, 16);
    out.Align(40);
    for (const uint32_t count : counts) out.U32(count);
    out.Align(60);
    StreamOf stream(out.Append(region));
    const CSMLLIndexBlockImpl2 block(0, stream, IndexFlags(flags), /*id_bound=*/100);
    // The two calls must refer to the same stored ids for their iterators to form a range. The ids
    // are copied out before the block and its stream go.
    return {block.FindKey(key).begin(), block.FindKey(key).end()};
  }
};

TEST(IndexBlock, EveryListOfARunBitmapStartsAtItsBase) {
  const RawBlock block = {
      {5, 6, 8}, {3, 1, 2}, BitWriter().Varint(7, 2).Varint(7, 10).Bits(0b101, 3).Bits(0b100, 3)};
  // The base 10 is the first id of each list, and bit i of the bitmap, lowest first, stands for 11
  // + i. A list of n ids reads up to its bit n - 1 that is set: 0b101 gives 11 and 13, the list of
  // one id takes no bits, and 0b100 gives 13.
  EXPECT_THAT(block.Find(5), ElementsAre(10, 11, 13));
  EXPECT_THAT(block.Find(6), ElementsAre(10));
  EXPECT_THAT(block.Find(8), ElementsAre(10, 13));
  EXPECT_THAT(block.Find(7), IsEmpty());
}

TEST(IndexBlock, MayBeEmptyOrRepeatAnId) {
  EXPECT_THAT((RawBlock{{}, {}, {}}.Find(5)), IsEmpty());
  EXPECT_THAT((RawBlock{{5}, {2}, BitWriter().Varint(7, 4).U32(9).U32(9)}.Find(5)), ElementsAre(9));
}

// A list of 300 ids is decoded in more than one run; ids 255 and 256 lie in different ones.
TEST(IndexBlock, ChecksAListAcrossTheRunsItIsReadIn) {
  const auto list = [](uint32_t id_at_256) {
    BitWriter region = BitWriter().Varint(7, 4);
    // Each id stands three times in a row, so 300 entries hold the ids 0 to 99. Entries 255 and
    // 256 are both 85.
    for (uint32_t i = 0; i < 300; ++i) region.U32(i == 256 ? id_at_256 : i / 3);
    return RawBlock{.counts = {300}, .region = region};
  };
  Ids each(100);
  std::iota(each.begin(), each.end(), 0);
  EXPECT_THAT(list(256 / 3).Find(5), ElementsAreArray(each));
  // Entry 256 is now 84 after 85. The fall lies between two runs, so it is noticed only if the
  // last id of one run is kept for the next.
  EXPECT_THAT([&] { list(256 / 3 - 1).Find(5); }, FailsWith(ErrorCode::kArchive));

  // Where a list ends with a run, the next starts afresh in the next one.
  BitWriter two = BitWriter().Varint(7, 4);
  for (uint32_t i = 0; i < 256; ++i) two.U32(i * 99 / 255);
  const RawBlock block = {.keys = {5, 6}, .counts = {256, 2}, .region = two.U32(3).U32(4)};
  EXPECT_EQ(block.Find(5).back(), 99U);
  // The first list ends with 99 exactly at entry 255. The 3 that follows opens another list and
  // must not be taken for a fall.
  EXPECT_THAT(block.Find(6), ElementsAre(3, 4));
}

TEST(IndexBlock, ReadsTheSectionsBeforeItsTagTableWithIt) {
  // The stream's buffer of 32 bytes holds the block's head, but neither its sections nor the tag
  // table beyond them; the sections are read with the table, at once.
  BitWriter out;
  // Three keys, and a tag table at byte 400, behind all the sections it points to.
  out.Varint(7, 3).Varint(15, 400);
  out.Align(20);
  for (const uint32_t key : {5, 6, 8}) out.Bits(key, 16);
  out.Align(40);
  out.U32(1).U32(1).U32(2);
  out.Align(60);
  out.Varint(7, 4).U32(10).U32(11).U32(12).U32(13);
  out.Align(400);
  out.Varint(7, 3).Varint(7, 71).Varint(15, 20).Varint(7, 72).Varint(15, 40).Varint(7, 70).Varint(
      15, 60);
  StreamOf stream(out);
  {
    const FileSpy reads(FileOperation::kRead);
    const CSMLLIndexBlockImpl2 block(0, stream, IndexFlags(0x400), /*id_bound=*/100);
    EXPECT_EQ(reads.count(), 2);
    EXPECT_THAT(block.FindKey(6), ElementsAre(11));
    EXPECT_THAT(block.FindKey(8), ElementsAre(12, 13));
  }
  // Where the block is known to end, one read takes it whole; where it reaches further than it
  // was said to, the rest is read as it is needed; where it may reach further than a lent buffer
  // holds, it is read as one whose end is not known.
  const uint32_t size = out.Align();
  const auto most = static_cast<uint32_t>(LentReadBuffer::kDefaultBytes);
  for (const auto& [bytes, read_count] : {std::pair{size, 1}, {size / 2, 2}, {8, 2}, {most, 2}}) {
    // Moves the stream behind the block, so that its buffer does not still hold the head from the
    // round before.
    stream.SeekByte(size);
    const FileSpy reads(FileOperation::kRead);
    const CSMLLIndexBlockImpl2 block(0, stream, {0, bytes}, IndexFlags(0x400), /*id_bound=*/100);
    EXPECT_EQ(reads.count(), read_count) << bytes;
    EXPECT_THAT(block.FindKey(5), ElementsAre(10)) << bytes;
    EXPECT_THAT(block.FindKey(8), ElementsAre(12, 13)) << bytes;
  }
  // A block that the stream's buffer holds costs no read.
  StreamOf held(out.bytes(), CCompFileStream::kDefaultBufferWords);
  held.SeekByte(0);
  // Fills the buffer before the spy starts to count.
  held.bits().Read(8);
  const FileSpy reads(FileOperation::kRead);
  const CSMLLIndexBlockImpl2 block(0, held, {0, size}, IndexFlags(0x400), /*id_bound=*/100);
  EXPECT_EQ(reads.count(), 0);
  EXPECT_THAT(block.FindKey(8), ElementsAre(12, 13));
}

// A block that reaches far past where it was said to end, its tag table beyond what one read takes,
// costs no more reads than one whose end is not known.
TEST(IndexBlock, ReadsABlockLongerThanItsExtentAsOneOfUnknownLength) {
  BitWriter out;
  // 70000 does not fit in 15 bits, so the number takes more than the two bytes it has in the other
  // blocks. The padding to byte 20 leaves room for that.
  out.Varint(7, 1).Varint(15, 70000);
  out.Align(20);
  out.Bits(5, 16);
  out.Align(40);
  out.U32(300);
  out.Align(60);
  out.Varint(7, 4);
  for (uint32_t id = 0; id < 300; ++id) out.U32(id);
  out.Align(70000);
  out.Varint(7, 3).Varint(7, 71).Varint(15, 20).Varint(7, 72).Varint(15, 40).Varint(7, 70).Varint(
      15, 60);
  StreamOf stream(out.bytes(), CCompFileStream::kDefaultBufferWords);
  // Both ways of opening start with the stream at the tag table, so their counts can be compared.
  const auto reads_of = [&](auto make_block) {
    stream.SeekByte(70000);
    const FileSpy reads(FileOperation::kRead);
    const CSMLLIndexBlockImpl2 block = make_block();
    EXPECT_EQ(block.FindKey(5).size(), 300U);
    return reads.count();
  };
  const int unknown = reads_of([&] {
    // Without an extent the block is read from where the stream stands. The other form takes its
    // start from the extent {0, 8}.
    stream.SeekByte(0);
    return CSMLLIndexBlockImpl2(0, stream, IndexFlags(0x400), /*id_bound=*/300);
  });
  EXPECT_EQ(reads_of([&] {
              return CSMLLIndexBlockImpl2(0, stream, {0, 8}, IndexFlags(0x400), /*id_bound=*/300);
            }),
            unknown);
}

TEST(IndexBlock, ReportsDamage) {
  // Each case changes only a few members of a block that is otherwise readable. Keys must rise
  // strictly, counts must not be zero, and ids must not fall and must stay below the bound of 100.
  // UINT32_MAX and 2 add up to 1 in 32 bits, which would match the single id stored, so the
  // overflow itself has to be noticed.
  const std::pair<RawBlock, ErrorCode> kCases[] = {
      {{.region = BitWriter().Varint(7, 3).U32(9)}, ErrorCode::kNotSupported},
      {{.flags = 0x40C}, ErrorCode::kNotSupported},
      {{.flags = 0x600}, ErrorCode::kNotSupported},
      {{.keys = {}, .counts = {}, .flags = 0x600}, ErrorCode::kNotSupported},
      // The keys and counts are read before the list addresses are looked for.
      {{.keys = {5, 5}, .counts = {1, 1}, .flags = 0x600}, ErrorCode::kArchive},
      {{.counts = {0}, .flags = 0x600}, ErrorCode::kArchive},
      {{.keys = {5, 5}, .counts = {1, 1}}, ErrorCode::kArchive},
      // The key out of order fails before the file ends.
      {{.keys = {5, 3}, .counts = {1, 1}, .missing_keys = 100}, ErrorCode::kArchive},
      {{.counts = {0}}, ErrorCode::kArchive},
      {{.keys = {5, 6}, .counts = {UINT32_MAX, 2}}, ErrorCode::kArchive},
      {{.region = BitWriter().Varint(7, 4).U32(100)}, ErrorCode::kArchive},
      {{.counts = {2}, .region = BitWriter().Varint(7, 4).U32(9).U32(8)}, ErrorCode::kArchive}};
  for (const auto& damage : kCases) {
    EXPECT_THAT([&] { damage.first.Find(5); }, FailsWith(damage.second)) << &damage - kCases;
  }
}

IndexDescriptions Describe(const std::vector<std::string>& lines) {
  const kit::TempFolder folder;
  // The file is read in full before the folder goes out of scope.
  return ReadIndexDescriptions(folder.Write("t.idi", kit::Profile({{"Index", lines}})));
}

TEST(IndexDescriptions, ListFieldIndexesAndNamedOnes) {
  std::vector<std::string> lines = {
      "field3path=a", "Field3Encoder=20", "Field3Separated=1", "Field3Size=9",
      "stray",        "Field12Encoder=0", "Field12Path=b"};
  for (int i = 0; i < 200; ++i) lines.push_back("CITY" + std::to_string(i) + " = c");
  const IndexDescriptions found = Describe(lines);
  // Entries are matched by field number and without regard to case, in whatever order path and
  // encoder come. The unused size and the line without "=" are passed over.
  EXPECT_THAT(found.field_indexes, ElementsAre(testing::FieldsAre(u"a", 20, 3, true),
                                               testing::FieldsAre(u"b", 0, 12, false)));
  ASSERT_EQ(found.named_indexes.size(), 200U);
  EXPECT_THAT(found.named_indexes.back(), testing::FieldsAre(u"CITY199", u"c"));
}

TEST(IndexDescriptions, RefuseAnIncompleteIndex) {
  // A path needs an encoder under the same number text, so "03" does not pair with "3". A number
  // of 21 digits is more than 64 bits can hold, and a name must not contain a blank.
  const std::vector<std::string> kCases[] = {{"Field3Path=a"},
                                             {"Field3Path=a", "Field3Encoder=12321"},
                                             {"Field03Path=a", "Field3Encoder=0"},
                                             {"Field" + std::string(21, '1') + "=a"},
                                             {"CITY=ABCBA"},
                                             {"TWO WORDS=a"}};
  for (const auto& lines : kCases) {
    EXPECT_THAT([&] { Describe(lines); }, FailsWith(ErrorCode::kNotSupported)) << lines.back();
  }
}

CIDIDesc LoadDescriptor(const std::string& body,
                        const std::string& root = "JVXINDEXDESCRIPTORFILE") {
  const kit::TempFolder folder;
  return CIDIDesc::Load(folder.Write("t.idi", "<" + root + ">" + body + "</" + root + ">"));
}

std::string QueryWithId(const std::string& id) {
  return "<QUERIES><QUERY><INDEX GUID='" + id + "'/><FORMULA VALUE='a'/></QUERY></QUERIES>";
}

TEST(IndexDescriptor, ReadsTheFirstGroupOfEachKind) {
  const std::string body =
      "<LOOKUPINDEXES><LOOKUPINDEX path='x/y'/><LOOKUPINDEX path='z' id='1'/></LOOKUPINDEXES>" +
      QueryWithId("{0123456789abcdef-0123456789ABCDEF}") +
      "<ATTRIBUTEINDEXES><!-- --><OTHER/><ATTRIBUTEINDEX path='./sub/name.ext'/></ATTRIBUTEINDEXES>"
      "<ATTRIBUTEINDEXES><ATTRIBUTEINDEX path='late'/></ATTRIBUTEINDEXES>";
  using testing::FieldsAre;
  // Braces and hyphens in the id are skipped wherever they stand; the 32 hex digits count, in
  // either case. The name comes from the file name without folder and extension, and slashes turn
  // into backslashes. The second group of attribute indexes is ignored.
  const CIDIDesc found = LoadDescriptor(body);
  EXPECT_THAT(found.attribute_indexes, ElementsAre(FieldsAre(u"name", u".\\sub\\name.ext")));
  EXPECT_THAT(found.stored_queries,
              ElementsAre(FieldsAre(u"a", MakeGuid("01234567-89AB-CDEF-0123-456789ABCDEF"))));
  EXPECT_THAT(found.lookup_indexes, ElementsAre(FieldsAre(u"x\\y", u""), FieldsAre(u"z", u"1")));
  // Another root element is not an error; it just yields no indexes.
  EXPECT_THAT(LoadDescriptor(body, "OTHER").attribute_indexes, IsEmpty());
}

TEST(IndexDescriptor, RefusesAnIncompleteEntry) {
  // An id needs exactly 32 hex digits, so 31 and 33 fail. The last case has 32 characters, but one
  // is a blank.
  const std::string kCases[] = {"<ATTRIBUTEINDEXES><ATTRIBUTEINDEX/></ATTRIBUTEINDEXES>",
                                "<LOOKUPINDEXES><LOOKUPINDEX id='1'/></LOOKUPINDEXES>",
                                "<QUERIES><QUERY><FORMULA VALUE='a'/></QUERY></QUERIES>",
                                QueryWithId(std::string(31, '1')),
                                QueryWithId(std::string(33, '1')),
                                QueryWithId("1 " + std::string(30, '1'))};
  for (const std::string& body : kCases) EXPECT_THROW(LoadDescriptor(body), CException) << body;
}

}  // namespace
}  // namespace jvx
