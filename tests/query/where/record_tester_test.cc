/*
 * Checks which of five made-up rows pass a condition written as text, and how loading, binding or
 * testing fails. Select loads the condition into a CRecTest and hands it to a Table, which first
 * acts as the binder that gives field names their positions, then builds a FakeRecord per row with
 * the values in those positions. The digits of the passing rows are the result that ExpectRows
 * compares. Some tests drive CRecTest directly, where the reads, the order of calls or the
 * lifetime of parameters matter.
 */
#include "query/where/record_tester.h"

#include <gmock/gmock.h>

#include <string>
#include <tuple>
#include <vector>

#include "base/error_matchers.h"
#include "base/scoped_locale.h"
#include "base/text/compare.h"
#include "base/text/conversion.h"
#include "values/fake_record.h"
#include "values/holders.h"

namespace jvx {
namespace {

using LetterCase = CRecTest::LetterCase;
using Values = std::vector<Counted<CRDataType>>;

// Five rows. As a binder, it gives each record just the columns that were asked for.
class Table : public CFldName2PosI {
 public:
  // A position is the place in the order of requests, and Select fills each record in that same
  // order. Names are found whatever their case; an unknown one gets no position, which makes
  // BindFields return false.
  std::optional<uint32_t> PositionOf(std::u16string_view name) override {
    const auto column = columns_.find(name);
    if (column == columns_.end()) return std::nullopt;
    bound_.push_back(&column->second);
    return bound_.size() - 1;
  }

  // The numbers of the rows that pass.
  std::string Select(CRecTest& test) {
    // Binding comes first, as it fills bound_, which only grows; so a Table serves a single test.
    if (!test.BindFields(*this)) return "unbound";
    std::string rows;
    for (size_t row = 0; row < 5; ++row) {
      FakeRecord record;
      for (const Values* column : bound_) record.values.push_back((*column)[row]);
      if (test.Test(record)) rows += std::to_string(row);
    }
    return rows;
  }

 private:
  // Months and days are held from zero: Day(2004, 2, 29) stores month 1 and day 28.
  static Counted<CRDataType> Day(int32_t year, uint32_t month, uint32_t day) {
    return ValueOf(DateValue{year, month - 1, day - 1});
  }

  // Row 3 is null in N, P, D and MIXED, row 0 in S. The TimeValue counts its day from zero too, so
  // it falls on 2 January.
  std::map<std::u16string, Values, LessNoCase> columns_ = {
      {u"NAME",
       {TextValue(u"Smith"), TextValue(u"smith"), TextValue(u"O'Neil"), TextValue(u"Smithers"),
        TextValue(u"")}},
      {u"N",
       {Int32Value(3), Int32Value(7), Int32Value(-7), NullValue<CINT32TypeImpl>(), Int32Value(0)}},
      {u"P",
       {Float64Value(10.5), Float64Value(2.5), Float64Value(0.3), NullValue<CFLOAT64TypeImpl>(),
        Float64Value(100)}},
      {u"D",
       {Day(2004, 1, 1), Day(2004, 2, 29), Day(2005, 6, 1), NullValue<CDateTypeImpl>(),
        ValueOf(TimeValue{{2004, 0, 1}, 10, 20, 30999})}},
      {u"MIXED",
       {UInt32Value(4000000000), FixedPtValue(1250, 2), FixedPtValue(-5, 0),
        NullValue<CFixedPtTypeImpl>(), FixedPtValue(3, 1)}},
      {u"S",
       {NullValue<CStringTypeImpl>(), TextValue(u"ß"), TextValue(u"a😀b"), TextValue(u"abc"),
        TextValue(u"É")}},
      {u"SHAPE", Values(5, NullValue<CStShape32TImpl>())},
      {u"BROKEN", Values(5)},
  };
  std::vector<const Values*> bound_;
};

std::string Select(std::string_view condition, LetterCase letter_case = LetterCase::kRespected) {
  const ScopedThreadLocale english("en", "US");
  CRecTest test;
  // A condition such as N != 3 makes Load return false, while an exception passes through to the
  // caller, which FailsRatherThanGuess needs.
  return test.Load(FromUtf8(condition), letter_case) ? Table().Select(test) : "not loaded";
}

void ExpectRows(std::initializer_list<std::pair<const char*, const char*>> cases,
                LetterCase letter_case = LetterCase::kRespected) {
  for (const auto& [condition, rows] : cases) {
    EXPECT_EQ(Select(condition, letter_case), rows) << condition;
  }
}

// Row 0 has to equal 0.3 although 3 * 0.1 in doubles is 0.30000000000000004. Integers divide
// toward zero, so MIXED / 2 is -2 for -5.
TEST(RecordTest, ComparesEveryKindOfValue) {
  ExpectRows({
      {"name = 'Smith'", "0"},
      {"NAME >= 'Smith' and NAME < 'smith'", "03"},
      {"NAME between 'O' and 'Smith'", "02"},
      {"NAME like 'Sm_th%'", "03"},
      {"N <= 3 and N > -7 or P > 10.5", "04"},
      {"N < P", "024"},
      {"N between 0 and 3.0", "04"},
      {"N * 0.1 = 0.3", "0"},
      {"MIXED > 2147483647 or MIXED = 12.5 or MIXED / 2 = -2 or MIXED = 0.3", "0124"},
      {"D > date '2004-01-01'", "124"},
      {"D between date '2004-1-2' and date '2004-02-29'", "14"},
      {"D = date '2004-1-2 10:20:30'", "4"},
      {"5 between 0 and 7", "01234"},
      {"N = 1 + 2 and TRUE", "0"},
      {"nosuch = 5", "unbound"},
      {"N != 3", "not loaded"},
  });
}

TEST(RecordTest, ComparesIntegerFieldsWithConstantsWithoutTheirValues) {
  ExpectRows({
      {"N > 0 and N < 5", "0"},
      {"-7 = N or 3 < N", "12"},
      {"0 >= N and not 7 <= N or N = 3", "024"},
      {"N = 3 or (N <> 0 and not N > -7)", "02"},
      // A constant joined to them decides as much as they do.
      {"N = 7 or TRUE", "01234"},
      {"TRUE or N = 7", "01234"},
      {"N > -10 and 1 = 0", ""},
      {"not N = 3 and FALSE", ""},
      {"N = 3 or N = 7 and FALSE", "0"},
      {"not (N = 7 or 1 = 1)", ""},
  });

  // Past the first record, whose values plan the test, N is read as a number alone; MIXED holds no
  // 32-bit integer there, and is read as a value.
  CRecTest test;
  Table table;
  ASSERT_TRUE(test.Load(u"N >= 3 and MIXED > 0", LetterCase::kRespected));
  ASSERT_TRUE(test.BindFields(table));
  FakeRecord planning({Int32Value(3), UInt32Value(5)});
  EXPECT_TRUE(test.Test(planning));
  // The record comes by value, so its counters show the reads of this one call. N >= 3 fails for 2
  // and for null after one integer read, and MIXED is then left unread.
  const auto reads = [&](FakeRecord record) {
    const bool passes = test.Test(record);
    return std::tuple(passes, record.reads, record.int32_reads);
  };
  EXPECT_EQ(reads(FakeRecord({Int32Value(2), UInt32Value(5)})), std::tuple(false, 0, 1));
  EXPECT_EQ(reads(FakeRecord({NullValue<CINT32TypeImpl>(), UInt32Value(5)})),
            std::tuple(false, 0, 1));
  EXPECT_EQ(reads(FakeRecord({Int32Value(4), UInt32Value(5)})), std::tuple(true, 1, 4));
  EXPECT_EQ(reads(FakeRecord({Int32Value(4), FixedPtValue(0, 2)})), std::tuple(false, 1, 4));
}

TEST(RecordTest, MayIgnoreCaseExceptInLike) {
  ExpectRows({{"NAME = 'SMITH'", "01"},
              {"NAME in ('x', 'SMITH', 'o''neil', 'A')", "012"},
              {"NAME like 'Smith'", "0"}},
             LetterCase::kIgnored);
}

// A comparison with null is false and NOT turns that into true, so row 3 fails N <> 3 but passes
// not N = 3. In arithmetic and lists a null number counts as 0, and UPPER takes a null text as
// empty.
TEST(RecordTest, HasTwoValuedNullLogic) {
  ExpectRows({
      {"N is NULL", "3"},
      {"N is not NULL", "0124"},
      {"N <> 3", "124"},
      {"N = NULL", ""},
      {"S not like 'a%'", "14"},
      {"not N = 3", "1234"},
      {"N not between 1 and 5", "1234"},
      {"N + 1 = 1", "34"},
      {"N in (0)", "34"},
      {"UPPER(S) = ''", "0"},
  });
}

// Quotients and remainders truncate toward zero: -7 / 2 is -3 and MOD(-7, 4) is -3. Dividing by 0
// gives 0. The lowest 64-bit number divided by -1 has to stay negative, since +2^63 would be below
// no N.
TEST(RecordTest, TreatsIntegersAsSigned) {
  ExpectRows({
      {"N / 2 = 3", "1"},
      {"N / 2 = -3", "2"},
      {"MOD(N, 4) = -3", "2"},
      {"-N > 0 and ~N = 6", "2"},
      {"N / 0 = 0 and N / 0.0 = 0 and MOD(N, 0) = 0", "01234"},
      {"(-9223372036854775807 - 1) / -1 < N and MOD(-9223372036854775807 - 1, -1) = 0", "0124"},
  });
}

// For N = -7 LOG gives NaN, which is neither equal nor unequal to 5, and which FLOOR turns into 0.
// Null and 0 both give minus infinity, which does equal LOG(0).
TEST(RecordTest, FindsNothingEqualToNanOrInfinity) {
  ExpectRows({
      {"LOG(N) = 5", ""},
      {"LOG(N) <> 5", "0134"},
      {"LOG(N) = LOG(0)", "34"},
      {"LOG(N) between -100 and 100", "01"},
      {"FLOOR(LOG(N)) = 0", "2"},
  });
}

TEST(RecordTest, SearchesLists) {
  ExpectRows({
      {"N in (9, 7, -7, 100, 1)", "12"},
      {"N not in (7, 3)", "234"},
      {"N in (1, 7.000000000000001)", "1"},
      {"P in (100, 3)", "4"},
      {"0 in (N, 5)", "34"},
      {"UPPER(NAME) in ('SMITH', UPPER('o''neil'))", "012"},
      {"D in (date '2005-6-1', date '2004-2-29')", "12"},
      {"1 in (1, 'a')", "01234"},
  });
}

// The emoji takes two UTF-16 units, so row 2 has length 4, yet SUBSTRING returns it whole.
TEST(RecordTest, ComputesScalarFunctions) {
  ExpectRows({
      {"UPPER(S) = 'SS' or LOWER(S) = 'é'", "14"},
      {"CHAR_LENGTH(S) = 4 and SUBSTRING(S, 2, 1) = '😀'", "2"},
      {"CONCAT(S, CONCAT('-', NAME)) = 'abc-Smithers'", "3"},
      {"ROUND(P, 0) = 3", "1"},
      {"ABS(N) = 7 and SIGN(N) = -1", "2"},
  });
  // These name no field, so they hold for all five rows. SUBSTRING takes a start of 0 as 1, a
  // length of 2.9 as 2, and a start past the end as the last character.
  for (const char* truth : {
           "SUBSTRING('abcdef', 0, 2.9) = 'ab' and SUBSTRING('abc', 5, 2) = 'c'",
           "SUBSTRING('abc', 2, 0) = '' and SUBSTRING('', 3, 1) = ''",
           "ROUND(-2.5, 0) = -3 and ROUND(1234.5678, 2) = 1234.57 and ROUND(1250, -2) = 1300",
           "TRUNCATE(-1.75, 1) = -1.7 and TRUNCATE(1299, -2) = 1200",
           "MOD(CEILING(1.2), 5) = 2 and MOD(FLOOR(-1.5), 5) = -2",
           "POWER(2, -2) = 0.25 and LOG10(1000) = 3 and ROUND(LOG(10), 3) = 2.303",
           "ROUND(SIN(1), 3) = 0.841 and ROUND(COS(1), 3) = 0.54 and ROUND(TAN(1), 3) = 1.557",
           "ACOS(1) = 0 and ASIN(1) = 2 * ATAN(1) and ROUND(ATAN(1), 3) = 0.785",
       }) {
    EXPECT_EQ(Select(truth), "01234") << truth;
  }
}

TEST(RecordTest, FailsRatherThanGuess) {
  for (const char* condition :
       {"N", "NAME = 3", "N like 3", "NAME + 1", "D = '2004-01-01'", "N and P", "N = $unset",
        "(N = 1) is NULL", "N between 'a' and 5", "N in ()", "N not in (3, 'a')", "MOD(7.0, N) = 1",
        "ABS(N, 1) = 1", "SUBSTRING(S, -1, 1) = ''", "ROUND(P, 3000000000) = 0",
        "StrLeft(S, 1) = 'a'", "N + () = $p", "N < 0 or SUBSTRING(NAME, N, 1) = 'x'",
        "N > 5 or ROUND(P, (N + 7) * 200000000) = 0"}) {
    EXPECT_THAT([&] { Select(condition); }, FailsWith(ErrorCode::kNotSupported)) << condition;
  }
  for (const char* condition : {"SHAPE is NULL", "BROKEN = 1"}) {
    EXPECT_THAT([&] { Select(condition); }, FailsWith(ErrorCode::kUnspecified)) << condition;
  }
}

// BindFields needs a loaded condition, and a second Load is refused. Only N is bound, so a record
// with two values throws.
TEST(RecordTest, NeedsOneLoadAndRecordsOfTheBoundFields) {
  CRecTest test;
  Table table;
  FakeRecord two_fields({Int32Value(1), Int32Value(2)});
  EXPECT_FALSE(test.BindFields(table));
  ASSERT_TRUE(test.Load(u"N = 1", LetterCase::kRespected));
  EXPECT_FALSE(test.Load(u"N = 2", LetterCase::kRespected));
  ASSERT_TRUE(test.BindFields(table));
  EXPECT_THROW(test.Test(two_fields), CException);
}

TEST(RecordTest, CopiesItsParameters) {
  CRecTest test;
  {
    // The parameters are gone by the time the rows are tested. Their names are case-sensitive, the
    // later $name replaces the earlier, and the null $Zero compares as 0, so row 4 passes.
    CSMQueryParamsImpl params;
    params.SetValue(u"$name", TextValue(u"smith"));
    params.SetValue(u"$Zero", NullValue<CINT32TypeImpl>());
    params.SetValue(u"$name", TextValue(u"Smith"));
    params.SetValue(u"$shape", NullValue<CStShape32TImpl>());
    EXPECT_FALSE(test.LoadWithParams(u"N = $zero", LetterCase::kRespected, params));
    EXPECT_FALSE(test.LoadWithParams(u"N = $shape", LetterCase::kRespected, params));
    ASSERT_TRUE(test.LoadWithParams(u"NAME = $name or N = $Zero", LetterCase::kRespected, params));
  }
  EXPECT_EQ(Table().Select(test), "04");
}

}  // namespace
}  // namespace jvx
