// The arithmetic of network weights: numbers, names, + - * / and parentheses. Operators of equal
// precedence group to the left, and there is no unary minus.

#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "base/counted.h"

namespace jvx {

// Division that cannot fail: 0 / 0 is 0, and anything else over 0 is the largest single-precision
// number with the sign of the dividend.
constexpr double SaturatingDivide(double dividend, double divisor) {
  constexpr double kLargest = std::numeric_limits<float>::max();
  if (divisor != 0) return dividend / divisor;
  return dividend > 0 ? kLargest : dividend < 0 ? -kLargest : 0;
}

// Gives ids to the names of an expression.
class CNamesContextI {
 public:
  virtual ~CNamesContextI() = default;

  // Asked for every occurrence, in text order. Empty for an unknown name.
  virtual std::optional<uint32_t> ResolveName(std::u16string_view name) = 0;
  // Empty when there is no such variable.
  virtual std::optional<uint64_t> GetVariableDefault(uint32_t id) const = 0;
};

enum class ArithmeticOperator : uint8_t { kAdd, kSubtract, kMultiply, kDivide };

struct SCalcInstruction {
  ArithmeticOperator operation;
  uint32_t left;  // positions in SCalcProgram::slots
  uint32_t right;
  uint32_t result;
};

struct SCalcProgram {
  struct Variable {
    uint32_t id;
    uint32_t slot;
  };

  std::vector<double> slots;        // variables, constants and intermediate results
  std::vector<Variable> variables;  // distinct, in order of first use
  std::vector<SCalcInstruction> instructions;
  uint32_t result = 0;
};

// A compiled expression. It holds the values of its variables, so one thread runs it at a time.
class CExpressionCalculator {
 public:
  explicit CExpressionCalculator(SCalcProgram program) : program_(std::move(program)) {}

  // Variables are numbered in order of first use, and keep their values between evaluations.
  size_t GetVariableCount() const { return program_.variables.size(); }
  uint32_t GetVariableId(size_t variable) const { return program_.variables[variable].id; }
  void SetVariable(size_t variable, double value) {
    program_.slots[program_.variables[variable].slot] = value;
  }

  double Evaluate();

 private:
  SCalcProgram program_;
};

class CCalculatorFactory {
 public:
  // Empty when the text is no expression or uses a name that `names` does not know.
  static Counted<CExpressionCalculator> CreateCalculator(CNamesContextI& names,
                                                         std::u16string_view text);
};

}  // namespace jvx
