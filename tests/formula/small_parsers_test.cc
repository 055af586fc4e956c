/*
 * Exercises three small parsers on their own: the token set that cuts text at delimiters, the
 * grammar tree that stores patterns letter by letter, and the calculator for weight expressions.
 * Refusals are tested as closely as results, since each parser reports them differently: by an
 * exception, an empty optional or a null calculator.
 */
#include <gmock/gmock.h>

#include <string>
#include <vector>

#include "base/error_matchers.h"
#include "base/text/conversion.h"
#include "formula/arithmetic/expression_calculator.h"
#include "formula/grammar/grammar_tree.h"
#include "formula/tokens/token_set.h"

namespace jvx {
namespace {

using QTknParser::CTokensSetIm;
using QTknParser::TokenMode;
using testing::ElementsAre;

std::vector<std::string> AllTokens(std::u16string_view text) {
  CTokensSetIm tokens(text);
  std::vector<std::string> all;
  while (const auto token = tokens.NextToken()) all.push_back(ToUtf8(*token));
  return all;
}

TEST(TokenSet, CutsAtDelimitersAndWhiteSpace) {
  // White space separates tokens and is dropped, even between quotes, while each delimiter is a
  // token of its own. The control character \x1C is neither, so it stays inside its token.
  EXPECT_THAT(AllTokens(u"PRIMEM[\"A b\",0.0] \t\n('x\x1Cy')"),
              ElementsAre("PRIMEM", "[", "\"", "A", "b", "\"", ",", "0.0", "]", "(", "'", "x\x1Cy",
                          "'", ")"));
  EXPECT_THAT(AllTokens(u" \r\n"), ElementsAre());
  EXPECT_THAT(AllTokens(std::u16string(3000, u'w')), ElementsAre(std::string(3000, 'w')));
}

TEST(TokenSet, RawModeKeepsWhiteSpace) {
  // In raw mode a token runs to the next delimiter with its blanks kept, so "North Pole" stays in
  // one piece.
  CTokensSetIm tokens(u" North Pole \"");
  EXPECT_EQ(tokens.NextToken(TokenMode::kRaw), u" North Pole ");
  EXPECT_EQ(tokens.NextToken(TokenMode::kRaw), u"\"");
}

TEST(TokenSet, PushesBackOneTokenThatWasRead) {
  CTokensSetIm tokens(u"a b");
  const auto push_back = [&] { tokens.PushBackToken(); };
  // There is nothing to return before the first read, after a previous push-back or once the end
  // was reached; each case throws.
  EXPECT_THAT(push_back, FailsWith(ErrorCode::kBadValue));
  for (int round = 0; round < 2; ++round) {
    EXPECT_EQ(tokens.NextToken(), u"a");
    push_back();
    EXPECT_THAT(push_back, FailsWith(ErrorCode::kBadValue));
  }
  EXPECT_EQ(tokens.NextToken(), u"a");
  EXPECT_EQ(tokens.NextToken(), u"b");
  EXPECT_EQ(tokens.NextToken(), std::nullopt);
  EXPECT_THAT(push_back, FailsWith(ErrorCode::kBadValue));
}

TEST(GrammarTree, PutsEachCodeOnTheEndOfItsPattern) {
  QAutomata::CGramTreeCompiler compiler;
  compiler.AddPattern(u"SCH", 1);
  compiler.AddPattern(u"S", 2);
  compiler.AddCharClass(u"\u0141A", 5);
  compiler.AddChar(0, 8);
  // A class without letters puts its code on the root, which is where 9 is found below.
  compiler.AddCharClass(u"", 9);
  const auto root = compiler.GetTree().value();

  EXPECT_EQ(root.GetCode(), 9u);
  EXPECT_EQ(root.FindChild(u'A')->GetCode(), 5u);
  EXPECT_EQ(root.FindChild(u'\u0141')->GetChar(), u'\u0141');
  EXPECT_EQ(root.FindChild(u'C'), nullptr);
  const auto* s = root.FindChild(u'S');
  EXPECT_EQ(s->GetCode(), 2u);
  // The C node exists only as a step from S to SCH, so it has no code.
  EXPECT_EQ(s->FindChild(u'C')->GetCode(), std::nullopt);
  EXPECT_EQ(s->FindChild(u'C')->FindChild(u'H')->GetCode(), 1u);
}

TEST(GrammarTree, RefusesNoPatternsAndDuplicates) {
  QAutomata::CGramTreeCompiler compiler;
  compiler.AddPattern(u"AB", 1);
  compiler.AddPattern(u"AB", 2);
  // Adding a duplicate raises no error by itself; the tree is refused when it is requested. Clear
  // drops the patterns, and a compiler without patterns is refused too.
  EXPECT_FALSE(compiler.GetTree());
  compiler.Clear();
  EXPECT_FALSE(compiler.GetTree());
}

// Knows every name but "unknown", by its first letter.
class Initials : public CNamesContextI {
  // The identifier is the code of the first letter, so y1 becomes 'y'. Two names with the same
  // first letter would be one variable. The name must not be empty.
  std::optional<uint32_t> ResolveName(std::u16string_view name) override {
    return name == u"unknown" ? std::nullopt : std::optional<uint32_t>(name.front());
  }
  std::optional<uint64_t> GetVariableDefault(uint32_t) const override { return 0; }
};

// The names live only during this call, so the returned calculator must not go back to them later.
Counted<CExpressionCalculator> Calculator(std::string_view text) {
  Initials names;
  return CCalculatorFactory::CreateCalculator(names, FromUtf8(text));
}

TEST(WeightArithmetic, Computes) {
  // Operators of equal rank group from the left: 8 / 4 / 2 is 1. Division by zero gives the
  // largest float with the sign of the dividend, and 0 / 0 gives 0.
  const std::pair<const char*, double> cases[] = {
      {"2 + 3 * 4", 14},
      {"2*(3+4)", 14},
      {"10 - 4\t- 3", 3},
      {"8 / 4 / 2", 1},
      {"((5.))", 5},
      {"12345678901.25", 12345678901.25},
      {"7 / 0", 3.4028234663852886e38},
      {"(0 - 7) / 0", -3.4028234663852886e38},
      {"0 / 0", 0},
  };
  for (const auto& [text, value] : cases) EXPECT_EQ(Calculator(text)->Evaluate(), value) << text;
}

TEST(WeightArithmetic, GivesEachVariableOneSlot) {
  const auto calculator = Calculator("y1 * é + y1");
  ASSERT_EQ(calculator->GetVariableCount(), 2u);
  EXPECT_EQ(calculator->GetVariableId(1), u'é');
  // Slots follow first appearance, y1 in 0 and é in 1, so the result is 3 * 10 + 3. Slot 0 keeps
  // its 3 for the second evaluation, which gives 3 * 1 + 3.
  calculator->SetVariable(0, 3);
  calculator->SetVariable(1, 10);
  EXPECT_EQ(calculator->Evaluate(), 33);
  calculator->SetVariable(1, 1);
  EXPECT_EQ(calculator->Evaluate(), 6);
}

TEST(WeightArithmetic, RefusesWhatIsNoExpression) {
  // There is no unary minus, a number has to start with a digit, and a line break is not accepted
  // as a blank, although a tab is.
  for (const char* text : {"", "-5", "2 * -3", "2 +", "()", "(3", "3)", "3 4", "2 (3)", "1.5.2",
                           ".5", "1e3", "1a", "a_b", "unknown", "1\n+ 2"}) {
    EXPECT_FALSE(Calculator(text)) << text;
  }
}

}  // namespace
}  // namespace jvx
