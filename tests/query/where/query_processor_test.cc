/*
 * Runs conditions given as text against small tables and compares the matching rows with lists
 * written by hand. A kit::Table becomes a QueriedTable, with or without indexes, and its query
 * processor returns a browser that is walked to collect the rows. Expected numbers count rows from
 * zero, so one list serves both formats although their record ids differ. Where scanning is
 * refused, a test sees what the indexes conclude alone, and the exact flag tells whether records
 * still need checking.
 */
#include "query/where/query_processor.h"

#include <gmock/gmock.h>

#include <string>

#include "base/error_matchers.h"
#include "base/text/conversion.h"
#include "query/browse/id_list_browser.h"
#include "query/index/stored_queries.h"
#include "query/queried_table.h"
#include "query/where/query_params.h"
#include "values/holders.h"

namespace jvx {
namespace {

using enum kit::FieldType;
using kit::Date;
using kit::kNull;
using testing::ElementsAre;
using testing::IsEmpty;

// The rows hold names that differ by case alone, an apostrophe, nulls, and an empty name beside a
// zero. Rows 0 to 2 form block 0 and rows 3 and 4 block 1, which is why an answer by whole blocks
// shows up below as {0, 1, 2}.
const kit::Table kPeople = {
    .fields = {{"NAME", kText}, {"N", kInteger}, {"P", kReal}, {"D", kDate}},
    .rows = {{"Smith", 3, 10.5, Date{2004, 1, 1}},
             {"smith", 7, 2.5, Date{2004, 2, 29}},
             {"O'Neil", -7, 0.3, Date{2005, 6, 1}},
             {"Smithers", kNull, kNull, kNull},
             {"", 0, 100.0, Date{2004, 1, 2}}},
    .blocks = {3, 2}};
const std::vector<kit::Index> kIndexes = {{"NAME"}, {"N"}};
const Numbers kAll = {0, 1, 2, 3, 4};

// Drops the last column from the fields and from each row alike, working on a copy. The cases run
// on the result must not name that column, which for kPeople is D.
kit::Table InFormat1(kit::Table table) {
  table.format = kit::Format::k1;
  table.fields.pop_back();
  for (kit::Row& row : table.rows) row.pop_back();
  return table;
}

struct Case {
  std::string condition;
  Numbers rows;
};

void ExpectRows(QueriedTable& table, const std::vector<Case>& cases) {
  for (const auto& [condition, rows] : cases) {
    EXPECT_NO_THROW(EXPECT_EQ(table.Rows(condition), rows) << condition) << condition;
  }
}

std::string Repeat(std::string_view text, size_t times) {
  std::string repeated;
  while (times-- > 0) repeated += text;
  return repeated;
}

// A comparison with a null is false, so N <> 3 leaves out row 3, but a not around it turns false
// into true, so not N = 3 includes that row. In arithmetic and in lists a null counts as 0: N + 1
// = 1 and N IN (0, 7) both find row 3, and N not in (0) drops it.
TEST(Query, SelectsTheSameRowsWithAndWithoutIndexes) {
  // 4294967299 is 2^32 + 3 and must not shrink to 3. 0.3 / 0.1 falls just short of 3 as a double
  // and still equals it. -15 / 2 is cut toward zero to -7. ABS(N) - 1 gives a bound that changes
  // with the row: 2 in row 0, 6 in rows 1 and 2, and -1 in the last two.
  const std::vector<Case> cases = {
      {"name = 'smith'", {1}},
      {"UPPER(NAME) = 'SMITH'", {0, 1}},
      {"NAME = CONCAT('Sm', LOWER(SUBSTRING('WITH', 2, 3)))", {0}},
      {"NAME like 'Sm_th%'", {0, 3}},
      {"NAME = 'O''Neil'", {2}},
      {"NAME = ''", {4}},
      {"NAME <> 'Smith'", {1, 2, 3, 4}},
      {"N is NULL", {3}},
      {"N = 7", {1}},
      {"N = -7", {2}},
      {"N = 8", {}},
      {"N = 4294967299", {}},
      {"5 < N", {1}},
      {"N <> 3", {1, 2, 4}},
      {"not N = 3", {1, 2, 3, 4}},
      {"N not between 1 and 5", {1, 2, 3, 4}},
      {"N IN (3, 7)", {0, 1}},
      {"N not in (3, 7)", {2, 3, 4}},
      {"N IN (0, 7)", {1, 3, 4}},
      {"N not in (0)", {0, 1, 2}},
      {"N = 3.5", {}},
      {"N <> 3.5", {0, 1, 2, 4}},
      {"N IN (3.5, 7.0)", {1}},
      {"N = 0.3 / 0.1", {0}},
      {"N = -15 / 2", {2}},
      {"N = MOD(-17, 10)", {2}},
      {"-N > 0", {2}},
      {"N + 1 = 1", {3, 4}},
      {"N = 7 or ROUND(P, 0) = 100", {1, 4}},
      {"5 between 0 and 2", {}},
      {"1 between 0 and 2", kAll},
      {"not 1 = 2", kAll},
      {"N = 7 or 1 = 1", kAll},
      {"(N = 3 or N = 7) and 1 = 2", {}},
      {"UPPER(NAME) = 'SMITH' and TRUE and 'a' < 'b'", {0, 1}},
      {"NAME IN (UPPER(NAME), 'smith')", {1, 4}},
      {"N IN (ABS(N), 2.5)", {0, 1, 3, 4}},
      {"ObjectID between 0 and ABS(N) - 1", {0, 1, 2}},
      {"MOD(CEILING(P), 0) = 0", kAll},
  };
  for (const kit::Table& people : {kPeople, InFormat1(kPeople)}) {
    QueriedTable plain(people);
    ExpectRows(plain, cases);
    QueriedTable indexed(people, kIndexes);
    ExpectRows(indexed, cases);
  }
}

// D has no index, so the records decide. Months and days may have one digit, and between includes
// February 29 at its upper end.
TEST(Query, ComparesDatesInTheRecords) {
  QueriedTable table(kPeople);
  ExpectRows(table, {{"D > date '2004-01-01'", {1, 2, 4}},
                     {"D between date '2004-1-2' and date '2004-02-29'", {1, 4}},
                     {"D IN (date '2005-6-1')", {2}}});
}

TEST(Query, IgnoresCaseWhenTheTableIsToldTo) {
  QueriedTable table(kPeople, kIndexes);
  // With the option off, = ignores case even between two constants, while like still heeds it:
  // 'SM%' finds neither Smith nor smith.
  table->SetQueryOption(false);
  ExpectRows(table, {{"NAME = 'SMITH'", {0, 1}}, {"'a' = 'A'", kAll}, {"NAME like 'SM%'", {}}});
}

// With scanning refused, the rows are those that the indexes cannot rule out, and exact says
// whether they are already the answer. Inexact rows may include wrong ones but must not miss a
// right one.
TEST(Query, SaysHowFarTheIndexesDecide) {
  struct Answer {
    const char* condition;
    bool exact;
    Numbers rows;
  };
  const auto expect = [](QueriedTable table, const std::vector<Answer>& answers) {
    for (const auto& [condition, exact, rows] : answers) {
      const Selection answer = table.Query(condition, Scanning::kRefused);
      EXPECT_EQ(answer.exact, exact) << condition;
      EXPECT_EQ(RowsOf(*table, *answer.browser), rows) << condition;
      EXPECT_TRUE(table.Query(condition).exact) << condition;
    }
  };
  // N = 7 and P = 1 keeps the row the index found and leaves P open, while or lets any row in. N
  // <> 7 and not N = 7 yield the same rows, but the null in row 3 satisfies just the second, so
  // the first is inexact. The match on NAME is undecided and cannot be inverted: row 2 might be
  // wrong, so the not excludes nothing.
  expect(QueriedTable(kPeople, kIndexes), {{"N = 7", true, {1}},
                                           {"7 = N", true, {1}},
                                           {"N = 2 * 3 + CHAR_LENGTH('a')", true, {1}},
                                           {"N = ABS(-7)", true, {1}},
                                           {"N = 7.5", true, {}},
                                           {"N = 7 or N = 3", true, {0, 1}},
                                           {"N = 7 and P = 1", false, {1}},
                                           {"N = 7 and ABS(P) = 1", false, {1}},
                                           {"N = 7 and not P = 1", false, {1}},
                                           {"N = 7 or P = 1", false, kAll},
                                           {"not N = 7", true, {0, 2, 3, 4}},
                                           {"N <> 7", false, {0, 2, 3, 4}},
                                           {"N not in (3, 7)", true, {2, 3, 4}},
                                           {"N > 5", false, kAll},
                                           {"N between 1 and 5", false, kAll},
                                           {"N + 1 = 5", false, kAll},
                                           {"NAME = 'O''Neil'", false, {2}},
                                           {"not NAME = 'O''Neil'", false, kAll},
                                           {"1 = 1", true, kAll},
                                           {"1 = 2", true, {}}});
  // This index names blocks instead of records. N = 7 gives all of block 0 and needs checking, N =
  // 8 gives no block and is settled, and N <> 7 cannot exclude block 0, since other rows there may
  // match.
  expect(QueriedTable(InFormat1(kPeople), kIndexes), {{"N = 7", false, {0, 1, 2}},
                                                      {"N = 8", true, {}},
                                                      {"N = 7.0", false, {0, 1, 2}},
                                                      {"N <> 7", false, kAll},
                                                      {"N > 7", false, kAll}});
}

// P is indexed by whole numbers, so 10.5 shares a key with 10. If the claim of exactness were
// believed, P = 10 would return row 0 and not P = 10 would lose it.
TEST(Query, LeavesRealsToTheScanWhateverTheirIndexClaims) {
  QueriedTable table(kPeople, {{.field = "P", .format2 = {.exact = true}}});
  for (const char* condition : {"P = 10", "not P = 10", "P IN (2, 10)"}) {
    EXPECT_FALSE(table.Query(condition, Scanning::kRefused).exact) << condition;
  }
  ExpectRows(table, {{"P = 10", {}}, {"not P = 10", kAll}, {"P IN (2, 10)", {}}, {"P = 100", {4}}});
}

// The record test counts a real equal to a constant within a few units in the last place, which
// can lie on the other side of a whole number and so have another key. A 64-bit integer near 2^50
// has neighbours within that tolerance too.
TEST(Query, FindsEveryValueThatComparesEqualWithAndWithoutIndexes) {
  constexpr double kBelowOne = 0.9999999999999998;
  constexpr int64_t kTwoToFifty = int64_t{1} << 50;
  // One row to a block keeps a missed key from being hidden: no neighbour can bring its block into
  // the answer.
  const kit::Table numbers = {.fields = {{"P", kReal}, {"G", kInteger64}},
                              .rows = {{1.0, kTwoToFifty},
                                       {kBelowOne, kTwoToFifty - 1},
                                       {1.5, kTwoToFifty + 1},
                                       {1.9999999999999998, kTwoToFifty + 2},
                                       {2.0000000000000004, 3},
                                       {3.0, -kTwoToFifty},
                                       {-kBelowOne, 1 - kTwoToFifty},
                                       {kNull, kNull},
                                       {0.0, 0}},
                              .block_size = 1};
  // P = 1 has to find row 1, which lies just below the whole number, besides row 0, which lies on
  // it. So a lookup covers the keys on both sides of the constant. P IN (0) adds the null in row
  // 7, which P = 0 does not.
  const std::vector<Case> reals = {
      {"P = 1.0", {0, 1}},
      {"P = 1", {0, 1}},
      {"1 = P", {0, 1}},
      {"P = 0.9999999999999999", {0, 1}},
      {"P = 2", {3, 4}},
      {"P IN (2.0, 3.0)", {3, 4, 5}},
      {"P IN (1, 3)", {0, 1, 5}},
      {"P = -1", {6}},
      {"P = 0", {8}},
      {"P IN (0)", {7, 8}},
      {"P <> 1", {2, 3, 4, 5, 6, 8}},
      {"not P = 2", {0, 1, 2, 5, 6, 7, 8}},
      {"P not in (1.0, 2.0)", {2, 5, 6, 7, 8}},
      {"P = 1.25", {}},
  };
  // 1125899906842624 is 2^50. Written with a decimal point it is compared as a real and also
  // matches the integers one below and one above, but not two above; written as an integer it
  // matches itself alone.
  const std::vector<Case> integers = {
      {"G = 1125899906842624.0", {0, 1, 2}},
      {"G = 1125899906842624", {0}},
      {"G = -1125899906842624.0", {5, 6}},
      {"G IN (3.0, 1125899906842626.0)", {2, 3, 4}},
      {"G = 3.0000000000000004", {4}},
      {"G = 2.5", {}},
      {"not G = 1125899906842624.0", {3, 4, 5, 6, 7, 8}},
  };
  const kit::Table format1 = InFormat1(numbers);
  const std::vector<std::pair<const kit::Table*, std::vector<kit::Index>>> tables = {
      {&numbers, {}},
      {&numbers, {{"P"}, {"G"}}},
      {&numbers, {{.field = "P", .format2 = {.exact = true}}}},
      {&format1, {}},
      {&format1, {{"P"}}}};
  for (const auto& [table, indexes] : tables) {
    SCOPED_TRACE(testing::Message() << "format " << static_cast<int>(table->format) << ", "
                                    << indexes.size() << " indexes");
    QueriedTable queried(*table, indexes);
    ExpectRows(queried, reals);
    if (table == &numbers) ExpectRows(queried, integers);
  }
}

// A field of reals is read rounded to its decimals. Past 2^50 that can move a value by a unit in
// the last place, across a whole number and so out of the key that the index holds it under:
// 3999999999999996.5 reads as 3999999999999997, and 9007199254740985 as 9007199254740986.
TEST(Query, FindsARealThatItsDecimalsMoveToAnotherWholeNumber) {
  const kit::Table reals = {.fields = {{"P", kReal, {.codec = kit::Codec::kWord}}},
                            .rows = {{3999999999999996.5}, {9007199254740985.0}, {1.0}}};
  // 4000000000000000.5 lies 3.5 above the first value as read and 4 above it as stored;
  // 9007199254740994 lies 8 and 9 above the second. The keys looked up must therefore allow for
  // the rounding as well as for the tolerance.
  const std::vector<Case> cases = {{"P = 4000000000000000.5", {0}},
                                   {"P IN (9007199254740994.0, 1.0)", {1, 2}}};
  for (const std::vector<kit::Index>& indexes :
       {std::vector<kit::Index>{}, {{"P"}}, {{.field = "P", .format2 = {.exact = true}}}}) {
    SCOPED_TRACE(indexes.size());
    QueriedTable table(reals, indexes);
    ExpectRows(table, cases);
  }
}

TEST(Query, FindsObjectIdsWithoutAScan) {
  const auto expect = [](const kit::Table& rows, const std::vector<Case>& cases) {
    QueriedTable table(rows);
    ExpectRows(table, cases);
    for (const Case& c : cases) {
      // Ids follow from the places of the records, so the answer is exact though no scan is
      // permitted.
      EXPECT_TRUE(table.Query(c.condition, Scanning::kRefused).exact) << c.condition;
    }
  };
  // Repeated ids give their row once, and -4294967296, which is -2^32, must not wrap to 0. Bounds
  // with a fraction keep the whole ids on their side: above 2.5 starts at 3, up to 2.5 ends at 2.
  expect(kPeople, {{"\"ObjectID\" = 3", {3}},
                   {"ObjectID = 99", {}},
                   {"ObjectID = -1", {}},
                   {"ObjectID = 2.5", {}},
                   {"ObjectID <> 1", {0, 2, 3, 4}},
                   {"ObjectID IN (4, 1, 1, 99, -4294967296)", {1, 4}},
                   {"ObjectID > 2.5", {3, 4}},
                   {"ObjectID <= 2.5", {0, 1, 2}},
                   {"ObjectID >= 4", {4}},
                   {"ObjectID > 4", {}},
                   {"ObjectID < 0", {}},
                   {"ObjectID > -5", kAll},
                   {"ObjectID < 5000000000", kAll},
                   {"2 > ObjectID", {0, 1}},
                   {"ObjectID between 1 and 3", {1, 2, 3}},
                   {"ObjectID not between 1 and 3", {0, 4}}});
  // Ids have gaps between blocks here: rows 3 and 4 are 65536 and 65537. In the list, 3 lies past
  // the three records of block 0, 65538 past the two of block 1, and 131072 would start a block 2
  // that does not exist.
  expect(InFormat1(kPeople), {{"ObjectID IN (2, 3, 65537, 65538, 131072)", {2, 4}},
                              {"ObjectID > 2", {3, 4}},
                              {"ObjectID < 65536", {0, 1, 2}},
                              {"ObjectID between 10 and 20", {}},
                              {"ObjectID <= 999999", kAll}});
  expect({.fields = {{"N"}}}, {{"ObjectID = 0", {}}, {"ObjectID >= 0", {}}, {"ObjectID < 9", {}}});
}

// A condition is refused as a whole, even where one half settles the answer: no row has N = 99,
// yet NAME = 3 beside it still fails. Both tables are tried, because an index could otherwise
// answer before the faulty half is looked at.
TEST(Query, FailsForABadCondition) {
  QueriedTable plain(kPeople);
  QueriedTable indexed(kPeople, kIndexes);
  for (const char* condition : {"",
                                "N",
                                "0",
                                "N != 3",
                                "nosuch = 5",
                                "5 = nosuch",
                                "nosuch is NULL",
                                "nosuch IN (1)",
                                "N = 99 and nosuch between 1 and 2",
                                "NAME = 3",
                                "N = 99 and NAME = 3",
                                "ObjectID = 99 and NAME = 3",
                                "1 = 2 and NAME = 3",
                                "N = 'a'",
                                "N IN ('a')",
                                "ObjectID = 'a'",
                                "ObjectID > 'a'",
                                "D = 20040101",
                                "N = $p",
                                "N and P",
                                "N = 3 and TRUE",
                                "1 = 'a'",
                                "'a' < 'b'",
                                "N IN (1, 'a')",
                                "N IN (1, 2.5)",
                                "N IN (N + 1, 2)",
                                "UPPER(NAME) = 'X' and N IN (N + 1, 2)",
                                "N IN (CEILING(P), 2.5)",
                                "N IN (UPPER(NAME), 2)",
                                "3 IN (1, 2)",
                                "N = MOD(7, 0)",
                                "N = ABS(1, 2)",
                                "N = StrLeft('abc', 1)",
                                "N IN (date '2004-1-1')"}) {
    for (QueriedTable* table : {&plain, &indexed}) {
      EXPECT_THAT([&] { table->Query(condition); }, FailsWith(ErrorCode::kNotSupported))
          << condition;
    }
  }
}

// SUBSTRING's start and length must fit 32 bits unsigned, and the digits of ROUND and TRUNCATE 32
// bits signed, wherever the argument comes from: a constant that the indexes look up with, one that
// only the record test computes, or a field's value. A function that the calculator cannot compute
// from its constants is left to the record test, which computes it or refuses it.
TEST(Query, ReadsFunctionArgumentsAlikeWithAndWithoutIndexes) {
  struct Outcome {
    std::string condition;
    std::optional<Numbers> rows;  // none when the condition is refused
  };
  // A fraction in the start is cut off, so 1.9 starts at 1. 4294967295 is the greatest length that
  // fits. N * 400000000 stays in range for N = 3 but reaches 2800000000 in row 1, so a condition
  // that passes on the first record can still be refused later.
  const std::vector<Outcome> cases = {
      {"NAME = SUBSTRING('Smith', -1, 5)", std::nullopt},
      {"NAME = SUBSTRING('Smith', 1, 4294967296)", std::nullopt},
      {"SUBSTRING('Smith', 4294967296, 1) = 'h'", std::nullopt},
      {"SUBSTRING('Smith', 4294967296.0, 1) = 'h'", std::nullopt},
      {"SUBSTRING('Smith', -1.5, 5) = NAME", std::nullopt},
      {"SUBSTRING(NAME, -1, 5) = 'h'", std::nullopt},
      {"SUBSTRING(NAME, N, 1) = 'h'", std::nullopt},  // N is -7 in row 2
      {"N = ROUND(3.4, 4294967296)", std::nullopt},
      {"N = ROUND(3.4, 2147483648)", std::nullopt},
      {"N = TRUNCATE(3.4, -2147483649)", std::nullopt},
      {"ROUND(P, 2147483648) = 1", std::nullopt},
      {"ROUND(P, N * 400000000) = 1", std::nullopt},  // over 2^31 in row 1
      {"ROUND(3.4, 2.5) = 0", std::nullopt},
      {"ROUND(3.4, 2.5) + 1 = 1", std::nullopt},
      {"ObjectID between ROUND(1.5, 0.5) and 9", std::nullopt},
      {"UPPER(1) = ''", std::nullopt},
      {"NAME = SUBSTRING('Smithers', 0.5, 5)", Numbers{0}},
      {"NAME IN (SUBSTRING('Smithers', 1.9, 5), 'x')", Numbers{0}},
      {"SUBSTRING('Smithers', 1.5, 5) = 'Smith'", kAll},
      {"SUBSTRING('Smithers', 1.5, 5) = ''", Numbers{}},
      {"NAME = SUBSTRING(NAME, 1, 4294967295)", kAll},
  };
  const auto expect = [&cases](QueriedTable table) {
    for (const Outcome& c : cases) {
      if (c.rows) {
        EXPECT_NO_THROW(EXPECT_EQ(table.Rows(c.condition), *c.rows) << c.condition) << c.condition;
      } else {
        // Rows walks the answer as well, since some of these fail at a record after the first.
        EXPECT_THAT([&] { table.Rows(c.condition); }, FailsWith(ErrorCode::kNotSupported))
            << c.condition;
      }
    }
  };
  for (const kit::Table& people : {kPeople, InFormat1(kPeople)}) {
    expect(QueriedTable(people));
    expect(QueriedTable(people, kIndexes));
  }
}

// The digits of an integer would wrap around past 64 bits and compare as another number, so such a
// condition is not valid, whether the indexes or the record test would decide it. A real compares
// by its value.
TEST(Query, RefusesAnIntegerPastSixtyFourBits) {
  // The sign counts in the check: -9223372036854775808 is -2^63 and fits, as it does behind three
  // minus signs, while two make it +2^63, which does not. With a decimal point the digits are a
  // real, so 18446744073709551619.0 stays far from 3.
  const std::vector<Case> valid = {
      {"N > -9223372036854775808", {0, 1, 2, 4}},
      {"N > ---9223372036854775808", {0, 1, 2, 4}},
      {"-(9223372036854775808) < N", {0, 1, 2, 4}},
      {"N < 9223372036854775807", {0, 1, 2, 4}},
      {"N IN (-9223372036854775808, 00000000000000000000000007)", {1}},
      {"P < 9223372036854775808.0", {0, 1, 2, 4}},
      {"N <> 18446744073709551619.0", {0, 1, 2, 4}},
  };
  // 18446744073709551623 is 2^64 + 7 and would wrap to 7, a value in row 1. In 9223372036854775808
  // * -1 the product would fit, but the literal before it does not.
  const char* const refused[] = {
      "N = 18446744073709551619",  // 2^64 + 3
      "N IN (18446744073709551623)",
      "N <> 18446744073709551619",
      "N > 9223372036854775808",
      "N < -9223372036854775809",
      "9223372036854775808 * -1 < N",
      "N > --9223372036854775808",
      "P < 9223372036854775808",
      "ROUND(P, 18446744073709551617) = 10.5",
      "UPPER(NAME) = 'SMITH' and N < 9223372036854775808",
  };
  for (const kit::Table& people : {kPeople, InFormat1(kPeople)}) {
    for (const bool indexed : {false, true}) {
      QueriedTable table(people, indexed ? kIndexes : std::vector<kit::Index>{});
      ExpectRows(table, valid);
      for (const char* condition : refused) {
        EXPECT_THAT([&] { table.Query(condition); }, FailsWith(ErrorCode::kNotSupported))
            << condition;
        // Where the indexes fail, the record test decides within a selection.
        EXPECT_THAT(
            [&] {
              table->GetQueryProcessor()->QueryWithin(
                  FromUtf8(condition), Scanning::kAllowed,
                  BrowseRecordIds({0, 1}, *table->GetIdCracker()));
            },
            FailsWith(ErrorCode::kNotSupported))
            << condition;
      }
    }
  }
}

// Where 10^k leaves the range of doubles, ROUND and TRUNCATE keep the value for a large k and give
// 0 for a very negative one, as does a value that 10^k carries past that range.
TEST(Query, RoundsToDigitsPastTheRangeOfReals) {
  // 10^308 is still a double, but 10.5 times it is not, and the value is kept. Row 3 shows two
  // treatments of null: ROUND(P, 309) = P compares with the null field and fails, whereas ROUND(P,
  // -400) = 0 takes the null as 0 and succeeds.
  const std::vector<Case> cases = {
      {"ROUND(P, 309) = P", {0, 1, 2, 4}},
      {"ROUND(P, 308) = P", {0, 1, 2, 4}},
      {"TRUNCATE(P, 400) > 0", {0, 1, 2, 4}},
      {"ROUND(N, 2147483647) = N", {0, 1, 2, 4}},
      {"ROUND(P, -400) = 0 and TRUNCATE(N, -2147483648) = 0", {0, 1, 2, 3, 4}},
      {"ROUND(P * POWER(10.0, 300), 10) = P * POWER(10.0, 300)", {0, 1, 2, 3, 4}},
      {"P = ROUND(2.5, 400)", {1}},
      {"P = TRUNCATE(0.3, 330)", {2}},
      {"N = ROUND(7, 400) or N = TRUNCATE(-7.5, -309)", {1, 4}},
      {"N = ROUND(POWER(10.0, 300), 10) / POWER(10.0, 300) + 2", {0}},
  };
  for (const kit::Table& people : {kPeople, InFormat1(kPeople)}) {
    QueriedTable plain(people);
    ExpectRows(plain, cases);
    QueriedTable indexed(people, kIndexes);
    ExpectRows(indexed, cases);
  }
}

TEST(Query, TriesTheConditionOnTheFirstRecordThatExists) {
  // Two empty blocks come first, so the trial has to go on to block 2. Were it to stop at block 0,
  // the wrong type would pass unnoticed at this stage.
  QueriedTable table({.fields = {{"N"}}, .rows = {{1}, {2}}, .blocks = {0, 0, 2}});
  EXPECT_THAT(table.Rows("N = 2"), ElementsAre(1));
  EXPECT_THAT([&] { table.Query("N = 'a'"); }, FailsWith(ErrorCode::kNotSupported));
}

TEST(Query, NoShortCutHidesABadComparison) {
  QueriedTable table({.fields = {{"N"}, {"M"}}, .rows = {{1, kNull}, {2, 2}}});
  // N = 9 is false in both rows, which would let an and skip its second half, and the null in the
  // first row keeps the trial from seeing the mismatch. The walk meets it at row 1, where M is 2.
  EXPECT_THAT([&] { table.Rows("N = 9 and M = 'a'"); }, FailsWith(ErrorCode::kNotSupported));
}

TEST(Query, AFailureDuringTheWalkStaysUntilTheReset) {
  // The null hides the mismatch from the trial.
  QueriedTable table({.fields = {{"N"}}, .rows = {{kNull}, {1}, {kNull}}, .blocks = {2, 1}});
  const Counted<CSMBlockIDBrowserI> scan = table.Query("N = 'a'").browser;
  scan->Reset();
  const Counted<CObjInBlockBrowserI> positions = scan->Next()->GetObjBrowser();
  positions->Reset();
  // Row 0 is null and does not match, so the step goes on to row 1 and fails on comparing 1 with
  // 'a'.
  EXPECT_THAT([&] { positions->Next(); }, FailsWith(ErrorCode::kNotSupported));
  EXPECT_THAT([&] { positions->IsEnd(); }, FailsWith(ErrorCode::kNotSupported));
  // The failure in the positions also stops the scan that they came from.
  EXPECT_THAT([&] { scan->Next(); }, FailsWith(ErrorCode::kNotSupported));
  scan->Reset();
  // After the reset the scan works again. Block 1 holds a lone null, so nothing there can fail.
  EXPECT_EQ(scan->SkipTo(1)->GetBlockID(), 1);
}

TEST(Query, ADamagedIndexNeverChangesTheAnswer) {
  for (const kit::Table& people : {kPeople, InFormat1(kPeople)}) {
    const std::string whole = kit::ReadFile(QueriedTable(people, {{"N"}}).index_files()[0]);
    for (size_t length = 0; length < whole.size(); length += 4) {
      SCOPED_TRACE(length);
      QueriedTable table(people, {{"N"}});
      kit::WriteFile(table.index_files()[0], whole.substr(0, length));
      // A cut index must lead to reading the records, not to an empty lookup, which would lose row
      // 1 from N = 7 and let row 0 into not N = 3.
      ExpectRows(table, {{"N = 7", {1}}, {"N IN (3, 7)", {0, 1}}, {"not N = 3", {1, 2, 3, 4}}});
    }
  }
}

TEST(Query, AnswersLongAndDeepConditions) {
  // The count has to be even, so that the nots cancel out and leave N = 7. The third condition
  // opens two parentheses a time and is 40000 deep, where a call for each level could use up the
  // stack.
  constexpr size_t kTimes = 20000;
  QueriedTable table(kPeople, kIndexes);
  const std::vector<Case> cases = {
      {Repeat("ObjectID = 4 or ", kTimes) + "N = 3", {0, 4}},
      {Repeat("(ObjectID > 0 and ", kTimes) + "N = 7" + Repeat(")", kTimes), {1}},
      {Repeat("(N = 3 or (ObjectID < 2 and ", kTimes) + "N = 7" + Repeat("))", kTimes), {0, 1}},
      {Repeat("not (", kTimes) + "N = 7" + Repeat(")", kTimes), {1}}};
  for (const auto& [condition, rows] : cases) {
    EXPECT_EQ(table.Rows(condition), rows) << condition.substr(0, 40);
  }
}

TEST(Query, AnAnswerKeepsItsTableOpen) {
  const kit::TempFolder folder;
  const std::u16string path = kit::WriteTable(folder / "people.jvx", kPeople, kIndexes);
  for (const char16_t* condition : {u"P < 3", u"N IN (7, -7)", u"ObjectID between 1 and 2"}) {
    // The opened table is a temporary that ends with this statement, so the browser in the answer
    // has to keep what it needs alive. The rows are then read through a second opening.
    const Selection answer =
        OpenQueriedTable(path)->GetQueryProcessor()->Query(condition, Scanning::kAllowed);
    EXPECT_THAT(RowsOf(*OpenQueriedTable(path), *answer.browser), ElementsAre(1, 2));
  }
}

// QueryWithin accepts conditions that Query refuses when the records can decide them, such as N IN
// (-7, 2.5) and TRUE. Row 0 has N = 3 but is outside the selection. A condition that cannot be
// parsed still fails.
TEST(QueryWithin, LeavesToTheScanWhatOnlyTheIndexesRefuse) {
  QueriedTable table(kPeople, kIndexes);
  const auto within = [&](std::u16string_view condition) {
    const Selection answer = table->GetQueryProcessor()->QueryWithin(
        condition, Scanning::kAllowed, BrowseRecordIds({1, 2, 4}, *table->GetIdCracker()));
    return RowsOf(*table, *answer.browser);
  };
  EXPECT_THAT(within(u"N IN (3, 7)"), ElementsAre(1));
  EXPECT_THAT(within(u"UPPER(NAME) IN ('SMITH')"), ElementsAre(1));
  EXPECT_THAT(within(u"N IN (-7, 2.5) and TRUE"), ElementsAre(2));
  EXPECT_THAT([&] { within(u"N = = 1"); }, FailsWith(ErrorCode::kNotSupported));
}

TEST(StoredQueries, RunByIdWithTheirParameters) {
  QueriedTable table(kPeople, {{.field = "N", .queries = {"N = $Number"}},
                               {.field = "NAME", .queries = {"NAME = $Name"}}});
  const Counted<CSMQueryProcessorI> processor = table->GetQueryProcessor();
  CSMQueryParamsImpl params;
  // Query 1 is the one on NAME, and without a value for its parameter there is no answer at all.
  EXPECT_FALSE(processor->QueryStored(1, Scanning::kAllowed, params));

  params.SetValue(u"$Input", MakeCounted<CStringTypeImpl>(u"Smithers"));
  params.SetValue(u"$Name", MakeCounted<CStringTypeImpl>(u"Smithers"));
  const auto rows = [&](const std::optional<Selection>& answer) {
    return RowsOf(*table, *answer.value().browser);
  };
  // The NAME index also offers row 0, Smith, for Smithers; reading the records then narrows the
  // answer to row 3.
  EXPECT_FALSE(processor->QueryStored(1, Scanning::kRefused, params).value().exact);
  EXPECT_THAT(rows(processor->QueryStored(1, Scanning::kRefused, params)), testing::Contains(0));
  EXPECT_THAT(rows(processor->QueryStored(1, Scanning::kAllowed, params)), ElementsAre(3));
  // Row 3 is in block 1, so nothing is left within block 0.
  EXPECT_THAT(
      rows(processor->QueryStoredWithin(1, Scanning::kAllowed, params, BrowseBlockIds({0}))),
      IsEmpty());
  EXPECT_FALSE(processor->QueryStored(2, Scanning::kAllowed, params));
}

TEST(StoredQueries, AreFoundByTokensThenByNamesThenByText) {
  struct Owner : CountedObject {};
  const Counted<Owner> owner = MakeCounted<Owner>();
  QueriedTable table(kPeople, kIndexes);
  const Counted<CSMIndexI> indexes[] = {table->GetIndexes()->GetIndex(0),
                                        table->GetIndexes()->GetIndex(1),
                                        table->GetIndexes()->GetIndex(2)};
  CSMStoredQueriesImpl queries(*owner);
  // Add reports whether it took the query. The refused one uses up no id, so the like query gets
  // id 1, and GetAt does not count the one added for its index alone.
  EXPECT_TRUE(queries.Add(u"Street = $Name", nullptr, *indexes[0]));
  EXPECT_FALSE(queries.Add(u"Street != $Name", nullptr, *indexes[0]));
  EXPECT_TRUE(queries.Add(u"Street like $Name", nullptr, *indexes[1]));
  queries.AddIndexOnly(u"STREET = $Name", *indexes[2]);

  // Spacing and the case of like do not matter, nor does the side the parameter is on. The case of
  // the field does: street misses Street and falls through to STREET, which matches as text in
  // either case.
  EXPECT_EQ(queries.GetIndex(u"Street  LIKE $Name"), indexes[1]);
  EXPECT_EQ(queries.GetIndex(u"$Name = Street"), indexes[0]);
  EXPECT_EQ(queries.GetIndex(u"street = $Name"), indexes[2]);
  EXPECT_FALSE(queries.GetIndex(u"Street = $Name and City = $City"));
  EXPECT_FALSE(queries.GetKeyCalc(u"Street = $Name"));

  EXPECT_FALSE(queries.GetAt(2));
  EXPECT_EQ(queries.GetAt(1)->GetId(), 1);
  EXPECT_EQ(queries.GetAt(1)->GetParameterName(0), u"$Name");
  EXPECT_FALSE(queries.GetAt(1)->GetParameterName(1));
}

TEST(ObjectIdIndex, AnswersKeysAndParametersLikeAnyIndex) {
  QueriedTable table(kPeople);
  const Counted<CSMIndexesI> indexes = table->GetIndexes();
  const Counted<CSMIndexI> index = indexes->GetIndex(0);
  const Counted<CSMFieldKeyCalcI> key_calc = indexes->GetFieldKeyCalc(0);
  EXPECT_EQ(key_calc->GetInputField(), table->GetOidField());
  const auto rows = [&](CIndObjIDBrowserI& keys) { return RowsOf(*table, *index->FindAny(keys)); };
  EXPECT_THAT(rows(*key_calc->CalcKeysForValue(CINT32TypeImpl(4))), ElementsAre(4));
  // A real is not taken as a value here, though the parameter below accepts 2.0.
  EXPECT_FALSE(key_calc->CalcKeysForValue(CFLOAT64TypeImpl(4)));
  // No record has id 5, and Find returns nothing. FindWithin, given an existing id outside its
  // blocks, returns an empty browser instead.
  EXPECT_FALSE(index->Find(5));
  EXPECT_THAT(RowsOf(*table, *index->FindWithin(4, BrowseBlockIds({0}))), IsEmpty());

  CSMQueryParamsImpl params;
  EXPECT_FALSE(indexes->GetKeyCalc(0)->CalcKeys(params));
  // No record has an id with a fraction.
  for (const auto& [number, keys] :
       {std::pair{2.0, std::vector<uint64_t>{2}}, {2.5, {}}, {0.25, {}}}) {
    // A missing or negative parameter gives no keys object, while a fraction gives an object with
    // no keys in it.
    params.SetValue(u"$OID", MakeCounted<CFLOAT64TypeImpl>(number));
    const Counted<CIndObjIDBrowserI> found = indexes->GetKeyCalc(0)->CalcKeys(params);
    std::vector<uint64_t> found_keys;
    for (found->Reset(); const auto key = found->Next();) found_keys.push_back(*key);
    EXPECT_EQ(found_keys, keys) << number;
  }
  params.SetValue(u"$OID", MakeCounted<CFLOAT64TypeImpl>(-1));
  EXPECT_FALSE(indexes->GetKeyCalc(0)->CalcKeys(params));

  // A default-constructed bound is null and is passed over. The least of the others decides, so
  // the clause asks for ids above 1 and finds 2 to 4.
  const CUINT32TypeImpl null, one(1), three(3);
  const CRDataType* const bounds[] = {&three, &null, &one};
  const Selection above =
      index->GetClauseIndex()->FindByClause(ClauseKind::kGreater, bounds).value();
  EXPECT_THAT(RowsOf(*table, *above.browser), ElementsAre(2, 3, 4));
}

}  // namespace
}  // namespace jvx
