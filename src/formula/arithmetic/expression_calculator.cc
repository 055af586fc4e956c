/*
 * Compiles an arithmetic text into a list of instructions over numbered slots, and evaluates it.
 * The parser gives each constant, distinct variable and intermediate result a slot of its own.
 * Evaluate runs the instructions in order, and these write only to the slots of intermediate
 * results, so it can run again after the variables' slots change. A text that does not parse gives
 * a null calculator.
 */
#include "formula/arithmetic/expression_calculator.h"

#include <unicode/uchar.h>

#include <algorithm>

#include "base/utf16.h"

namespace jvx {
namespace {

constexpr std::u16string_view kBlanks = u" \t";
constexpr std::u16string_view kSeparators = u" \t+-*/()";
constexpr std::u16string_view kOperators = u"+-*/";  // in the order of ArithmeticOperator
constexpr auto kNowhere = std::u16string_view::npos;

// Takes the next word, operator or parenthesis off `text`. Empty at the end.
std::u16string_view NextSymbol(std::u16string_view& text) {
  // If only blanks are left, the search gives npos; the minimum then removes the whole text, and
  // the symbol comes out empty.
  text.remove_prefix(std::min(text.find_first_not_of(kBlanks), text.size()));
  const std::u16string_view symbol =
      text.substr(0, std::max<size_t>(text.find_first_of(kSeparators), 1));
  text.remove_prefix(symbol.size());
  return symbol;
}

// The word must not be empty. It is judged one UTF-16 unit at a time.
bool IsName(std::u16string_view word) {
  return u_isalpha(word.front()) &&
         std::ranges::all_of(word, [](char16_t unit) { return u_isalnum(unit) != 0; });
}

std::optional<double> ParseUnsignedNumber(std::u16string_view word) {
  constexpr double kFinestScale = 1e300;  // further digits would only overflow
  if (!IsDigitChar(word.front())) return std::nullopt;
  const size_t point = word.find(u'.');
  double whole = 0;
  double fraction = 0;
  double scale = 1;
  for (size_t at = 0; at < word.size(); ++at) {
    if (at == point) continue;
    if (!IsDigitChar(word[at])) return std::nullopt;
    // Without a point, `point` is npos and every digit counts as whole. "12.25" gives whole 12,
    // fraction 25 and scale 100. A second point is no digit and fails above.
    if (at < point) {
      whole = whole * 10 + (word[at] - u'0');
    } else if (scale < kFinestScale) {
      fraction = fraction * 10 + (word[at] - u'0');
      scale *= 10;
    }
  }
  return whole + fraction / scale;
}

// An open parenthesis has the lowest, so that no operator moves it.
int Precedence(char16_t symbol) {
  if (symbol == u'(') return 0;
  return symbol == u'+' || symbol == u'-' ? 1 : 2;
}

// A shunting-yard pass that lays out the instructions as it goes. Good for one text.
class CMathExpressionParser {
 public:
  explicit CMathExpressionParser(CNamesContextI& names) : names_(names) {}

  // "2+a*3" puts 2, a and 3 in slots 0 to 2. The product of slots 1 and 2 goes to slot 3, then the
  // sum of slots 0 and 3 to slot 4, which is the result.
  std::optional<SCalcProgram> Parse(std::u16string_view text) {
    for (auto symbol = NextSymbol(text); !symbol.empty(); symbol = NextSymbol(text)) {
      if (!(expect_operand_ ? TakeOperand(symbol) : TakeOperator(symbol.front()))) return {};
    }
    if (expect_operand_) return std::nullopt;
    EmitPending(kLowestOperator);
    // What is left can only be an open parenthesis that was never closed.
    if (!pending_.empty()) return std::nullopt;
    program_.result = operands_.back();
    return std::move(program_);
  }

 private:
  static constexpr int kLowestOperator = 1;

  // An open parenthesis leaves an operand still expected, so "()" fails. So does a sign before an
  // operand, as in "-a".
  bool TakeOperand(std::u16string_view symbol) {
    if (symbol == u"(") {
      pending_.push_back(u'(');
      return true;
    }
    expect_operand_ = false;
    if (IsName(symbol)) {
      const std::optional<uint32_t> id = names_.ResolveName(symbol);
      if (id) operands_.push_back(VariableSlot(*id));
      return id.has_value();
    }
    const std::optional<double> number = ParseUnsignedNumber(symbol);
    if (number) operands_.push_back(AddSlot(*number));
    return number.has_value();
  }

  bool TakeOperator(char16_t symbol) {
    if (symbol == u')') {
      // Emits the operators back to the matching parenthesis. The group is then a finished
      // operand, so an operator is expected next.
      EmitPending(kLowestOperator);
      if (pending_.empty()) return false;
      pending_.pop_back();
      return true;
    }
    if (kOperators.find(symbol) == kNowhere) return false;
    // Operators of equal precedence are emitted before the new one is pushed, which groups them
    // from the left: "8-3-2" is (8-3)-2, or 3.
    EmitPending(Precedence(symbol));
    pending_.push_back(symbol);
    expect_operand_ = true;
    return true;
  }

  void EmitPending(int least_precedence) {
    while (!pending_.empty() && Precedence(pending_.back()) >= least_precedence) {
      const auto operation = static_cast<ArithmeticOperator>(kOperators.find(pending_.back()));
      pending_.pop_back();
      // The right operand was pushed last, so it comes off first. The result takes the left one's
      // place on the stack.
      const uint32_t right = operands_.back();
      operands_.pop_back();
      const uint32_t result = AddSlot(0);
      const uint32_t left = std::exchange(operands_.back(), result);
      program_.instructions.push_back({operation, left, right, result});
    }
  }

  // A repeated name shares one slot, so "a*a" lists a single variable.
  uint32_t VariableSlot(uint32_t id) {
    auto& variables = program_.variables;
    const auto known = std::ranges::find(variables, id, &SCalcProgram::Variable::id);
    if (known != variables.end()) return known->slot;
    variables.push_back({id, AddSlot(0)});
    return variables.back().slot;
  }

  uint32_t AddSlot(double value) {
    program_.slots.push_back(value);
    return static_cast<uint32_t>(program_.slots.size() - 1);
  }

  CNamesContextI& names_;
  SCalcProgram program_;
  std::vector<char16_t> pending_;   // operators and open parentheses
  std::vector<uint32_t> operands_;  // slots
  bool expect_operand_ = true;
};

double Apply(ArithmeticOperator operation, double left, double right) {
  switch (operation) {
    case ArithmeticOperator::kAdd:
      return left + right;
    case ArithmeticOperator::kSubtract:
      return left - right;
    case ArithmeticOperator::kMultiply:
      return left * right;
    default:
      return SaturatingDivide(left, right);
  }
}

}  // namespace

double CExpressionCalculator::Evaluate() {
  std::vector<double>& slots = program_.slots;
  // An instruction's operands are computed by earlier ones, so one pass in order is enough.
  for (const auto& [operation, left, right, result] : program_.instructions) {
    slots[result] = Apply(operation, slots[left], slots[right]);
  }
  return slots[program_.result];
}

Counted<CExpressionCalculator> CCalculatorFactory::CreateCalculator(CNamesContextI& names,
                                                                    std::u16string_view text) {
  std::optional<SCalcProgram> program = CMathExpressionParser(names).Parse(text);
  return program ? MakeCounted<CExpressionCalculator>(std::move(*program)) : nullptr;
}

}  // namespace jvx
