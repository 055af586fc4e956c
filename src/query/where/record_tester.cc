/*
 * Tests records against a condition, by quicker means once a first record has shown the kinds of
 * its fields. Load or LoadWithParams comes first, then BindFields, then Test or TestRun. The first
 * test evaluates all in full and, if the result is a truth value and no field is null, plans
 * actions that skip settled operands. If the plan only compares integer fields with integer
 * constants, it is also boiled down to integer steps, which can run over many records at once.
 * Values that do not fit the integer steps fall back to the actions.
 */
#include "query/where/record_tester.h"

#include <algorithm>
#include <functional>
#include <utility>

#include "base/exception.h"
#include "formula/language/load_value.h"
#include "formula/language/scalar_functions.h"

namespace jvx {

using namespace QFormulaParser;

namespace {

// Truth values cannot be compared, but the constants NULL and NOT NULL can.
void RequireComparable(const Operand& operand) {
  ThrowNotSupportedIfFalse(operand.kind == OperandKind::kBoolean
                               ? operand.token->IsNullConstant()
                               : operand.kind != OperandKind::kNone);
}

// The functions whose arguments are checked against a range. The kinds of all operands are known
// once a record has been tested in full, but these can still fail for the values of a later one.
bool MayFailForSomeValues(const Step& step) {
  if (step.token().role != TokenRole::kFunction) return false;
  const FunctionId function = step.token().function;
  return function == FunctionId::kSubstring || function == FunctionId::kRound ||
         function == FunctionId::kTruncate;
}

// The comparisons that Compare settles by the order of two values alone.
bool Orders(const Step& step) {
  // BETWEEN is left out by its three operands, IS and LIKE by their codes. For those accepted, a
  // null on either side gives false.
  if (step.syntax_class != SyntaxClass::kComparison || step.operands.size() != 2) return false;
  switch (step.code) {
    case TokenCode::kEqual:
    case TokenCode::kNotEqual:
    case TokenCode::kLess:
    case TokenCode::kLessOrEqual:
    case TokenCode::kGreater:
    case TokenCode::kGreaterOrEqual:
      return true;
    default:
      return false;
  }
}

// Reals cannot be sorted, for equality within a tolerance is not transitive.
bool IsSortable(const COperandValue& value) {
  return value.IsText() || value.IsInteger() || value.kind == OperandKind::kDateTime;
}

}  // namespace

bool CRecTest::Load(std::u16string_view condition, LetterCase letter_case) {
  // A tester takes one condition only: once loaded, further calls return false and change nothing.
  if (loaded_ || !CFormulaParser::Load(condition, Comparisons::kAllowed) || !IntegersFit()) {
    return false;
  }
  letter_case_ = letter_case;
  loaded_ = true;
  return true;
}

bool CRecTest::LoadWithParams(std::u16string_view condition, LetterCase letter_case,
                              const CSMQueryParamsI& params) {
  if (!Load(condition, letter_case)) return false;
  // A missing or unusable parameter takes back the loaded state, so that BindFields refuses too.
  loaded_ = AssignParameters(parameters(), params);
  return loaded_;
}

bool CRecTest::BindFields(CFldName2PosI& binder) {
  if (!loaded_) return false;
  // Collected apart, so that a name the binder does not know leaves the earlier binding as it was.
  // The order is that of field_names(), which lets a token's name_index pick its position.
  std::vector<uint32_t> positions;
  for (const std::u16string& name : field_names()) {
    const std::optional<uint32_t> position = binder.PositionOf(name);
    if (!position) return false;
    positions.push_back(*position);
  }
  positions_ = std::move(positions);
  bound_ = true;
  return true;
}

bool CRecTest::Test(IM::CSTRecordI& record) {
  ThrowExceptionIfFalse(bound_ && record.FieldCount() == positions_.size());
  if (!integer_steps_.empty()) {
    // RunIntegerSteps changes no state. If it meets a value that is no 32-bit integer, it gives no
    // answer, and the actions below can start afresh on the same record.
    const std::optional<bool> passes = RunIntegerSteps(
        [&](uint32_t position, int32_t& number) { return record.ReadInt32(position, number); });
    if (passes) return *passes;
  }
  return actions_.empty() ? TestInFull(record) : RunActions(record);
}

inline void CRecTest::LoadField(IM::CSTRecordI& record, uint32_t field) {
  const CRDataType* value = record.BorrowValue(positions_[field]);
  // A field that cannot be read throws instead of counting as null, and so does one whose value
  // converts to no kind.
  ThrowExceptionIfFalse(value != nullptr);
  Operand& operand = fields()[field];
  operand.Borrow(CDT2Token::Convert(*value));
  ThrowExceptionIfFalse(operand.kind != OperandKind::kNone);
}

inline void CRecTest::LoadPlannedField(IM::CSTRecordI& record, uint32_t field) {
  // Fields that held an integer when the plan was made are tried as plain numbers first, which
  // avoids borrowing and converting a value. The kind may differ in this record, and then the
  // general way below takes over.
  if (integer_fields_[field]) {
    int32_t number = 0;
    const Int32Read read = record.ReadInt32(positions_[field], number);
    if (read != Int32Read::kOther) {
      const bool null = read == Int32Read::kNull;
      // A null keeps the integer kind, with 0 as its number, so the comparisons have to look at
      // the null flag first.
      fields()[field].Borrow(
          {.kind = OperandKind::kInteger, .null = null, .integer = null ? 0 : number});
      return;
    }
  }
  LoadField(record, field);
}

bool CRecTest::TestInFull(IM::CSTRecordI& record) {
  for (uint32_t field = 0; field < positions_.size(); ++field) LoadField(record, field);
  // A field alone is no condition.
  ThrowNotSupportedIfFalse(result() && !result()->token->IsField());
  // This run also leaves the results of constant steps in their operands. The list sorting and the
  // planned actions rely on them and do not compute them again.
  const bool passes = Evaluate() != 0;
  if (!constants_evaluated_) SortConstantLists();
  // Set only after a full evaluation has succeeded. If that throws, the next test checks the
  // constants again.
  constants_evaluated_ = true;

  // A null hides from a comparison that its operands do not go together.
  if (result()->kind == OperandKind::kBoolean && std::ranges::none_of(fields(), &Operand::null)) {
    PlanActions();
  }
  return passes;
}

void CRecTest::PlanActions() {
  // Stamps each field with the current test number. RunActions raises the number before it
  // compares, so its first use of a field loads it.
  loaded_in_test_.assign(positions_.size(), tests_);
  integer_fields_.clear();
  for (const Operand& field : fields()) integer_fields_.push_back(field.IsInteger());
  std::vector<size_t> unused;  // a stack of the actions whose results no step has taken yet
  for (const Step& step : steps()) {
    // Steps on constants alone get no action, for their results stand since the full evaluation.
    if (!step.result->depends_on_field) continue;
    Action action = {&step, {}, 0, {}, MayFailForSomeValues(step), Orders(step)};
    bool right_may_fail = false;
    // Operands are visited from right to left, because the action of the right one is on top of
    // the stack. This also makes right_may_fail known before the left operand is reached.
    for (size_t i = step.operands.size(); i-- > 0;) {
      const Operand& operand = *step.operands[i];
      if (operand.token->IsField()) {
        action.fields.push_back(operand.token->name_index);
      } else if (operand.depends_on_field) {
        Action& operand_action = actions_[unused.back()];
        // A right operand that may fail is run even when the left one settles the answer, for a
        // record that cannot be tested must not pass.
        if (i == 0 && step.syntax_class == SyntaxClass::kLogical && !right_may_fail) {
          // The index that this operator's own action is about to get. For a = 1 or b = 2, the
          // actions are 0, 1 and 2, and a true result of action 0 settles action 2 without running
          // action 1.
          operand_action.settles = actions_.size();
          operand_action.settling_result = step.code == TokenCode::kOr;
        }
        if (i == 1) right_may_fail = operand_action.may_fail;
        // Passed upwards, so that a SUBSTRING deep inside an operand still keeps it from being
        // skipped.
        action.may_fail |= operand_action.may_fail;
        unused.pop_back();
      }
    }
    unused.push_back(actions_.size());
    actions_.push_back(std::move(action));
  }
  PlanIntegerSteps();
}

void CRecTest::PlanIntegerSteps() {
  // The integer steps answer with the truth value of the last one, so the last action must be the
  // one that yields the result of the condition.
  if (actions_.empty() || actions_.back().step->result != result()) return;
  // Built apart and stored only when complete: one unsuitable action returns early and leaves
  // integer_steps_ empty. Each action gives one step, so the `settles` indexes of the actions hold
  // here too.
  std::vector<IntegerStep> steps;
  for (const Action& action : actions_) {
    const Step& step = *action.step;
    IntegerStep integer_step = {.kind = IntegerStep::Kind::kJoin,
                                .settles = static_cast<uint32_t>(action.settles),
                                .settling_result = static_cast<int8_t>(
                                    action.settling_result ? *action.settling_result : -1)};
    // A join needs no work of its own. If its left operand did not settle it, the answer is that
    // of the right one: true for `and`, or false for `or`, changes nothing. This holds because
    // functions, the only reason not to set a jump, are turned away below.
    const bool joins = step.syntax_class == SyntaxClass::kLogical;
    if (joins || step.syntax_class == SyntaxClass::kNot) {
      // These steps take the truth value that the step before them left, so each operand must
      // be a comparison or a join of them, not a constant.
      const auto run_here = [](const Operand* operand) {
        return operand->depends_on_field && !operand->token->IsField();
      };
      if (!std::ranges::all_of(step.operands, run_here)) return;
      if (!joins) integer_step.kind = IntegerStep::Kind::kNot;
    } else {
      if (!action.orders) return;
      const bool field_left = step[0].token->IsField();
      const Operand& field = step[field_left ? 0 : 1];
      const Operand& constant = step[field_left ? 1 : 0];
      // Two fields, a null constant or a constant of another kind end the plan, as the steps hold
      // one position and one plain number.
      if (!field.token->IsField() || !field.IsInteger() || constant.depends_on_field ||
          !constant.IsInteger() || constant.null) {
        return;
      }
      integer_step.kind = IntegerStep::Kind::kCompare;
      const TokenCode code = field_left ? step.code : Mirrored(step.code);
      // Worked out once per comparison, in the order less, equal, greater. For 5 < f, mirrored to
      // f > 5, they are false, false, true.
      integer_step.outcomes = {Satisfies(code, std::partial_ordering::less),
                               Satisfies(code, std::partial_ordering::equivalent),
                               Satisfies(code, std::partial_ordering::greater)};
      integer_step.position = positions_[field.token->name_index];
      integer_step.constant = constant.integer;
    }
    steps.push_back(integer_step);
  }
  integer_steps_ = std::move(steps);
}

inline bool CRecTest::Holds(const IntegerStep& comparison, int32_t value) {
  // Widened because the constant may lie outside the 32-bit range: f < 3000000000 holds for all
  // values read here.
  const int64_t number = value;
  // The sign of the comparison plus 1 is the index. Against the constant 5, the value 3 gives 0, 5
  // gives 1 and 7 gives 2.
  return comparison.outcomes[(number > comparison.constant) - (number < comparison.constant) + 1];
}

bool CRecTest::TestRun(IM::CSTRecordI& record, std::span<uint8_t> passes) {
  ThrowExceptionIfFalse(bound_ && record.FieldCount() == positions_.size());
  // False means that the run was not decided, and `passes` then holds no answers. The caller has
  // to test the records singly, which also makes the plan when there is none yet.
  if (integer_steps_.empty()) return false;
  // The steps run over all records at once, each record with its own truth value. A record that
  // the left operand of `and` or `or` settles waits for that operator, as in RunIntegerSteps, and a
  // field is read only when some record waits for nothing.
  std::ranges::fill(passes, 0);
  // For each record, the index of the next step that applies to it. At 0 it waits for nothing.
  run_jumps_.assign(passes.size(), 0);
  // The buffers are kept from run to run, but their numbers belong to the last one and must be
  // read again.
  for (IntegerRun& run : integer_runs_) run.read = false;
  integer_runs_.resize(positions_.size());
  for (size_t i = 0; i < integer_steps_.size(); ++i) {
    const IntegerStep& step = integer_steps_[i];
    const auto runs = [&](size_t in_run) { return run_jumps_[in_run] <= i; };
    if (step.kind == IntegerStep::Kind::kCompare) {
      size_t first = 0;
      while (first < passes.size() && !runs(first)) ++first;
      // All records wait for a later operator, so neither this comparison nor its settling check
      // concerns any of them.
      if (first == passes.size()) continue;
      IntegerRun& run = integer_runs_[step.position];
      // A field compared in several steps is read once per run.
      if (!run.read) {
        run.numbers.resize(passes.size());
        run.nulls.resize(passes.size());
        if (!record.ReadInt32Run(step.position, run.numbers, run.nulls)) return false;
        run.read = true;
      }
      for (size_t in_run = first; in_run < passes.size(); ++in_run) {
        if (!runs(in_run)) continue;
        // Null gives false, and a `not` over it then gives true, for these steps know only two
        // truth values.
        passes[in_run] = !run.nulls[in_run] && Holds(step, run.numbers[in_run]);
      }
    } else if (step.kind == IntegerStep::Kind::kNot) {
      for (size_t in_run = 0; in_run < passes.size(); ++in_run) {
        if (runs(in_run)) passes[in_run] = !passes[in_run];
      }
    }
    // Negative when the step is the left operand of no join.
    if (step.settling_result < 0) continue;
    for (size_t in_run = 0; in_run < passes.size(); ++in_run) {
      // With a = 1 and b = 2, a record whose a is 3 fails step 0 and jumps to step 2. Step 1
      // passes it by, and at step 2 it takes part again with its false, which may in turn settle
      // an outer operator.
      if (runs(in_run) && passes[in_run] == step.settling_result) run_jumps_[in_run] = step.settles;
    }
  }
  return true;
}

template <typename ReadInt32>
std::optional<bool> CRecTest::RunIntegerSteps(ReadInt32 read) const {
  bool truth = false;
  for (size_t i = 0; i < integer_steps_.size(); ++i) {
    const IntegerStep& step = integer_steps_[i];
    switch (step.kind) {
      case IntegerStep::Kind::kCompare: {
        int32_t value = 0;
        const Int32Read found = read(step.position, value);
        if (found == Int32Read::kOther) return std::nullopt;
        truth = found == Int32Read::kValue && Holds(step, value);
        break;
      }
      case IntegerStep::Kind::kNot:
        truth = !truth;
        break;
      case IntegerStep::Kind::kJoin:
        break;  // reached in order, it gives what its right operand gave
    }
    // One settled join can settle the next. In (a = 1 or b = 2) or c = 3, a true step 0 leads to
    // the join at 2 and from there to the one at 4. A settling_result of -1 equals neither truth
    // value and ends the chain.
    while (integer_steps_[i].settling_result == static_cast<int8_t>(truth)) {
      i = integer_steps_[i].settles;
    }
  }
  return truth;
}

bool CRecTest::RunActions(IM::CSTRecordI& record) {
  // A new number makes all fields count as not loaded, without clearing loaded_in_test_.
  ++tests_;
  for (auto action = actions_.begin(); action != actions_.end(); ++action) {
    for (const uint32_t field : action->fields) {
      // A field is loaded when the first action that needs it runs, so those used only in skipped
      // operands are not read. The exchange stamps it at once, and a second use in this test finds
      // the stamp.
      if (std::exchange(loaded_in_test_[field], tests_) != tests_) LoadPlannedField(record, field);
    }
    const Step& step = *action->step;
    // The kinds are looked at anew for each record, as a field may hold another kind than when the
    // plan was made.
    if (action->orders && step[0].IsInteger() && step[1].IsInteger()) {
      // Only the number is written, since the full evaluation has already made this result a truth
      // value.
      step.result->integer = !step[0].null && !step[1].null &&
                             Satisfies(step.code, step[0].integer <=> step[1].integer);
    } else if (step.syntax_class == SyntaxClass::kComparison) {
      step.result->integer = Compare(step);
    } else {
      step.result->Borrow(RunStep(step));
    }
    // The actions between an operand and its operator are those of the right operand.
    const bool truth = step.result->integer != 0;
    // The jump gives the operator the truth value of its left operand and then asks whether that
    // settles the next operator out. The loop's increment goes on after the last one settled.
    while (action->settling_result == truth) {
      action = actions_.begin() + static_cast<ptrdiff_t>(action->settles);
      action->step->result->integer = truth;
    }
  }
  return result()->integer != 0;
}

COperandValue CRecTest::OnArithmetic(const Step& step) {
  // Divides as CQueryCalculator does, so a constant folded for an index agrees with the value
  // computed for a record.
  return ApplyArithmetic(step.code, step[0], step[1], Division::kSigned);
}

COperandValue CRecTest::OnCompare(const Step& step) {
  return COperandValue::Boolean(Compare(step));
}

COperandValue CRecTest::OnFunction(const Step& step) {
  const FunctionId function = step.token().function;
  if (!IsListFunction(function)) {
    return ApplyScalarFunction(function, step.operands, step.text_buffer());
  }
  // For NOT IN the second comparison is false, so the result is true when the value was not found.
  return COperandValue::Boolean(IsInList(step) == (function == FunctionId::kIn));
}

bool CRecTest::Compare(const Step& step) const {
  // Which operands are truth values or unset does not depend on the record.
  if (!constants_evaluated_) {
    for (const Operand* operand : step.operands) RequireComparable(*operand);
  }
  const Operand& left = step[0];
  const Operand& right = step[1];
  switch (step.code) {
    case TokenCode::kIs:
      // Only nullness counts: a null field equals the constant NULL in this, and a field with a
      // value equals NOT NULL.
      return left.null == right.null;
    case TokenCode::kBetween:
    case TokenCode::kNotBetween:
      return IsBetween(step) == (step.code == TokenCode::kBetween);
    case TokenCode::kLike:
    case TokenCode::kNotLike:
      // A null satisfies neither LIKE nor NOT LIKE, and returns before the kinds are checked.
      if (left.null || right.null) return false;
      ThrowNotSupportedIfFalse(left.IsText() && right.IsText());
      return MatchLikePattern(right.text, left.text) == (step.code == TokenCode::kLike);
    default:
      if (left.null || right.null) return false;
      if (left.IsInteger() && right.IsInteger()) {
        return Satisfies(step.code, left.integer <=> right.integer);
      }
      // With letter case respected, equal texts are identical ones, so no ordering is needed.
      if (step.code == TokenCode::kEqual && left.IsText() && right.IsText() &&
          letter_case_ == LetterCase::kRespected) {
        return left.text == right.text;
      }
      return Satisfies(step.code, OrderValues(left, right, letter_case_));
  }
}

bool CRecTest::IsBetween(const Step& step) const {
  if (step[0].null || step[1].null || step[2].null) return false;
  // One real among three numbers makes both comparisons those of reals.
  const bool any_real = step[0].IsReal() || step[1].IsReal() || step[2].IsReal();
  const auto order = [&](const COperandValue& bound) {
    // For 3 BETWEEN 1 AND 4.5, the bound 1 is compared as 1.0, so both bounds follow the same rule
    // for reals.
    if (!any_real || !bound.IsInteger()) return OrderValues(step[0], bound, letter_case_);
    return OrderValues(step[0], COperandValue::Real(bound.GetAsReal()), letter_case_);
  };
  const std::partial_ordering to_low = order(step[1]);
  const std::partial_ordering to_high = order(step[2]);
  // Both orders are taken before they are joined, so the upper bound is compared even when the
  // lower one already fails. Values without an order count as outside.
  return std::is_gteq(to_low) && std::is_lteq(to_high);
}

bool CRecTest::IsInList(const Step& step) const {
  const COperandValue& value = step[0];
  if (constants_evaluated_) {
    const std::vector<COperandValue>& sorted = sorted_lists_[step.index];
    // An empty list here is one that could not be sorted. A value of another kind, such as a real
    // against integers, must go through the items one by one too.
    if (!sorted.empty() && sorted.front().kind == value.kind) {
      return std::binary_search(sorted.begin(), sorted.end(), value,
                                std::bind_front(&CRecTest::IsLess, this));
    }
  }
  ThrowNotSupportedIfFalse(step.operands.size() > 1);
  bool found = false;
  for (const Operand* item : step.operands.subspan(1)) {
    found |= std::is_eq(OrderValues(value, *item, letter_case_));
    // NOT IN goes on, and so still fails for a later item of the wrong kind.
    if (found && step.token().function == FunctionId::kIn) break;
  }
  return found;
}

bool CRecTest::IsLess(const COperandValue& a, const COperandValue& b) const {
  // Sorting and searching share this order, which follows the letter case of the condition. A
  // search by another order could miss items.
  return std::is_lt(OrderValues(a, b, letter_case_));
}

void CRecTest::SortConstantLists() {
  // One entry per step, found by step.index, and empty for all that are no searchable list.
  sorted_lists_.assign(steps().size(), {});
  for (const Step& step : steps()) {
    if (step.token().role != TokenRole::kFunction || !IsListFunction(step.token().function))
      continue;
    const Operands list = step.operands.subspan(1);
    // Items may be computed constants, so their kinds are certain only after the first full
    // evaluation. A single field, real or odd kind among them leaves the list unsorted.
    const bool searchable = std::ranges::all_of(list, [&](const Operand* item) {
      return !item->depends_on_field && IsSortable(*item) && item->kind == list.front()->kind;
    });
    if (!searchable) continue;
    std::vector<COperandValue>& sorted = sorted_lists_[step.index];
    for (const Operand* item : list) sorted.push_back(*item);
    std::ranges::sort(sorted, std::bind_front(&CRecTest::IsLess, this));
  }
}

}  // namespace jvx
