#include "query/where/query_calculator.h"

#include <algorithm>
#include <utility>

#include "base/exception.h"
#include "formula/language/scalar_functions.h"
#include "query/keys/encoder_factory.h"

namespace jvx {

using namespace QFormulaParser;

namespace {

constexpr COperandValue kNotComputable = {.kind = OperandKind::kNotComputable};

}  // namespace

// A constant, or the result of a step that needs neither a field's value nor a stand-in.
bool CQueryCalculator::IsKnown(const Operand& operand) const {
  return !operand.token->IsName() && operand.kind != OperandKind::kNotComputable &&
         (operand.kind == OperandKind::kHandle ||
          (!operand.depends_on_field && !stand_ins_.contains(&operand)));
}

// Operands are matched by address: the result that OnFunction put into stand_ins_ is the same
// object that a later step lists as its operand.
bool CQueryCalculator::TakesStandIn(const Step& step) const {
  return std::ranges::any_of(
      step.operands, [this](const Operand* operand) { return stand_ins_.contains(operand); });
}

Selection CQueryCalculator::Calculate(std::u16string_view condition) {
  ThrowNotSupportedIfFalse(Load(condition, Comparisons::kAllowed) && IntegersFit());
  Evaluate();
  return TakeStoredOperand(*result()).Finish(table_);
}

COperandValue CQueryCalculator::OnArithmetic(const Step& step) {
  if (!step[0].IsNumber() || !step[1].IsNumber() || TakesStandIn(step)) return kNotComputable;
  return ApplyArithmetic(step.code, step[0], step[1], Division::kSigned);
}

COperandValue CQueryCalculator::OnUnary(const Step& step) {
  const Operand& operand = step[0];
  if (operand.token->IsName() || operand.kind == OperandKind::kNotComputable ||
      TakesStandIn(step)) {
    return kNotComputable;
  }
  return ApplyUnary(step.code, operand);
}

COperandValue CQueryCalculator::OnLogical(const Step& step) {
  return Store(PartialAnswer::Combine(step.code == TokenCode::kAnd ? LogOp::kAnd : LogOp::kOr,
                                      TakeStoredOperand(step[0]), TakeStoredOperand(step[1])));
}

COperandValue CQueryCalculator::OnNot(const Step& step) {
  PartialAnswer operand = TakeStoredOperand(step[0]);
  // Has to be read before the move below. An inexact operand makes the complement undecided, so
  // from here on refusals are tolerated.
  gave_up_ |= !operand.exact();
  return Store(std::move(operand).Complement(table_));
}

COperandValue CQueryCalculator::OnCompare(const Step& step) {
  try {
    return Store(Compare(step));
  } catch (const CNotSupportedException&) {
    // While nothing has been given up, a refusal ends the whole calculation. Afterwards it costs
    // only this comparison, which then selects all blocks.
    if (!gave_up_) throw;
    return Store(PartialAnswer::Undecided());
  }
}

COperandValue CQueryCalculator::OnFunction(const Step& step) {
  const FunctionId function = step.token().function;
  if (IsListFunction(function)) return Store(BuildInBrowser(step));

  const std::string_view signature =
      function == FunctionId::kSubstring ? "tii" : ScalarSignature(function);
  if (!MatchesSignature(step.operands, signature) || TakesStandIn(step)) {
    gave_up_ = true;
    stand_ins_.insert(step.result);
    // Its kind still counts, as in an IN list, so the stand-in is the zero of that kind.
    return COperandValue::Of(step.token().kind);
  }
  // MOD(7, 0) is refused here, while a zero divisor beside an operand that is not known passes.
  if (function == FunctionId::kMod) {
    // Only constants fail to divide by 0: a field's value is left to the records, which give 0.
    ThrowNotSupportedIfFalse(step[1].integer != 0 || !IsKnown(step[0]) || !IsKnown(step[1]));
  }
  return ApplyScalarFunction(function, step.operands, step.text_buffer());
}

PartialAnswer CQueryCalculator::Compare(const Step& step) {
  if (IsBetween(step.code)) {
    // This tests for an empty optional, so a field with number 0 passes. A name that is no field
    // of the table ends as undecided here, where LookUp would throw.
    if (!FindFieldIndex(step[0]) || !IsKnown(step[1]) || !IsKnown(step[2])) {
      return PartialAnswer::Undecided();
    }
    return LookUp(step[0]).Between(step[1], step[2], step.code == TokenCode::kNotBetween);
  }
  // Two constants decide for the whole table: 1 = 1 selects everything, 1 = 2 nothing, and both
  // answers are exact.
  if (IsKnown(step[0]) && IsKnown(step[1])) {
    return CompareConstants(step.code, step[0], step[1], letter_case_) ? PartialAnswer::Everything()
                                                                       : PartialAnswer::Nothing();
  }
  return step.code == TokenCode::kIs ? PartialAnswer::Undecided() : LookupFieldCompare(step);
}

PartialAnswer CQueryCalculator::LookupFieldCompare(const Step& step) {
  const Operand& left = step[0];
  const Operand& right = step[1];
  if (left.token->IsField() && IsKnown(right)) return LookUp(left).Compare(step.code, right);
  // The lookup wants the field on the left, so 5 < f is asked as f > 5.
  if (right.token->IsField() && IsKnown(left))
    return LookUp(right).Compare(Mirrored(step.code), left);
  return PartialAnswer::Undecided();
}

PartialAnswer CQueryCalculator::BuildInBrowser(const Step& step) {
  const Operands list = step.operands.subspan(1);
  ThrowNotSupportedIfFalse(!list.empty());
  const FieldLookup field = LookUp(step[0]);
  const Operand& first = *list.front();
  ThrowNotSupportedIfFalse(std::ranges::all_of(
      list, [&first](const Operand* value) { return value->kind == first.kind; }));
  ThrowNotSupportedIfFalse(first.IsText() || first.IsNumber() || !field.HasClauseIndex());
  if (!std::ranges::all_of(list, [this](const Operand* value) { return IsKnown(*value); })) {
    return PartialAnswer::Undecided();
  }
  return field.In(list, step.token().function == FunctionId::kNotIn);
}

std::optional<uint32_t> CQueryCalculator::FindFieldIndex(const Operand& operand) const {
  if (!operand.token->IsField()) return std::nullopt;
  return CFldBinder(table_).BindField(operand.token->text);
}

FieldLookup CQueryCalculator::LookUp(const Operand& field) {
  const std::optional<uint32_t> number = FindFieldIndex(field);
  ThrowNotSupportedIfFalse(number.has_value());
  return {table_, indexes_, *number, letter_case_};
}

COperandValue CQueryCalculator::Store(PartialAnswer answer) {
  answers_.push_back(std::move(answer));
  // The handle is an index, the first being 0, and so stays valid when the vector grows.
  return COperandValue::Of(OperandKind::kHandle, std::ssize(answers_) - 1);
}

// Each result is the operand of one step, so no answer is taken twice.
PartialAnswer CQueryCalculator::TakeStoredOperand(const COperandValue& operand) {
  if (operand.kind == OperandKind::kHandle) return std::move(answers_[operand.integer]);
  // A plain value where a truth value is needed is refused, unless something was given up before.
  ThrowNotSupportedIfFalse(gave_up_);
  return PartialAnswer::Undecided();
}

}  // namespace jvx
