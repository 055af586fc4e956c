/*
 * Reorders infix tokens into postfix in a single pass. Operands go straight to the output, while
 * operators, open parentheses and functions wait on a stack until a later token or the end sends
 * them out. The flag `expect_operand_` tells whether an operand or an operator is due, and a
 * second stack counts the arguments of open calls. The state outlives Run, so Compile makes a new
 * Compiler each time.
 */
#include "formula/language/compiler.h"

#include <utility>

namespace jvx::QFormulaParser {
namespace {

// A shunting-yard pass. It does not recurse, so nesting is limited only by memory. Every Take
// answers false for a syntax error.
class Compiler {
 public:
  std::optional<std::vector<CToken>> Run(std::vector<CToken> tokens) {
    output_.reserve(tokens.size());
    for (size_t i = 0; i < tokens.size(); ++i) {
      CToken& token = tokens[i];
      if (token.role == TokenRole::kFunction) {
        // The function stands for its parenthesis on the operator stack.
        if (++i == tokens.size() || tokens[i].code != TokenCode::kOpen) return std::nullopt;
      }
      if (!Take(std::move(token))) return std::nullopt;
    }
    EmitOperators(kAnyOperator);
    // What is left on the stack is an unclosed parenthesis or function, and a filled `between_`
    // never met its `and`.
    if (!operators_.empty() || between_) return std::nullopt;
    return std::move(output_);
  }

 private:
  // Open parentheses and functions have precedence 0, so this leaves them.
  static constexpr uint8_t kAnyOperator = 1;

  struct Call {
    uint32_t finished_arguments = 0;
    size_t argument_start = 0;  // in the output
  };

  bool Take(CToken token) {
    if (token.role == TokenRole::kOperand) {
      output_.push_back(std::move(token));
      // The first of two operands in a row clears the flag, so the second one fails.
      return std::exchange(expect_operand_, false);
    }
    if (token.role == TokenRole::kFunction) return TakeFunction(std::move(token));
    if (token.code == TokenCode::kOpen) {
      operators_.push_back(std::move(token));
      return expect_operand_;
    }
    if (token.code == TokenCode::kClose) return TakeClose();
    if (token.code == TokenCode::kComma) return TakeComma();
    return TakeOperator(std::move(token));
  }

  bool TakeFunction(CToken token) {
    // A list function needs an operand before it, any other function a place where an operand is
    // due. No waiting operator is sent out first, so IN takes just the operand before it: `a + b
    // IN (1)` becomes `a b 1 IN +`.
    if (expect_operand_ == IsListFunction(token.function)) return false;
    operators_.push_back(std::move(token));
    calls_.push_back({.argument_start = output_.size()});
    expect_operand_ = true;
    return true;
  }

  bool TakeClose() {
    // `f()` may close at once, but `f(1,)` may not, since the comma calls for another argument.
    if (expect_operand_ && !calls_.empty() && calls_.back().finished_arguments > 0) return false;
    EmitOperators(kAnyOperator);
    if (operators_.empty()) return false;
    if (CToken& opener = operators_.back(); opener.role == TokenRole::kFunction) {
      const Call call = calls_.back();
      calls_.pop_back();
      // The last argument has no comma after it and counts only if it put something out: `f()`
      // gives 0 + 0, `f(1, 2)` gives 1 + 1.
      opener.argument_count = call.finished_arguments + (output_.size() > call.argument_start);
      output_.push_back(std::move(opener));
    }
    operators_.pop_back();
    expect_operand_ = false;
    return true;
  }

  bool TakeComma() {
    if (expect_operand_) return false;
    EmitOperators(kAnyOperator);
    if (operators_.empty() || operators_.back().role != TokenRole::kFunction) return false;
    ++calls_.back().finished_arguments;
    calls_.back().argument_start = output_.size();
    expect_operand_ = true;
    return true;
  }

  bool TakeOperator(CToken token) {
    const bool lacks_left_operand = std::exchange(expect_operand_, true);
    if (IsBetween(token.code)) {
      if (between_) return false;
      EmitOperators(token.precedence);
      between_ = std::move(token);
      return true;
    }
    if (token.binary) {
      if (lacks_left_operand) return false;
      if (token.code == TokenCode::kAnd && between_) token = *std::exchange(between_, std::nullopt);
      // Operators of equal precedence leave too, which groups them to the left: `a - b - c`
      // becomes `a b - c -`. A unary operator sends nothing out, because its operand is still to
      // come.
      EmitOperators(token.precedence);
    }
    operators_.push_back(std::move(token));
    return true;
  }

  void EmitOperators(uint8_t least_precedence) {
    while (!operators_.empty() && operators_.back().precedence >= least_precedence) {
      output_.push_back(std::move(operators_.back()));
      operators_.pop_back();
    }
  }

  std::vector<CToken> output_;
  std::vector<CToken> operators_;
  std::vector<Call> calls_;        // one for each function among the operators
  std::optional<CToken> between_;  // waits for its `and`, whose place it takes
  bool expect_operand_ = true;
};

}  // namespace

std::optional<std::vector<CToken>> Compile(std::vector<CToken> tokens) {
  return Compiler().Run(std::move(tokens));
}

}  // namespace jvx::QFormulaParser
