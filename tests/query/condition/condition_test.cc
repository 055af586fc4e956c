/*
 * Checks conditions on the fields of a record, from their text to their answer. ParseQueryText
 * turns the text into items, BuildQueryOperTree makes a tree of them, Bind tells the tree where
 * its fields stand in a record, and Test answers for one record. The fixture takes these steps in
 * that order and gives an empty answer when one of the first two refuses. The last test calls the
 * wildcard matcher on its own.
 */
#include <gtest/gtest.h>

#include <string>

#include "base/scoped_locale.h"
#include "query/condition/tree_builder.h"
#include "query/condition/wildcard.h"
#include "values/fake_record.h"

namespace jvx {
namespace {

using Text = std::u16string;
using ::testing::PrintToString;

Text Repeat(std::u16string_view text, size_t count) {
  Text result;
  while (count-- > 0) result += text;
  return result;
}

class Condition : public ::testing::Test {
 protected:
  // The order gives the ids: S is 10, S2 11, X 12, Y 13, D 14 and G 15. The date counts month and
  // day from 0, so {2004, 0, 30} is 1/31/2004.
  Condition() {
    Add(u"S", CStringFFact{}, TextValue(u" main-street "));
    Add(u"S2", CStringFFact{}, TextValue(u"MAIN*"));
    Add(u"X", CINT32FFact{}, Int32Value(3120));
    Add(u"Y", CFLOAT64FFact{}, Float64Value(2.5));
    Add(u"D", CDateFFact{}, ValueOf(DateValue{2004, 0, 30}));
    Add(u"G", CShpF64FFact{}, NullValue<CStShapeF64TImpl>());
  }

  // Ids are 10, 11, ...
  void Add(const Text& name, const auto& type, Counted<CRDataType> value) {
    // Taken before the field is added, which raises the count. Fields, positions and values grow
    // together and must stay in the same order.
    const uint32_t id = 10 + fields_.FieldCount();
    fields_.Add(name, id, *type.CreateField());
    positions_.Add(id);
    record_.values.push_back(std::move(value));
  }

  // Empty when the condition is refused.
  std::optional<bool> Answer(const Text& text) {
    const auto parsed = ParseQueryText(text, fields_);
    const QueryOperator tree = parsed ? BuildQueryOperTree(*parsed, fields_) : nullptr;
    if (!tree) return std::nullopt;
    EXPECT_TRUE(tree->Bind(positions_));
    return tree->Test(record_);
  }

  void Expect(std::optional<bool> answer, std::initializer_list<Text> texts) {
    for (const Text& text : texts) EXPECT_EQ(Answer(text), answer) << PrintToString(text);
  }

  // T and F stand for a true and a false comparison, and lower case for the keywords.
  void ExpectLogic(std::optional<bool> answer, std::initializer_list<Text> sketches) {
    for (const Text& sketch : sketches) {
      Text text;
      for (const char16_t unit : sketch) {
        text += unit == u'T' ? uR"(X>"0")" : unit == u'F' ? uR"(X<"0")" : Text(1, unit);
      }
      EXPECT_EQ(Answer(text), answer) << PrintToString(sketch.substr(0, 60));
    }
  }

  const ScopedThreadLocale english_{"en", "US"};
  QueryFieldList fields_;
  CID2PosImpl positions_;
  FakeRecord record_;
};

TEST_F(Condition, ReadsItems) {
  using enum QueryCode;
  constexpr auto kValue = QueryItemClass::kValueComparison;
  // An item holds its values in one text: the bounds of a range are joined by "..", the values of
  // a list by "|". An escaped quote or backslash loses the backslash before it.
  const std::pair<Text, CQryItemImpl> cases[] = {
      {uR"( s like "Main" )", {kValue, kEqual, {10}, u"Main"}},
      {uR"(S2<>"")", {kValue, kNotEqual, {11}, u""}},
      {uR"("3" > X)", {kValue, kGreater, {12}, u"3"}},
      {uR"(X BETWEEN "30"AND "50")", {kValue, kBetween, {12}, u"30..50"}},
      {uR"(S in ( "A" , "B","C" ))", {kValue, kIn, {10}, u"A|B|C"}},
      {uR"(S = "a\"b\\\\")", {kValue, kEqual, {10}, uR"(a"b\\)"}},
      {u"X>=Y", {QueryItemClass::kFieldComparison, kGreaterOrEqual, {12, 13}}},
  };
  for (const auto& [text, item] : cases) {
    const auto parsed = ParseQueryText(text, fields_);
    EXPECT_TRUE(parsed && parsed->items == std::vector{item}) << PrintToString(text);
  }
}

TEST_F(Condition, RefusesBadSyntax) {
  // ISEMPTY needs a value although it ignores it, a number needs quotes, the AND of a range must
  // be in capitals, and a backslash before b is refused.
  for (const Text& text : std::initializer_list<Text>{
           u"", u"  ", u"S", u"S =", u"S ISEMPTY", uR"(Z = "1")", uR"(SX = "1")", u"X = 1",
           uR"("1" = "1")", uR"(S = "a)", uR"(S = "a\")", uR"(S = "a\b")", uR"(S = "a\)",
           uR"(X BETWEEN "3" and "5")", uR"(X BETWEEN "3" AND)", uR"(S IN "a")",
           uR"(S IN ("a" "b"))", uR"(S IN ("a",))", u"S > \"" + Text(261, u'a') + u"\""}) {
    EXPECT_FALSE(ParseQueryText(text, fields_)) << PrintToString(text);
  }
  EXPECT_TRUE(ParseQueryText(u"S > \"" + Text(260, u'a') + u"\"", fields_));
}

TEST_F(Condition, CollectsEachFieldOnceAndBindsOnlyToAllOfThem) {
  const auto parsed = ParseQueryText(uR"(Y > X OR NOT S = "a" AND Y = "1")", fields_);
  CID2PosImpl used;
  used.Add(12);
  const QueryOperator tree = BuildQueryOperTree(*parsed, fields_);
  EXPECT_FALSE(tree->Bind(used));
  parsed->CollectFields(used);
  // 12 was there before and is not added again; 13 and 10 follow in the order of the text.
  EXPECT_EQ(std::vector(used.ids().begin(), used.ids().end()), (std::vector<uint32_t>{12, 13, 10}));
  EXPECT_TRUE(tree->Bind(used));
}

TEST_F(Condition, ComparesStrings) {
  // Neither case nor the blanks around a text count, and =, <> and IN take wildcards. The hyphen
  // separates words, so "street" is a word and "mai" is not.
  Expect(true, {uR"(S = " MAIN-Street")", uR"(S = "main*")", uR"(S <> "main?")", uR"(S > "main")",
                uR"(S >= "main-street")", uR"(S < "N")", uR"(S BEGIN "Mai")", uR"(S BEGIN "")",
                uR"(S CONTAIN "n-s")", uR"(S NOT_CONTAIN "x")", uR"(S CONTAIN_WORD "street")",
                uR"(S NOTEMPTY "")", uR"(S BETWEEN "m" AND "n")", uR"(S IN ("a", "", " *eet "))"});
  Expect(false, {uR"(S = "main")", uR"(S <= "main")", uR"(S BEGIN "ain")", uR"(S ISEMPTY "")",
                 uR"(S CONTAIN_WORD "mai")", uR"(S NOT_BETWEEN "m" AND "n")", uR"(S IN (""))"});

  record_.values[0] = NullValue<CStringTypeImpl>();
  Expect(true, {uR"(S ISEMPTY "x")", uR"(S = "")"});
}

TEST_F(Condition, CopesWithTextsThatGrowInUpperCase) {
  // In upper case this becomes STRASSE, which is why *SSE matches. The limit of 255 counts the
  // units before that step: 255 of these letters grow to 510.
  record_.values[0] = TextValue(u"straße");
  Expect(true, {uR"(S = "Straße" AND X = "3120")", uR"(S = "*SSE")"});
  record_.values[0] = TextValue(Text(255, u'ß'));
  Expect(true, {u"S = \"" + Text(255, u'ß') + u"\""});
}

TEST_F(Condition, ComparesNumbersAndDates) {
  // X > "999" holds for numbers only, as the text "3120" sorts before "999"; CONTAIN, however,
  // looks at the digits. The bounds belong to their range.
  Expect(true,
         {uR"(Y = "2.50")", uR"(Y BETWEEN "2.5" AND " 2.5 ")", uR"(Y NOT_BETWEEN "1" AND "2")",
          uR"(X IN ("1", "", "3120"))", uR"(X > "999")", uR"(X CONTAIN "12")",
          uR"(D = "1/31/2004")", uR"(D < "2/1/2004")", uR"(D > "12/31/2003")",
          uR"(D BETWEEN "1/1/2004" AND "1/31/2004")", uR"(D IN ("1/1/2000", "1/31/2004"))"});
  Expect(false, {uR"(Y <> "2.5")", uR"(Y >= "2.6")", uR"(X <= "3119")", uR"(D <= "1/30/2004")"});

  // The null hides the 7 and compares as 0.
  const Counted<CINT32TypeImpl> null = MakeCounted<CINT32TypeImpl>(7);
  null->SetNull();
  record_.values[2] = null;
  Expect(true, {uR"(X = "0")"});
}

TEST_F(Condition, ComparesTwoFields) {
  // The right side is the pattern: MAIN* in S2 matches S, but not the other way round. Numbers are
  // compared as numbers, while a number and a string are compared as texts, so 10 < "9" holds
  // below. For the shape, <> holds even against itself.
  Expect(true, {u"S = S2", u"S >= S2", u"S2 <> S", u"X > Y", u"Y <= Y", u"X < S", u"G <> G"});
  Expect(false, {u"S2 = S", u"X <= Y", u"X = Y", u"G >= G"});
  record_.values[2] = Int32Value(10);
  record_.values[0] = TextValue(u"9");
  Expect(true, {u"X > Y", u"X < S"});
}

TEST_F(Condition, RefusesWhatAFieldDoesNotSupport) {
  // A single number may not end in a blank, though a bound of a range may, and a list takes "" but
  // not a blank. A bound may not hold "..", which joins the two.
  Expect(std::nullopt, {uR"(X BEGIN "1")", uR"(X NOT_CONTAIN "1")", uR"(D ISEMPTY "")",
                        uR"(G = "1")", u"S BEGIN S2", u"X AND Y", uR"(Y = "2.5x")",
                        uR"(Y = "2.5 ")", uR"(D = "soon")", uR"(X IN ("1", " ", "2"))",
                        uR"(S BETWEEN "a..b" AND "c")", u"=", u"S = \"" + Text(256, u'a') + u"\""});
}

// The texts of = and <> on strings, and every list and range as a whole (its values joined by one
// unit, a range's bounds by two), hold at most 255 UTF-16 units; any other value 260.
TEST_F(Condition, LimitsTheTextsOfItsValuesInUtf16Units) {
  const auto quoted = [](const Text& value) { return u"\"" + value + u"\""; };
  const auto padded = [](std::u16string_view value, size_t units) {
    return Text(units - value.size(), u' ') + Text(value);
  };
  // 254 units, as each smile takes two: the letter makes it 255, another smile 256.
  const Text smiles = Repeat(u"😀", 127);
  // Most pairs sit on both sides of the limit. The list has 253 + 1 + 1 = 255 units and the range
  // of D 245 + 2 + 8 = 255; one more is refused.
  const std::pair<Text, std::optional<bool>> cases[] = {
      {u"S = " + quoted(Text(255, u'a')), false},
      {u"S = " + quoted(Text(256, u'a')), std::nullopt},
      {u"S LIKE " + quoted(Text(256, u'a')), std::nullopt},
      {u"S <> " + quoted(Text(255, u'a')), true},
      {u"S <> " + quoted(Text(256, u'a')), std::nullopt},
      {u"S = " + quoted(smiles + u"a"), false},
      {u"S = " + quoted(smiles + u"😀"), std::nullopt},
      {u"X = " + quoted(padded(u"3120", 260)), true},
      {u"S > " + quoted(Text(260, u'a')), true},
      {u"S CONTAIN " + quoted(Text(260, u'a')), false},
      {u"S IN (" + quoted(Text(253, u'a')) + u", \"b\")", false},
      {u"S IN (" + quoted(Text(254, u'a')) + u", \"b\")", std::nullopt},
      {u"X IN (" + quoted(padded(u"3120", 255)) + u")", true},
      {u"X IN (" + quoted(padded(u"3120", 256)) + u")", std::nullopt},
      {u"D IN (" + quoted(padded(u"1/31/2004", 255)) + u")", true},
      {u"D IN (" + quoted(padded(u"1/31/2004", 256)) + u")", std::nullopt},
      {u"Y BETWEEN " + quoted(padded(u"2", 252)) + u" AND \"3\"", true},
      {u"Y BETWEEN " + quoted(padded(u"2", 253)) + u" AND \"3\"", std::nullopt},
      {u"D NOT_BETWEEN " + quoted(padded(u"1/1/2004", 245)) + u" AND \"1/2/2004\"", true},
      {u"D NOT_BETWEEN " + quoted(padded(u"1/1/2004", 246)) + u" AND \"1/2/2004\"", std::nullopt},
  };
  for (const auto& [text, answer] : cases) Expect(answer, {text});
}

TEST_F(Condition, AnUnreadableValueMakesNegationsAndRangesTrue) {
  record_.values[0] = TextValue(Text(256, u'a'));
  record_.values[2] = nullptr;
  // The text of 256 units and the null pointer can't be read. X >= "1" and X <= "0" then hold
  // together, as negations of < and >. Between two fields, >= does not hold.
  Expect(true, {uR"(S <> "a*")", uR"(S BETWEEN "x" AND "y")", uR"(S CONTAIN "a")", uR"(X >= "1")",
                uR"(X <= "0")", u"X <> Y"});
  Expect(false, {uR"(S = "a*")", uR"(S BEGIN "a")", uR"(X NOT_BETWEEN "1" AND "2")", u"X >= Y"});
}

TEST_F(Condition, GroupsLogic) {
  // "and" binds tighter than "or". The words not_and and not_or negate their right side, which
  // takes in the rest of a chain: T not_and T not_and T means T and not (T and not T). A bracket
  // left open or closed once too often is accepted here.
  ExpectLogic(true, {u"T or T and F", u"F and T or T and T", u"not not T", u"not T or T",
                     u"T not_and T not_and T", u"F not_or T and F", u"not (T and F)", u"(T",
                     u"F ) or T", u"T (and T)", u"Tand T"});
  ExpectLogic(false, {u"(T or T) and F", u"not F and F", u"T not_and T", u"F not_or F or T"});
  ExpectLogic(std::nullopt, {u"T T", u"(T) T", u"and T", u"T and", u"T and or T", u"not",
                             u"T not T", u"(", u"T (", u"()", u")", u"not )", u"T and )"});
}

TEST_F(Condition, TestsTheRightSideOnlyWhenItDecides) {
  ExpectLogic(true, {u"T or T", u"T not_or T"});
  ExpectLogic(false, {u"F and T", u"F not_and T"});
  // One read for each of the four conditions: a left T settles "or" and not_or, a left F settles
  // "and" and not_and.
  EXPECT_EQ(record_.reads, 4);
}

TEST_F(Condition, RefusesTreesThatWouldExhaustTheStack) {
  // 400 links are still answered; 20000 must be refused, not followed down by recursion.
  ExpectLogic(true, {Repeat(u"F or ", 400) + u"T"});
  ExpectLogic(std::nullopt, {Repeat(u"F or ", 20000) + u"T", Repeat(u"(", 20000) + u"T",
                             Repeat(u"not ", 20000) + u"T", u"T" + Repeat(u"(or T)", 20000)});
}

TEST(Wildcards, MatchByAForwardScan) {
  using Cases = std::initializer_list<std::pair<Text, Text>>;
  for (const auto& [pattern, value] : Cases{{u"", u""},
                                            {u"*", u""},
                                            {u"??", u"AB"},
                                            {u"*A", u"ABA"},
                                            {u"A*B", u"AB"},
                                            {u"A*B", u"AXBYB"},
                                            {u"*ABA", u"XABA"},
                                            {u"A?C*", u"ABCD"},
                                            {u"**X", u"*X"},
                                            {u"**X", u"_X"},
                                            {u"***", u"*A"}}) {
    EXPECT_TRUE(MatchWildcardPatternEsc(value, pattern)) << PrintToString(pattern);
  }
  // The scan does not go back: in ABABA, *ABA takes the first ABA, and the BA that is left holds
  // no other. Case counts here, so texts have to be folded before the call. A double star stands
  // for one * or _, not for A.
  for (const auto& [pattern, value] : Cases{{u"a", u"A"},
                                            {u"A", u"AA"},
                                            {u"?", u""},
                                            {u"??", u"ABC"},
                                            {u"*A", u"BAB"},
                                            {u"A*B", u"AXBY"},
                                            {u"*ABA", u"ABABA"},
                                            {u"*A?B", u"AXAYB"},
                                            {u"**X", u"AX"},
                                            {u"***", Text(256, u'*')}}) {
    EXPECT_FALSE(MatchWildcardPatternEsc(value, pattern)) << PrintToString(pattern);
  }
}

}  // namespace
}  // namespace jvx
