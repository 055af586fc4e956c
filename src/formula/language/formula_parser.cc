/*
 * Load turns text into tokens, the tokens into a postfix program, and the program into steps whose
 * operands are already looked up. An evaluation then runs the steps in order; each writes its
 * result into an operand that later steps read through a pointer. The virtual step methods give
 * the plain meaning of each operator and throw for operands that they do not take. Nothing can be
 * evaluated before a Load has left a result operand.
 */
#include "formula/language/formula_parser.h"

#include <algorithm>
#include <utility>

#include "base/exception.h"
#include "base/text/number_text.h"
#include "formula/language/compiler.h"
#include "formula/language/literals.h"
#include "formula/language/operators.h"

namespace jvx::QFormulaParser {
namespace {

size_t OperandCount(const CToken& token) {
  if (token.role == TokenRole::kOperand) return 0;
  if (token.role == TokenRole::kFunction) {
    // The argument count covers only what stands in the parentheses, so a list function adds its
    // tested value: `x IN (1, 2)` takes 2 + 1 operands.
    return size_t{token.argument_count} + IsListFunction(token.function);
  }
  if (IsBetween(token.code)) return 3;
  return token.binary ? 2 : 1;
}

COperandValue ConstantValue(const CToken& token) {
  switch (token.kind) {
    case OperandKind::kText:
      return COperandValue::Text(token.text);
    case OperandKind::kInteger:
      return COperandValue::Integer(TextToInt64(token.text));
    case OperandKind::kReal:
      return COperandValue::Real(TextToDouble(token.text));
    case OperandKind::kDateTime:
      return COperandValue::Of(OperandKind::kDateTime, token.date);
    default:
      // The remaining constants are truth values. The integer is 1 for exactly `TRUE` and 0 for
      // any other text.
      return {.kind = OperandKind::kBoolean,
              .null = token.code == TokenCode::kNull,
              .integer = token.text == u"TRUE"};
  }
}

bool TruthOf(const COperandValue& value) {
  // Numbers are not converted to truth values; they throw. The null flag is not looked at, so a
  // NULL constant counts as false.
  ThrowNotSupportedIfFalse(value.kind == OperandKind::kBoolean);
  return value.integer != 0;
}

}  // namespace

bool CFormulaParser::Load(std::u16string_view text, Comparisons comparisons) {
  std::optional<TokenizedFormula> tokenized = TokenizeFormula(text, comparisons);
  if (!tokenized) return false;
  std::optional<std::vector<CToken>> program = Compile(std::move(tokenized->tokens));
  if (!program) return false;

  // Both passes that can fail have worked on locals up to here, so a syntax error changes no
  // member. Link has to come last, as it sizes the operands by the name lists and points into the
  // program.
  formula_ = text;
  parameter_names_ = std::move(tokenized->parameter_names);
  field_names_ = std::move(tokenized->field_names);
  program_ = std::move(*program);
  more_values_ = false;
  Link();
  return true;
}

// Plays the program on a stack of operands, to learn which of them each step will find there.
void CFormulaParser::Link() {
  result_ = nullptr;
  steps_.clear();
  operand_lists_.clear();
  // Each token leaves at most one operand on the stack and each is taken off once, so the
  // program's size is enough: `1 + 2 * 3` has 5 tokens and 4 entries. Growth would leave the spans
  // of earlier steps dangling.
  operand_lists_.reserve(program_.size());
  operands_.clear();
  operands_.reserve(program_.size());
  operands_.resize(parameter_names_.size() + field_names_.size());

  std::vector<const Operand*> stack;
  bool lacks_operand = false;
  for (const CToken& token : program_) {
    Operand& operand = OperandFor(token);
    const size_t count = OperandCount(token);
    // The rest is still walked, so that every name gets its token.
    lacks_operand |= count > stack.size();
    if (lacks_operand) continue;
    for (const Operand* input : std::span(stack).last(count)) {
      operand_lists_.push_back(input);
      // Field dependence spreads upwards, so a result carries the mark if a field stands anywhere
      // below it.
      operand.depends_on_field |= input->depends_on_field;
    }
    stack.resize(stack.size() - count);
    stack.push_back(&operand);
    if (token.role == TokenRole::kOperand) continue;

    // The span covers the entries just appended, and is empty for a function without arguments.
    steps_.push_back({token.syntax_class, token.code, static_cast<uint32_t>(steps_.size()),
                      Operands(operand_lists_).last(count), &operand});
  }
  // Two values left over, or none at all, give no result. Load still succeeds then, and the
  // evaluation throws.
  if (!lacks_operand && stack.size() == 1) result_ = stack.front();
}

Operand& CFormulaParser::OperandFor(const CToken& token) {
  Operand& operand = token.IsName() ? (token.IsField() ? fields() : parameters())[token.name_index]
                                    : operands_.emplace_back();
  // A name that occurs again overwrites this with its later token.
  operand.token = &token;
  operand.depends_on_field = token.IsField();
  // Constants are read once, here. Run writes only to the results of steps, so they last for every
  // evaluation.
  if (token.role == TokenRole::kOperand && !token.IsName()) operand.Borrow(ConstantValue(token));
  return operand;
}

// A unary minus follows its operand directly in the program. Only an odd run of them leaves a
// negative value: --9223372036854775808 is 2^63 again, which the integers do not hold.
bool CFormulaParser::IntegersFit() const {
  for (size_t at = 0; at < program_.size(); ++at) {
    const CToken& token = program_[at];
    // The digits are checked rather than the operand's value, which has already been read with
    // wrap-around.
    if (token.code != TokenCode::kConstant || token.kind != OperandKind::kInteger) continue;
    size_t minuses = 0;
    while (at + minuses + 1 < program_.size() &&
           program_[at + minuses + 1].code == TokenCode::kNegate) {
      ++minuses;
    }
    if (!FitsInteger(token.text, minuses % 2 == 1)) return false;
  }
  return true;
}

uint64_t CFormulaParser::Evaluate() {
  more_values_ = false;
  return Run();
}

std::optional<uint64_t> CFormulaParser::EvaluateNext() {
  if (!more_values_) return std::nullopt;
  // The flag is still set during this run. The step that set it must clear it after its last
  // value, or the caller would never get an empty answer.
  return Run();
}

COperandValue CFormulaParser::RunStep(const Step& step) {
  switch (step.syntax_class) {
    case SyntaxClass::kComparison:
      return OnCompare(step);
    case SyntaxClass::kLogical:
      return OnLogical(step);
    case SyntaxClass::kArithmetic:
      return OnArithmetic(step);
    case SyntaxClass::kNot:
      return OnNot(step);
    case SyntaxClass::kUnary:
      return OnUnary(step);
    default:
      return OnFunction(step);
  }
}

uint64_t CFormulaParser::Run() {
  ThrowNotSupportedIfFalse(result_ != nullptr);
  // Postfix order puts each step after those that it reads from: in `1 + 2 * 3` the product writes
  // 6 before the sum reads it. A text result is only borrowed, so it has to live on outside the
  // returned value, as in the step's text buffer.
  for (const Step& step : steps_) step.result->Borrow(RunStep(step));
  if (result_->kind == OperandKind::kBoolean) return static_cast<uint64_t>(result_->integer);
  ThrowNotSupportedIfFalse(result_->IsNumber() || result_->kind == OperandKind::kHandle);
  return result_->GetAsUInt64();
}

COperandValue CFormulaParser::OnArithmetic(const Step& step) {
  return ApplyArithmetic(step.code, step[0], step[1], Division::kUnsigned);
}

COperandValue CFormulaParser::OnUnary(const Step& step) { return ApplyUnary(step.code, step[0]); }

COperandValue CFormulaParser::OnLogical(const Step& step) {
  // Both sides are read before they are combined, so a wrong kind on the right throws even when
  // the left side alone would decide.
  const bool left = TruthOf(step[0]);
  const bool right = TruthOf(step[1]);
  return COperandValue::Boolean(step.code == TokenCode::kAnd ? left && right : left || right);
}

COperandValue CFormulaParser::OnNot(const Step& step) {
  return COperandValue::Boolean(!TruthOf(step[0]));
}

COperandValue CFormulaParser::OnCompare(const Step& step) {
  if (step.code == TokenCode::kIs) {
    // Only a name may be tested, and only against NULL. The answer is false because names hold no
    // nulls at this level.
    ThrowNotSupportedIfFalse(step[0].token->IsName() && step[1].token->IsNullConstant());
    return COperandValue::Boolean(false);
  }
  return COperandValue::Boolean(
      CompareConstants(step.code, step[0], step[1], LetterCase::kRespected));
}

COperandValue CFormulaParser::OnFunction(const Step& step) {
  // IN passes Load but cannot be evaluated here; a derived class has to override this step.
  ThrowNotSupportedIfFalse(!IsListFunction(step.token().function));
  return COperandValue::Of(step.token().kind);
}

}  // namespace jvx::QFormulaParser
