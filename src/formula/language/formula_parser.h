#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "formula/language/token.h"
#include "formula/language/tokenizer.h"

namespace jvx::QFormulaParser {

// A constant, a name or the result of a step, with the token that it comes from. All occurrences of
// a name share one operand.
struct Operand : COperandValue {
  // `value`'s text must stay valid while the operand is used.
  void Borrow(const COperandValue& value) {
    // One member at a time: a wide copy of a value that was only just written stalls the processor.
    kind = value.kind;
    null = value.null;
    integer = value.integer;
    real = value.real;
    text = {value.text.data(), value.text.size()};
  }
  void Keep(const COperandValue& value) {
    Borrow(value);
    text = storage.assign(value.text);
  }

  const CToken* token = nullptr;
  bool depends_on_field = false;
  std::u16string storage = {};
};

// The operands of a step, in text order. Those of `between` are the tested value, the low and the
// high bound; those of IN are the tested value and then the list.
using Operands = std::span<const Operand* const>;

// One operator or function of a program.
struct Step {
  const CToken& token() const { return *result->token; }
  const Operand& operator[](size_t operand) const { return *operands[operand]; }
  // Room for a text result. It keeps its capacity from one evaluation to the next.
  std::u16string& text_buffer() const { return result->storage; }

  SyntaxClass syntax_class;
  TokenCode code;
  uint32_t index;  // among the steps of the program
  Operands operands;
  Operand* result;
};

// The engine of the formula language. Loading resolves the operands of every operator once, so an
// evaluation is a straight run over the steps that neither allocates nor recurses. Derived classes
// give the same program other meanings by overriding the steps. One thread at a time.
class CFormulaParser {
 public:
  CFormulaParser() = default;
  CFormulaParser(const CFormulaParser&) = delete;
  CFormulaParser& operator=(const CFormulaParser&) = delete;
  virtual ~CFormulaParser() = default;

  // False for a syntax error, which leaves the engine as it was.
  bool Load(std::u16string_view text, Comparisons comparisons);

  // The result as COperandValue::GetAsUInt64 gives it. Throws CNotSupportedException when nothing
  // is loaded, an operand is missing or of the wrong kind, or the result is no number, truth value
  // or handle.
  uint64_t Evaluate();
  // Evaluates again if a step has announced more values; empty otherwise.
  std::optional<uint64_t> EvaluateNext();

  const std::u16string& formula() const { return formula_; }
  const std::vector<std::u16string>& parameter_names() const { return parameter_names_; }
  const std::vector<std::u16string>& field_names() const { return field_names_; }

 protected:
  // The steps. Each has the operands that its token calls for, and throws CNotSupportedException
  // for kinds that it does not take.
  virtual COperandValue OnArithmetic(const Step& step);  // divides integers as unsigned
  virtual COperandValue OnUnary(const Step& step);
  virtual COperandValue OnLogical(const Step& step);
  virtual COperandValue OnNot(const Step& step);
  virtual COperandValue OnCompare(const Step& step);   // knows no nulls, `like` or `between`
  virtual COperandValue OnFunction(const Step& step);  // gives 0 of the function's kind

  // The names, in the order of the name lists. They are of kind kNone until they are given values.
  std::span<Operand> parameters() { return {operands_.data(), parameter_names_.size()}; }
  std::span<Operand> fields() {
    return {operands_.data() + parameter_names_.size(), field_names_.size()};
  }
  std::span<const Step> steps() const { return steps_; }
  // Null when the program does not come down to one value.
  const Operand* result() const { return result_; }

  // False when an integer constant of the loaded program lies past the signed 64-bit range, where
  // it would be read as another number. A minus taken of 9223372036854775808 gives the least one.
  bool IntegersFit() const;

  // The result of one step, from its operands as they are.
  COperandValue RunStep(const Step& step);

  // Clear when Evaluate begins. A step sets it while it has values left for EvaluateNext.
  bool more_values_ = false;

 private:
  void Link();
  Operand& OperandFor(const CToken& token);
  uint64_t Run();

  std::u16string formula_;
  std::vector<std::u16string> parameter_names_;
  std::vector<std::u16string> field_names_;
  std::vector<CToken> program_;

  // These point into each other and into the program, so none grows beyond what Link reserves.
  std::vector<Operand> operands_;  // the parameters, the fields, then constants and results
  std::vector<const Operand*> operand_lists_;
  std::vector<Step> steps_;
  const Operand* result_ = nullptr;
};

}  // namespace jvx::QFormulaParser
