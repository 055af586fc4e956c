/*
 * Follows a formula text through its stages: the tokenizer cuts it up, the compiler reorders the
 * tokens into a postfix program, and the evaluator computes a 64-bit result. Spell and Postfix
 * turn the intermediate results into short texts, so that a table of cases shows order, precedence
 * and the stage that refused. Further tests cover dates, tolerant comparison of reals, integer
 * limits and LIKE patterns.
 */
#include <gmock/gmock.h>

#include <algorithm>
#include <cmath>
#include <ctime>
#include <limits>
#include <string>

#include "base/error_matchers.h"
#include "base/text/conversion.h"
#include "formula/language/compiler.h"
#include "formula/language/formula_parser.h"
#include "formula/language/operators.h"
#include "formula/language/vocabulary.h"

namespace jvx::QFormulaParser {
namespace {

using testing::ElementsAre;

// The fixed calendar makes current_date the same on every run.
std::optional<TokenizedFormula> Tokenize(std::string_view text) {
  const Calendar leap_day = [] { return DateParts{.year = 2004, .month = 2, .day = 29}; };
  return TokenizeFormula(FromUtf8(text), Comparisons::kAllowed, leap_day);
}

// Negations start with !, the unary minus is "neg", and functions show their argument counts.
std::string Spell(const std::vector<CToken>& tokens) {
  std::string all;
  for (const CToken& token : tokens) {
    if (!all.empty()) all += ' ';
    if (token.code == TokenCode::kNotLike || token.code == TokenCode::kNotBetween ||
        token.code == TokenCode::kNotNull || token.function == FunctionId::kNotIn) {
      all += '!';
    }
    all += token.code == TokenCode::kNegate ? "neg" : ToUtf8(token.text);
    if (token.role == TokenRole::kFunction) all += ':' + std::to_string(token.argument_count);
  }
  return all;
}

// The two failure texts tell the stages apart: "bad token" comes from the tokenizer, "bad syntax"
// from the compiler.
std::string Postfix(std::string_view text) {
  const auto tokenized = Tokenize(text);
  if (!tokenized) return "bad token";
  const auto program = Compile(tokenized->tokens);
  return program ? Spell(*program) : "bad syntax";
}

TEST(FormulaCompiler, WritesPostfixPrograms) {
  // The bitwise operators bind tighter than the arithmetic ones: a*b|c&d^e is a * ((b | (c & d)) ^
  // e). So does IN: a + b not in (...) tests b alone and then adds a. The count after a name
  // covers the listed arguments, so !in:3 leaves out the tested operand. The first AND after
  // BETWEEN belongs to it, and a later one joins conditions.
  const std::pair<const char*, const char*> cases[] = {
      {" \t", ""},
      {"a + b * c - d", "a b c * + d -"},
      {"a*b|c&d^e", "a b c d & | e ^ *"},
      {"NOT a<=b Or c<>d AND e>=f", "a b <= not c d <> e f >= and or"},
      {"-a * -b - (c) - ~-1", "a neg b neg * c - 1 neg ~ -"},
      {"p and x between a + 1 and b or q", "p x a 1 + b between and q or"},
      {"x not between 1 and 5", "x 1 5 !between"},
      {"x not like 'a%' and x is not null", "x a% !like x !NULL is and"},
      {"a + b not in (1, -2, MOD(3, 4))", "a b 1 2 neg 3 4 MOD:2 !in:3 +"},
      {"Abs() + abs((1))", "Abs:0 1 abs:1 +"},
      {"a = 1 and TRUE", "a 1 = TRUE and"},
      {R"('It''s' + 'It\'s' + 'a\b' + '')", R"(It's It's + a\b +  +)"},
      {R"("a \"b\" \c" = "House")", R"(a "b" \c House =)"},
      // Names that start like keywords.
      {"notes + ORDER_ID + ISO + nullable + dates", "notes ORDER_ID + ISO + nullable + dates +"},
      {"IsEqualUncertain(a, b, 1)", "a b 1 IsEqualUncertain:3"},
      {"not(a)or(b)", "a not b or"},
  };
  for (const auto& [text, program] : cases) EXPECT_EQ(Postfix(text), program) << text;
}

TEST(FormulaCompiler, RefusesBadTexts) {
  // These fail before any grammar is applied: unknown characters, open quotes, or two neighbours
  // that may not meet. In 'a\' the backslash escapes the closing quote, so the string never ends.
  // TRUE may not stand beside a comparison sign, though "a = 1 and TRUE" is accepted above.
  for (const char* text : {"a != 1", "a == 1", "'open", R"('a\')", "\"open", "é = 1", "a\x1C= 1",
                           "flag = TRUE", "TRUE = flag", "not -x < 0", "a +", "ABS 1", "ABS(1,)",
                           "House = 1", "HouseRange(a) + Combine(b)"}) {
    EXPECT_EQ(Postfix(text), "bad token") << text;
  }
  // Here each token is acceptable and the arrangement or a date's value is not. For the wrapped
  // numbers, 67436 - 65536 is 1900 and 65559 - 65536 is 23, a valid year and hour, so the range
  // has to be checked before narrowing.
  for (const char* text :
       {"1 2", "1.2.3", "12abc", "t.c = 1", "(a + b", "a + b)", "a , b", "(a, b)", "ABS((a, b))",
        "f(a)", "ABS", "1 ABS(2)", "IN (1)", "= 1", "x between 1", "x between 1 between 2 and 3",
        "date '1899-12-31'", "date '2004-13-01'", "date '2004-1-1 24:0:0'", "date '2004-1-1 1:2'",
        // Numbers that would wrap around in 16 bits to valid ones.
        "date '67436-1-1'", "date '2004-65548-1'", "date '2004-1-65537'",
        "date '2004-1-1 65559:0:0'", "date '2004-1-1 0:0:99999999999999999999'"}) {
    EXPECT_EQ(Postfix(text), "bad syntax") << text;
  }
  EXPECT_FALSE(TokenizeFormula(u"a <= 1", Comparisons::kRefused));
  EXPECT_TRUE(TokenizeFormula(u"a like 'b'", Comparisons::kRefused));
}

TEST(FormulaTokenizer, AllowsFortyEightPairsOfClasses) {
  // Row n lists the classes that may follow class n, with A for class 10, which has no row since
  // it is tried as a follower only. The first row says that 3, 4, 6 and 10 may follow class 0. The
  // lengths add up to the 48 of the test's name.
  const std::string followers[] = {"346A", "1234689A", "012357", "134689A", "01257",
                                   "0125", "01257",    "127",    "127",     "127"};
  for (int first = 0; first < 10; ++first) {
    std::string allowed;
    for (int second = 0; second <= 10; ++second) {
      if (MayFollow(SyntaxClass(first), SyntaxClass(second))) allowed += "0123456789A"[second];
    }
    EXPECT_EQ(allowed, followers[first]) << first;
  }
}

TEST(FormulaTokenizer, ListsEachNameOnceUnderItsFirstSpelling) {
  // Names match without regard to case, by full folding, so STRASSE is the same field as straße.
  // The quoted 'b' is a constant; the b in the list comes from the bare name.
  const auto formula = Tokenize(R"(Name = 'b' or "NAME" = $p or b = $P or "straße" = STRASSE)");
  EXPECT_THAT(formula->field_names, ElementsAre(u"Name", u"b", u"straße"));
  EXPECT_THAT(formula->parameter_names, ElementsAre(u"$p"));
  EXPECT_EQ(Spell(formula->tokens), "Name = b or Name = $p or b = $p or straße = straße");
}

TEST(FormulaTokenizer, ReadsDates) {
  constexpr int64_t kLeapDay = 1078012800;
  constexpr int64_t kDay = 86400;
  // Seconds count from 1970-01-01, and kLeapDay is 12477 days after it. Days and months slightly
  // out of range carry over: February 31 is two days past the 29th, March 0 is the 29th, and month
  // 0 of 1970 is December 1969, which gives -kDay. The time 1:2:3 adds 3600 + 120 + 3 seconds.
  const std::pair<const char*, int64_t> cases[] = {
      {"date '2004-2-29'", kLeapDay},
      {"date '0000000002004-02-029'", kLeapDay},
      {"current_date", kLeapDay},
      {"DATE' 2004 - 02 - 29  1 : 2 : 3 '", kLeapDay + 3723},
      {"date '2004-02-31'", kLeapDay + 2 * kDay},
      {"date '2004-3-0'", kLeapDay},
      {"date '1970-0-31'", -kDay},
      {"date '1900-1-1'", -2208988800},
  };
  for (const auto& [text, seconds] : cases) {
    const auto tokens = Tokenize(text).value().tokens;
    ASSERT_EQ(tokens.size(), 1u) << text;
    EXPECT_EQ(tokens[0].code, TokenCode::kConstant) << text;
    EXPECT_EQ(tokens[0].date, seconds) << text;
  }
  // Whatever the zone, today began within two days of now.
  EXPECT_LT(std::abs(MakeDateTime(LocalToday()).integer - std::time(nullptr)), 2 * kDay);
}

uint64_t Evaluate(std::string_view text) {
  CFormulaParser parser;
  EXPECT_TRUE(parser.Load(FromUtf8(text), Comparisons::kAllowed)) << text;
  return parser.Evaluate();
}

TEST(FormulaEvaluator, Computes) {
  // Integers are computed without a sign but compared with one. So -7 / 2 is (2^64 - 7) / 2,
  // rounded down, while -1 < 0 holds. A real result is cut toward zero, 2.5 to 2 and -2.5 to -2,
  // and stops at UINT64_MAX when too large. Dividing by zero gives 0.
  const std::pair<const char*, uint64_t> cases[] = {
      {"5", 5},
      {"TRUE", 1},
      {"(1 + 2) * 3", 9},
      {"2 | 1 * 2", 6},
      {"7 ^ 6 & ~2", 3},
      {"1 - 2", UINT64_MAX},
      {"-7 / 2", 9223372036854775804},
      {"7 / 0 + 7.0 / 0", 0},
      {".5 * 5.", 2},
      {"-2.5", UINT64_MAX - 1},
      {"10000000000000000000.0", 10000000000000000000u},
      {"100000000000000000000.0", UINT64_MAX},
      {"-1 < 0 and 3000000000 > 5 and not 4294967296 = 0", 1},
      {"0.1 + 0.2 = 0.3", 1},
      {"1 = 1.0000001 or 'abc' = 'ABC' or FALSE", 0},
      {"date '2004-01-02' > date '2004-01-01'", 1},
      {"x is NULL or x is not NULL", 0},
      {"1 + House(7)", 1},
  };
  for (const auto& [text, value] : cases) EXPECT_EQ(Evaluate(text), value) << text;
}

// The run is whole: each real just outside it compares unequal. Zero, the infinities and NaN have
// no neighbours within their tolerance.
TEST(FormulaEvaluator, FindsEveryRealWithinTheToleranceOfAnother) {
  constexpr double kInfinity = std::numeric_limits<double>::infinity();
  for (const double real : {1.0, 2.0, 3.0, 0.3, -1e300, 1125899906842624.0, 4.9e-324}) {
    SCOPED_TRACE(real);
    const std::vector<double> equal = RealsEqualTo(real);
    ASSERT_FALSE(equal.empty());
    // The checks below take front and back as the ends of the run, which holds only if it is
    // sorted.
    EXPECT_TRUE(std::is_sorted(equal.begin(), equal.end()));
    EXPECT_THAT(equal, testing::Contains(real));
    EXPECT_LE(equal.size(), 17);
    const auto order = [&](double other) {
      return OrderValues(COperandValue::Real(other), COperandValue::Real(real),
                         LetterCase::kRespected);
    };
    for (const double other : equal) EXPECT_TRUE(std::is_eq(order(other))) << other;
    // One step beyond either end must already compare as unequal, or the list would be missing a
    // value.
    EXPECT_TRUE(std::is_lt(order(std::nextafter(equal.front(), -kInfinity))));
    EXPECT_TRUE(std::is_gt(order(std::nextafter(equal.back(), kInfinity))));
  }
  // Doubles below 1.0 lie half as far apart as those above it, so these two differ unevenly from
  // 1.0 although each is two steps away.
  EXPECT_THAT(RealsEqualTo(1.0), testing::IsSupersetOf({0.9999999999999998, 1.0000000000000004}));
  EXPECT_THAT(RealsEqualTo(0.0), ElementsAre(0.0));
  EXPECT_THAT(RealsEqualTo(kInfinity), ElementsAre(kInfinity));
  EXPECT_THAT(RealsEqualTo(-kInfinity), ElementsAre(-kInfinity));
  // NaN equals nothing, itself included, so the run is empty.
  EXPECT_THAT(RealsEqualTo(std::nan("")), testing::IsEmpty());
}

TEST(FormulaEvaluator, FailsForOperandsThatMakeNoSense) {
  // All of these load; they fail when evaluated. Strings can be tested for equality but not
  // ordered or matched, and a field has no value here, though "x is NULL" can be computed.
  for (const char* text :
       {"", "()", "1 + ()", "x", "'a'", "x + 1", "1.5 | 1", "~1.5", "1 and 2", "not 1", "1 = 'a'",
        "'a' < 'b'", "'a' like 'a'", "2 between 1 and 5", "between 1 and 5", "1 is NULL"}) {
    EXPECT_THAT([&] { Evaluate(text); }, FailsWith(ErrorCode::kNotSupported)) << text;
  }
}

// The digits are read with wrap-around, so the conditions refuse a number that has no value of
// their 64-bit integers; the least one is written with a minus.
TEST(FormulaEvaluator, KnowsWhetherItsIntegersFitSixtyFourBits) {
  // Brings IntegersFit into public reach for the test.
  struct Engine : CFormulaParser {
    using CFormulaParser::IntegersFit;
  };
  // The largest integer is 9223372036854775807. One more is accepted only under an odd number of
  // minus signs, with or without parentheses, so -- fails and --- passes; a subtraction does not
  // count as a sign. Reals have no such limit. 18446744073709551617 is 2^64 + 1 and would wrap to
  // a harmless-looking 1.
  const std::pair<const char*, bool> cases[] = {
      {"9223372036854775807 + 0009223372036854775807", true},
      {"-9223372036854775808 < -(9223372036854775808) * - 9223372036854775807", true},
      {"9223372036854775808.0 + 99999999999999999999999.5", true},
      {"9223372036854775808", false},
      {"-9223372036854775809", false},
      {"9223372036854775808 * -1", false},
      {"0 - 9223372036854775808", false},
      {"~9223372036854775808", false},
      {"-(9223372036854775808 + 0)", false},
      {"--9223372036854775808", false},
      {"-(-9223372036854775808)", false},
      {"---9223372036854775808 + --9223372036854775807", true},
      {"ROUND(1.5, 18446744073709551617)", false},
      {"x IN (1, 18446744073709551724)", false},
  };
  for (const auto& [text, fit] : cases) {
    Engine engine;
    ASSERT_TRUE(engine.Load(FromUtf8(text), Comparisons::kAllowed)) << text;
    EXPECT_EQ(engine.IntegersFit(), fit) << text;
  }
}

TEST(FormulaEvaluator, KeepsItsProgramUntilAnotherLoads) {
  CFormulaParser parser;
  ASSERT_TRUE(parser.Load(u"1 + 2", Comparisons::kAllowed));
  // A failed load must leave the earlier program usable, so Evaluate still gives 1 + 2.
  EXPECT_FALSE(parser.Load(u"x 2", Comparisons::kAllowed));
  EXPECT_EQ(parser.Evaluate(), 3u);
  // The program held one value, which Evaluate has consumed.
  EXPECT_EQ(parser.EvaluateNext(), std::nullopt);
  ASSERT_TRUE(parser.Load(u"2 * 3 * 4", Comparisons::kAllowed));
  EXPECT_EQ(parser.Evaluate(), 24u);
}

TEST(FormulaEvaluator, TakesAnyDepth) {
  // Thirty thousand open parentheses would exhaust the stack if compiling or evaluating recursed
  // once per level. The sum is one per level plus the final 0.
  constexpr size_t kDepth = 30000;
  std::string text;
  for (size_t i = 0; i < kDepth; ++i) text += "1+(";
  EXPECT_EQ(Evaluate(text + "0" + std::string(kDepth, ')')), kDepth);
}

TEST(LikePattern, MatchesWholeTextsByCharacters) {
  // An underscore takes one character, not one UTF-16 unit: the emoji is a surrogate pair, yet _
  // matches it whole and %__ does not. In the last case the text has no b, and a matcher that
  // retried every split among the many % signs would practically never finish.
  const std::tuple<std::u16string, std::u16string, bool> cases[] = {
      {u"", u"", true},
      {u"", u"a", false},
      {u"%%", u"", true},
      {u"Sm_th%", u"Smithers", true},
      {u"Sm_th", u"Smithers", false},
      {u"a", u"A", false},
      {u"%ab", u"aab", true},
      {u"%a%_b", u"xab", false},
      {u"%a%_b", u"xabab", true},
      {u"_", u"😀", true},
      {u"%__", u"😀", false},
      {u"%😀_", u"😁😀a", true},
      {u"%a%a%a%a%a%a%a%a%a%a%a%a%b", std::u16string(500, u'a'), false},
  };
  for (const auto& [pattern, text, matches] : cases) {
    EXPECT_EQ(MatchLikePattern(pattern, text), matches) << ToUtf8(pattern + u" on " + text);
  }
}

}  // namespace
}  // namespace jvx::QFormulaParser
