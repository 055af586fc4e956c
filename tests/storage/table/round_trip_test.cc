// Tables that the kit writes, read back through every coding of both formats.

#include <gmock/gmock.h>

#include <numeric>
#include <utility>

#include "base/error_matchers.h"
#include "kit/table/table.h"
#include "kit/temp_folder.h"
#include "storage/table/table_rows.h"
#include "values/geometry/shape.h"
#include "values/record.h"

namespace jvx {
namespace {

using enum kit::Codec;
using enum kit::FieldType;
using kit::Format;

class RoundTrip : public testing::TestWithParam<Format> {
 protected:
  bool IsFormat2() const { return GetParam() == Format::k2; }

  // Takes the table by value because it sets the format in it. Repeated calls in a test write to
  // the same path, and the tests let go of one table before they open the next.
  Counted<CSMLLDatabaseI> Open(kit::Table table) {
    table.format = GetParam();
    return OpenPlainTable(kit::WriteTable(folder_ / "table.jvx", table));
  }
  void ExpectRoundTrip(const kit::Table& table) { EXPECT_EQ(ReadRows(*Open(table)), table.rows); }

  kit::TempFolder folder_;
};

INSTANTIATE_TEST_SUITE_P(Formats, RoundTrip, testing::Values(Format::k1, Format::k2));

// Runs of equal values, nulls, and numbers of both signs.
kit::Value Integer(int i) { return i % 11 == 5 ? kit::Value() : i / 3 * 7919 % 1000 - 300; }

// Neighbours repeat (5 and 6 both give "Main Street"), one name is not plain ASCII and one is
// empty. Multiples of 7 add their number, so 28 gives " 28", a text that starts with a blank.
kit::Value Name(int i) {
  const char* const kNames[] = {"Main Street", "Main Street", "Rue de l'Église", "",
                                "Old Main Road"};
  return kNames[i % 5] + (i % 7 == 0 ? " " + std::to_string(i) : "");
}

// Gives one to three parts, each closed by repeating its first point, so the same shape serves as
// polygon and as polyline. Rings(1) has two parts, the first being (-1900, -1), (-1895, 0),
// (-1891, -4), (-1900, -1).
kit::Shape Rings(int i) {
  kit::Shape shape;
  for (int part = 0; part <= i % 3; ++part) {
    const int x = 100 * i - 2000;
    const int y = 37 * part - i * i;
    shape.parts.push_back({{x, y}, {x + 5, y + i}, {x + 9, y - 3}, {x, y}});
  }
  return shape;
}

// A field of every coding, in blocks of 25, 0, 1 and 34 records.
kit::Table EveryCoding(bool format2) {
  // The counts must add up to the number of rows: 25 + 0 + 1 + 34 = 60.
  kit::Table table = {.blocks = {25, 0, 1, 34}};
  table.rows.resize(60);
  // Appends one field and its value in each row. The index is taken before the push, and adding it
  // to the row number shifts the values, so a mix-up of two fields made by the same function shows
  // as a difference.
  const auto add = [&](kit::FieldType type, kit::Codec codec, auto make) {
    const int field = static_cast<int>(table.fields.size());
    table.fields.push_back({"F" + std::to_string(field), type, {.codec = codec}});
    for (int i = 0; i < 60; ++i) table.rows[i].push_back(make(i + field));
  };

  for (const auto codec : {kNumLen, kNumLenRuns, kPair, kDefault}) add(kInteger, codec, Integer);
  for (const auto codec : {kStreetRange, kDefault, kDefault, kDefault}) {
    add(kInteger, codec, [](int i) { return 100 + 13 * i; });
  }
  // Quarters are exact in binary, so the values can be compared for equality after the round trip.
  add(kReal, kFloat, [](int i) { return i * 0.25 - 4; });
  add(kRealAsText, kSymbol, [](int i) { return i * 0.25 - 4; });
  add(kIntegerAsText, kWord, Integer);
  for (const auto codec : {kSymbol, kWord, kFrequentWord, kSymbolRuns, kWordRuns, kFrequentWordRuns,
                           kSeparatedSymbol}) {
    add(kText, codec, Name);
  }
  add(kPoint, kShape, [](int i) { return kit::Point{i * i, -i}; });
  for (const auto codec : {kShape, kSeparatedShape, kSeparatedShapeWithBoxes}) {
    add(kPolyline, codec, Rings);
    add(kPolygon, codec, Rings);
  }
  if (format2) {
    for (const auto codec : {kNumLen, kNumLenRuns}) {
      // Most of these exceed 32 bits: row 0 of the first such field, number 25, holds (12 - 20) *
      // 1000000007 = -8000000056. Halving i makes pairs of equal values for the run coding.
      add(kInteger64, codec, [](int i) { return (i / 2 - 20) * int64_t{1'000'000'007}; });
    }
    // Days stop at 28, so the date exists in whichever month it falls.
    add(kDate, kNumLen, [](int i) { return kit::Date{1950 + i, 1 + i % 12, 1 + i % 28}; });
  } else {
    add(kInteger, kNum2Stream, Integer);
  }
  return table;
}

TEST_P(RoundTrip, ThroughEveryCoding) { ExpectRoundTrip(EveryCoding(IsFormat2())); }

// A block decodes a group only as far as the first record asked for, and goes on from there, or
// starts again where another block has used the group's decoder since.
TEST_P(RoundTrip, ThroughEveryCodingInAnyOrder) {
  const kit::Table table = EveryCoding(IsFormat2());
  const auto database = Open(table);
  std::vector<uint32_t> fields(database->GetFieldCount());
  std::iota(fields.begin(), fields.end(), 0);
  const auto blocks = database->CreateBlockSet(4);
  // The table row at which each block starts, from the block sizes 25, 0, 1 and 34. Record 9 of
  // block 3 is therefore row 26 + 9 = 35.
  const uint32_t first_rows[] = {0, 25, 25, 26};
  const auto records = [&](uint32_t block) {
    return blocks->GetBlock(block)->OpenRecordSet(fields);
  };
  const auto row = [&](uint32_t block, uint32_t position) {
    const auto record = records(block)->GetRecord(position);
    kit::Row values;
    for (const uint32_t field : fields) values.push_back(ToKitValue(*record->GetValue(field)));
    return values;
  };

  // Held across all that follows, and read again at the end.
  const auto held = records(0)->GetRecord(10);
  std::vector<Counted<CRDataType>> held_values;
  for (const uint32_t field : fields) held_values.push_back(held->GetValue(field));

  // Block 3 goes on from record 9 to 10 with a read of block 2 in between, block 0 steps back from
  // 12 to 11 and from 24 to 3, and block 3 ends by going from its last record to its first. Block
  // 1 is left out because it has no records.
  const std::pair<uint32_t, uint32_t> reads[] = {{0, 12}, {3, 9}, {2, 0},  {3, 10}, {0, 11},
                                                 {0, 24}, {0, 3}, {3, 33}, {3, 0}};
  for (const auto& [block, position] : reads) {
    EXPECT_EQ(row(block, position), table.rows[first_rows[block] + position])
        << "block " << block << ", record " << position;
  }
  // The reads above decoded other records of the same fields, and the values taken from row 10
  // must not have changed with them.
  for (size_t i = 0; i < fields.size(); ++i) {
    EXPECT_EQ(ToKitValue(*held_values[i]), table.rows[10][i]) << "field " << i;
  }
}

TEST_P(RoundTrip, RefusesAnUnknownCodingOnlyWhenItsFieldIsRead) {
  const auto table =
      Open({.fields = {{"GOOD"},
                       {"BAD", kInteger, {.declared_kind = 14, .declared_rule = kit::kTableId}}},
            .rows = {{1, 2}}});
  // Opening the table and fetching the record must succeed with the bad field included. The error
  // comes with the value, again on the second attempt, and the good field can still be read
  // afterwards.
  const auto record = table->CreateBlockSet(1)->GetBlock(0)->OpenRecordSet({{0, 1}})->GetRecord(0);
  EXPECT_THAT([&] { record->GetValue(1); }, FailsWith(ErrorCode::kNotSupported));
  EXPECT_THAT([&] { record->BorrowValue(1); }, FailsWith(ErrorCode::kNotSupported));
  EXPECT_EQ(ToKitValue(*record->GetValue(0)), 1);
}

TEST_P(RoundTrip, RefusesAValueLongerThanItsRecord) {
  for (const auto codec : {kSymbol, kWord, kFrequentWordRuns, kSeparatedSymbol}) {
    // "abc" fills the declared length of 3 exactly and "abcdefgh" exceeds it. The table is opened
    // outside the expectation, so an error at that point would fail the test.
    const auto table = Open({.fields = {{"NAME", kText, {.codec = codec, .declared_length = 3}}},
                             .rows = {{"abc"}, {"abcdefgh"}}});
    EXPECT_THAT([&] { ReadRows(*table); }, FailsWith(ErrorCode::kArchive));
  }
}

TEST_P(RoundTrip, CutsAFieldByItsBytesAndNotByItsWidth) {
  // The declared width is 2, yet 70000 needs more than 16 bits; cut to two bytes it would come
  // back as 4464.
  ExpectRoundTrip(
      {.fields = {{"NARROW", kInteger, {}, 2}, {"A", kInteger, {.codec = kPair}}, {"B"}},
       .rows = {{70000, 1, 2}}});
  if (!IsFormat2()) return;
  // The width is 5, but the five letters take ten bytes in either encoding, so cutting at five
  // bytes would lose half the text.
  for (const auto code_page : {kit::CodePage::kUtf8, kit::CodePage::kUtf16Le}) {
    ExpectRoundTrip(
        {.fields = {{"NAME", kText, {}, 5}}, .rows = {{"Ääöüß"}}, .code_page = code_page});
  }
}

TEST_P(RoundTrip, GivesTheBytesOfAFieldUpToItsWidth) {
  const auto block = Open({.fields = {{"NAME", kText, {}, 4}, {"AT", kPoint}},
                           .rows = {{"ab", kit::Point{}}, {"abcdef", kit::Point{}}}})
                         ->CreateBlockSet(1)
                         ->GetBlock(0);
  const auto text = [&](uint32_t position) {
    const auto bytes = block->GetFieldData(position, 0).value();
    return std::string(bytes.begin(), bytes.end());
  };
  EXPECT_EQ(text(0), "ab");
  EXPECT_EQ(text(1), "abcd");
  // There is no third record, field 1 is a shape, and there is no third field; none of these has
  // bytes to give.
  EXPECT_FALSE(block->GetFieldData(2, 0) || block->GetFieldData(0, 1) || block->GetFieldData(0, 2));
}

TEST_P(RoundTrip, AnUntypedShapeFieldFailsInFormat1AndIsNullInFormat2) {
  // Format 2 gives one row with a single null. In format 1 the table still opens, and the error
  // comes when its block is fetched.
  const auto table = Open({.fields = {{.name = "AT", .type = kPoint, .shape = {.typed = false}}},
                           .rows = {{kit::Point{1, 2}}}});
  if (IsFormat2()) {
    EXPECT_EQ(ReadRows(*table), std::vector<kit::Row>(1, kit::Row(1)));
  } else {
    EXPECT_THAT([&] { table->CreateBlockSet(1)->GetBlock(0); },
                FailsWith(ErrorCode::kNotSupported));
  }
}

TEST_P(RoundTrip, AHeldShapeOutlivesEverythingElse) {
  for (const auto codec : {kShape, kSeparatedShape}) {
    const size_t live_objects = LiveEngineObjects();
    const kit::Shape line = kit::Line({{0, 0}, {5, -3}});
    // The table, block set, block and record are temporaries, so from here on the value alone has
    // to keep alive what it needs. Further down the shape outlives the value in the same way.
    auto value = Open({.fields = {{"SHAPE", kPolyline, {.codec = codec}}}, .rows = {{line}}})
                     ->CreateBlockSet(1)
                     ->GetBlock(0)
                     ->OpenRecordSet({{0}})
                     ->GetRecord(0)
                     ->GetValue(0);
    EXPECT_EQ(ToKitValue(*value), line);

    auto shape = value->As<CRShape32IType>().GetShape();
    value.Reset();
    // The upper bounds lie one past the largest coordinates: x runs from 0 to 5 and y from -3 to
    // 0, which gives 6 and 1. Format 2 with kShape gives an extent one unit larger still, 7 and 2.
    const int32_t slack = IsFormat2() && codec == kShape ? 1 : 0;
    EXPECT_EQ(shape->GetExtent(), (Extent32{0, -3, 6 + slack, 1 + slack}));
    shape.Reset();
    EXPECT_EQ(LiveEngineObjects(), live_objects);
  }
}

TEST_P(RoundTrip, ABorrowedShapeStaysWhenTheSameValueIsReleased) {
  const auto records = Open({.fields = {{"SHAPE", kPolygon}}, .rows = {{Rings(1)}}})
                           ->CreateBlockSet(1)
                           ->GetBlock(0)
                           ->OpenRecordSet({{0}});
  // The borrowed pointer owns nothing, so records has to stay alive while it is used. The next
  // line takes a counted reference to the same value and drops it at once, which must not destroy
  // the borrowed one.
  const CRDataType* borrowed = records->BorrowRecord(0).BorrowValue(0);
  records->GetRecord(0)->GetValue(0);
  EXPECT_EQ(ToKitValue(*borrowed), Rings(1));
}

}  // namespace
}  // namespace jvx
