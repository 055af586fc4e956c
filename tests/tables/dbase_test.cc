/*
 * Checks how a dBASE file is read through the common table interface. A test describes fields and
 * rows, has them encoded to bytes, sometimes alters those bytes, and opens the result from a
 * temporary folder. A damaged header or field descriptor is noticed on opening, while a damaged
 * record is noticed only when that record is read. Rows count from 0 and fall into blocks of 1000,
 * which a position {block, row} expresses.
 */
#include "kit/dbase.h"

#include <gmock/gmock.h>

#include "base/error_matchers.h"
#include "base/scoped_locale.h"
#include "kit/temp_folder.h"
#include "tables/dbase/table.h"
#include "tables/dbase/values.h"
#include "tables/table_contents.h"

namespace jvx {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;
using Fields = std::vector<uint32_t>;

class Dbase : public testing::Test {
 protected:
  // The counter gives each table a file of its own, so a second table in the same test does not
  // overwrite one that is still open.
  Counted<CxBaseCommonDatabase> Open(const std::string& bytes) {
    return MakeCounted<CxBaseCommonDatabase>(
        folder_.Write(std::to_string(++files_) + ".dbf", bytes));
  }
  Counted<CxBaseCommonDatabase> Open(const kit::DbfTable& table) { return Open(EncodeDbf(table)); }

  static kit::DbfTable Towns() {
    return {.fields = {{"NAME", 'C', 5}, {"PEOPLE", 'N', 4}},
            .rows = {{"Ash", "310"}, {"Elm", "42"}, {"Oak", "7"}}};
  }

  // N holds the row number.
  static kit::DbfTable Numbers(int count) {
    kit::DbfTable table = {.fields = {{"N", 'N', 5}}};
    for (int i = 0; i < count; ++i) table.rows.push_back({std::to_string(i)});
    return table;
  }

 private:
  kit::TempFolder folder_;
  int files_ = 0;
};

TEST_F(Dbase, ConvertsEachKindOfField) {
  // The thread's locale has a decimal comma, yet -1.256 must be read with its point, rounded to
  // two decimals and shown as -1.26.
  const ScopedThreadLocale decimal_comma("de", "DE");
  // A whole number of width 11 is held in 32 bits, so eleven nines stop at 2147483647, while width
  // 12 gets a wider type and keeps its twelve nines. Blanks and asterisks give null for numbers,
  // but blank text stays an empty string.
  const struct {
    kit::DbfField field;
    std::string stored;
    std::string value;
  } cases[] = {
      {{"F", 'C', 10}, "  Caf\xE9 \x80", "Café €"},
      {{"F", 'C', 10}, "", ""},
      {{"F", 'C', 10}, std::string("ab \0cd", 6), "ab"},
      {{"F", 'C', 255}, std::string(255, 'x'), std::string(255, 'x')},
      {{"F", 'M', 10}, "    000012", "000012"},
      {{"F", 'L', 1}, "T", "T"},
      {{"F", 'N', 5}, "-12x", "-12"},
      {{"F", 'N', 5}, "*****", "null"},
      {{"F", 'N', 5}, "", "null"},
      {{"F", 'N', 11}, "99999999999", "2147483647"},
      {{"F", 'N', 12}, "999999999999", "999999999999"},
      {{"F", 'F', 8, 2}, "-1.256", "-1.26"},
      {{"F", 'F', 12, 3}, "1.5e+02", "150"},
      {{"F", 'N', 8, 2}, "**", "null"},
      {{"F", 'D', 8}, "20090315", "2009-3-15"},
      {{"F", 'D', 8}, "19000229", "1900-2-29"},
      {{"F", 'D', 8}, "2009 3 5", "2009-3-5"},
      {{"F", 'D', 8}, "19", "null"},
      {{"F", 'D', 14}, "20090315080559", "2009-3-15 8:5:59"},
      {{"F", 'D', 14}, "", "null"},
  };
  for (const auto& [field, stored, value] : cases) {
    EXPECT_THAT(ShowRecords(*Open({{field}, {{stored}}}), {0}), ElementsAre(value)) << stored;
  }
}

TEST_F(Dbase, FailsOnlyTheRecordWhoseRequestedFieldDoesNotConvert) {
  const struct {
    kit::DbfField field;
    std::string stored;
  } cases[] = {
      {{"F", 'D', 8}, "20010229"},
      {{"F", 'D', 8}, "20011301"},
      {{"F", 'D', 8}, "20010100"},
      {{"F", 'D', 8}, "20010001"},
      {{"F", 'D', 8}, "2001011x"},
      {{"F", 'D', 8}, "-0010101"},
      {{"F", 'D', 8}, "2001"},
      {{"F", 'D', 14}, "20010101240000"},
      {{"F", 'D', 14}, "20010101000060"},
      {{"F", 'N', 30, 2}, std::string(25, '9')},
  };
  for (const auto& [field, stored] : cases) {
    SCOPED_TRACE(stored);
    const auto table = Open({{field, {"G"}}, {{stored, "a"}, {"", "b"}}});
    // F is requested here, so record 0 fails, yet record 1 of the same block still reads. Asking
    // for G alone does not convert F, and a query on F meets the bad value and fails as a whole.
    const auto block = table->GetBlock(0, Fields{1, 0});
    EXPECT_THAT([&] { block->GetRecord(0); }, FailsWith(ErrorCode::kUnspecified));
    EXPECT_EQ(ShowRecord(*block->GetRecord(1)), "b|null");
    EXPECT_THAT(ShowRecords(*table, {1}), ElementsAre("a", "b"));
    EXPECT_THAT([&] { table->Query(u"F is null"); }, FailsWith(ErrorCode::kCheckFailed));
  }
}

TEST(DbaseText, FillsHoldersThatNoFieldHas) {
  CFLOAT64TypeImpl real;
  EXPECT_TRUE(ConvertXBaseText(real, 8, 2, u"-1.25"));
  EXPECT_EQ(ShowValue(&real), "-1.25");
  EXPECT_FALSE(ConvertXBaseText(real, 4, 2, u"-1.25"));
  CUINT32TypeImpl number(5);
  EXPECT_TRUE(ConvertXBaseText(number, 3, 0, u"***"));
  EXPECT_TRUE(number.IsNull() && number.GetValue() == 0);
  CStShapeF64TImpl shape;
  EXPECT_FALSE(ConvertXBaseText(shape, 3, 0, u"1"));
}

TEST_F(Dbase, DescribesItsFields) {
  // The name is split into two literals because a hexadecimal escape takes as many digits as
  // follow, and the e would join \xDF.
  const auto table = Open({{{"Gr\xF6\xDF"
                             "e",
                             'N', 11},
                            {"B", 'N', 12},
                            {"C", 'N', 10, 2},
                            {"D", 'N', 3, 2}},
                           {{"", "", "", ""}}});
  const auto fixed_width = [&](uint32_t field) {
    return table->GetField(field)->GetFieldType()->As<CFixedPtField>().GetWidth();
  };
  EXPECT_EQ(table->GetField(0)->GetName(), u"Größe");
  EXPECT_EQ(table->GetField(0)->GetFieldType()->As<CINT32Field>().GetWidth(), 11u);
  EXPECT_EQ(fixed_width(1), 12u);
  // With 10 places and 2 decimals the width is 9, since the point is not a digit; 3 places with 2
  // decimals still report 3.
  EXPECT_EQ(fixed_width(2), 9u);
  EXPECT_EQ(fixed_width(3), 3u);
  EXPECT_EQ(table->GetField(3)->GetId(), 3u);
  EXPECT_FALSE(table->GetField(4));
}

TEST_F(Dbase, RefusesFieldsThatItCannotRead) {
  const struct {
    std::vector<kit::DbfField> fields;
    ErrorCode code;
  } cases[] = {
      {{}, ErrorCode::kArchive},
      {{{"ELEVENCHARS"}}, ErrorCode::kArchive},
      {{{"F", 'X'}}, ErrorCode::kArchive},
      {{{"F", '\0'}}, ErrorCode::kArchive},
      {{{"F", 'C', 0}}, ErrorCode::kArchive},
      {std::vector<kit::DbfField>(257, {"F", 'C', 255}), ErrorCode::kArchive},
      {{{"F", 'L', 2}}, ErrorCode::kNotSupported},
      {{{"F", 'D', 10}}, ErrorCode::kNotSupported},
      {{{"F", 'N', 2, 2}}, ErrorCode::kNotSupported},
  };
  for (const auto& [fields, code] : cases) {
    // One blank row is supplied because a table without records is refused as well, with
    // kCheckFailed, and could hide the error under test. In the largest case 257 fields of 255
    // bytes make 65535, and the deletion mark brings the record to 65536, one more than 16 bits
    // hold.
    const kit::DbfTable table = {fields, {std::vector<std::string>(fields.size())}};
    EXPECT_THAT([&] { Open(table); }, FailsWith(code));
  }
  EXPECT_THAT([&] { Open(Numbers(0)); }, FailsWith(ErrorCode::kCheckFailed));
}

TEST_F(Dbase, TrustsTheHeaderLengthButNotTheRecordLength) {
  kit::DbfTable towns = Towns();
  towns.surplus_header_bytes = 5;
  std::string bytes = EncodeDbf(towns);
  // Byte 10 is the low byte of the stored record length. The true length of 10 must come from the
  // field widths, or rows after the first would be read from wrong offsets.
  bytes[10] = 99;
  EXPECT_THAT(ShowRecords(*Open(bytes), {1, 0, 1}),
              ElementsAre("310|Ash|310", "42|Elm|42", "7|Oak|7"));

  bytes[8] = 96;  // now the byte that ends the descriptors lies in the data
  EXPECT_THROW(Open(bytes), CArchiveException);
}

TEST_F(Dbase, ReadsWhatIsLeftOfAFileCutAtAnyLength) {
  // The header has 32 bytes, 32 more for each of the two fields and an end byte, 97 together. Row
  // 1 can give its name once 97 + 10 + 6 = 113 bytes exist, even if its PEOPLE is cut off.
  constexpr size_t kHeader = 97, kRecord = 10, kNameEnd = 6;
  const std::string bytes = EncodeDbf(Towns());
  for (size_t length = 0; length < bytes.size(); ++length) {
    SCOPED_TRACE(length);
    if (length < kHeader) {
      EXPECT_THROW(Open(bytes.substr(0, length)), CArchiveException);
      continue;
    }
    const auto names = Open(bytes.substr(0, length))->GetBlock(0, Fields{0});
    for (uint32_t row = 0; row < 3; ++row) {
      if (length >= kHeader + row * kRecord + kNameEnd) {
        EXPECT_EQ(ShowRecord(*names->GetRecord(row)), Towns().rows[row][0]);
      } else {
        EXPECT_THROW(names->GetRecord(row), CArchiveException);
      }
    }
  }
}

TEST_F(Dbase, DoesNotWrapAroundForAHugeRecordCount) {
  std::string bytes = EncodeDbf(Towns());
  bytes.replace(4, 4, "\xFF\xFF\xFF\xFF");
  const auto table = Open(bytes);
  EXPECT_EQ(table->GetBlockCount(), 4294968u);
  // Row 0x80000000 times 10 bytes is exactly 5 × 2^32, so an offset kept in 32 bits would wrap to
  // 0 and return the first town. Likewise 4294968 × 1000 is past the largest 32-bit ID.
  EXPECT_THROW(ReadFieldValue(*table, 0x80000000, 0), CArchiveException);
  EXPECT_FALSE(table->MakeID({4294968, 0}));
}

TEST_F(Dbase, CutsItsRecordsIntoBlocks) {
  const auto table = Open(Numbers(2500));
  EXPECT_EQ(table->GetBlockCount(), 3u);
  EXPECT_EQ(table->GetBlock(1, Fields{0})->GetRecordCount(), 1000u);
  EXPECT_EQ(table->GetBlock(2, Fields{0})->GetRecordCount(), 500u);
  EXPECT_EQ(table->SplitID(1234), (RecordPosition{1, 234}));
  EXPECT_EQ(ShowValue(ReadFieldValue(*table, 2499, 0).get()), "2499");

  EXPECT_FALSE(ReadFieldValue(*table, 2500, 0));
  EXPECT_FALSE(table->GetBlock(3, Fields{0}));
  EXPECT_FALSE(table->GetBlock(0, Fields{1}));
  EXPECT_FALSE(table->GetBlock(0, {}));
  EXPECT_EQ(Open(Numbers(1000))->GetBlockCount(), 1u);
  // An ID one past the last row maps to the start of the following block, not to {0, 7}.
  EXPECT_EQ(Open(Numbers(7))->SplitID(7), (RecordPosition{1, 0}));
}

TEST_F(Dbase, KeepsHeldValuesWhileOtherRecordsAreRead) {
  std::vector<Counted<CRDataType>> values;
  {
    const auto block = Open(Numbers(9))->GetBlock(0, Fields{0});
    for (uint32_t i = 0; i < 9; ++i) values.push_back(block->GetRecord(i)->GetValue(0));
    EXPECT_NE(block->GetRecord(3)->GetValue(0), values[3]);
  }
  for (uint32_t i = 0; i < 9; ++i) EXPECT_EQ(ShowValue(values[i].get()), std::to_string(i));
}

TEST_F(Dbase, AnswersWhereClauses) {
  kit::DbfTable towns = Towns();
  towns.rows.push_back({"Yew", ""});
  towns.deleted = {1};
  const auto table = Open(towns);
  // And binds before or: Oak has 7 people, fails the first pair and enters by name alone. Elm,
  // though marked as deleted, is still found as row 1.
  EXPECT_THAT(RowsOf(*table, table->Query(u"people > 10 and PEOPLE < 100 or Name = 'Oak'")),
              ElementsAre(1, 2));
  EXPECT_THAT(RowsOf(*table, table->Query(u"PEOPLE is null")), ElementsAre(3));
  EXPECT_THAT(RowsOf(*table, table->Query(u"NAME = 'oak' or NAME in ('YEW')")), ElementsAre(2, 3));
  EXPECT_THAT(RowsOf(*table, table->Query(u"NAME like 'oak'")), IsEmpty());
  for (const char16_t* where : {u"NAME = ", u"1 = 1", u"AREA > 0", u"NAME > 5"}) {
    EXPECT_THAT([&] { table->Query(where); }, FailsWith(ErrorCode::kCheckFailed));
  }
}

TEST_F(Dbase, SkipsToTheNextSelectedRecord) {
  const auto table = Open(Numbers(2500));
  const auto some = table->Query(u"N in (5, 1200, 1300)");
  EXPECT_FALSE(some->Next());
  EXPECT_EQ(some->SkipTo({0, 6}), (RecordPosition{1, 200}));
  // A skip that finds nothing leaves the position at {1, 200}, so Next goes on from there.
  // Skipping also works backward.
  EXPECT_FALSE(some->SkipTo({1, 301}));
  EXPECT_EQ(some->Next(), (RecordPosition{1, 300}));
  EXPECT_EQ(some->SkipTo({0, 5}), (RecordPosition{0, 5}));
  EXPECT_FALSE(table->Query(u"N < 0")->SkipTo({0, 0}));

  const auto all = table->GetAllRecords();
  EXPECT_EQ(RowsOf(*table, all).size(), 2500u);
  EXPECT_EQ(all->SkipTo({2, 499}), (RecordPosition{2, 499}));
  EXPECT_FALSE(all->SkipTo({2, 500}));
}

}  // namespace
}  // namespace jvx
