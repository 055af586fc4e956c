#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "formula/language/formula_parser.h"
#include "formula/language/operators.h"
#include "query/where/query_params.h"
#include "values/record.h"

namespace jvx {

// Says where a named field lies in the records that a test will be handed.
class CFldName2PosI {
 public:
  virtual ~CFldName2PosI() = default;

  // Empty for an unknown name.
  virtual std::optional<uint32_t> PositionOf(std::u16string_view name) = 0;
};

// Decides whether a record satisfies a where clause: load once, bind, then test record after
// record. A comparison with a null is false, and `not` simply inverts. One thread at a time.
class CRecTest : private QFormulaParser::CFormulaParser {
 public:
  using LetterCase = QFormulaParser::LetterCase;

  // False for a syntax error, an integer past the 64-bit range, and when the test is loaded
  // already. `letter_case` rules the comparisons of texts, but not `like`.
  bool Load(std::u16string_view condition, LetterCase letter_case);
  // Copies the values of the parameters. False too when one is missing, a shape or void.
  bool LoadWithParams(std::u16string_view condition, LetterCase letter_case,
                      const CSMQueryParamsI& params);

  // Asks for each distinct name once, in order of appearance; a condition need not name any. False
  // when nothing is loaded or a name is unknown.
  bool BindFields(CFldName2PosI& binder);
  using CFormulaParser::field_names;

  // `record` must hold exactly the bound fields; it is not kept. Throws CException when it does
  // not, or a field has no value that a condition can use, and CNotSupportedException when the
  // condition makes no sense for the kinds of its operands or for the values of this record (as a
  // negative start of SUBSTRING). Once a record without nulls has shown that it does make sense,
  // `and` and `or` neither compute nor read what cannot change the answer, unless it may fail.
  bool Test(IM::CSTRecordI& record);
  // For hot loops over a block: the answers of Test for `record` and those after it in its block,
  // one for each element of `passes`, where they can be found from whole runs of the fields' 32-bit
  // integers (see ReadInt32Run). False, with `passes` unspecified, where they cannot; Test then
  // decides record by record. Throws what reading the fields throws.
  bool TestRun(IM::CSTRecordI& record, std::span<uint8_t> passes);

 private:
  using COperandValue = QFormulaParser::COperandValue;
  using Step = QFormulaParser::Step;
  using Int32Read = IM::CSTRecordI::Int32Read;

  // A step whose result depends on the record.
  struct Action {
    const Step* step;
    std::vector<uint32_t> fields = {};  // those among its operands
    // For the left operand of `and` or `or`: the action of that operator, and the result that
    // settles it.
    size_t settles = 0;
    std::optional<bool> settling_result = {};
    // Whether some values of the fields make it or one of its operands fail.
    bool may_fail = false;
    // Whether it compares two values by their order: =, <>, <, <=, > or >=.
    bool orders = false;
  };

  // A step of a condition made of comparisons of integer fields with integer constants, joined by
  // `and`, `or` and `not`. Such a condition is run as these steps, which read the fields without
  // their holders.
  struct IntegerStep {
    enum class Kind : uint8_t { kCompare, kNot, kJoin };
    Kind kind;
    // Of a comparison, as if the field stood on the left: whether it holds when the field's value
    // is less than the constant, equal to it or greater.
    std::array<uint8_t, 3> outcomes = {};
    uint32_t position = 0;  // of the field of a comparison, in the record
    int64_t constant = 0;
    uint32_t settles = 0;         // as in Action
    int8_t settling_result = -1;  // as in Action, or -1 for none
  };

  void LoadField(IM::CSTRecordI& record, uint32_t field);
  void LoadPlannedField(IM::CSTRecordI& record, uint32_t field);
  bool TestInFull(IM::CSTRecordI& record);
  void PlanActions();
  void PlanIntegerSteps();
  // The integers of one field in the records of a TestRun.
  struct IntegerRun {
    std::vector<int32_t> numbers;
    std::vector<uint8_t> nulls;
    bool read = false;
  };

  static bool Holds(const IntegerStep& comparison, int32_t value);
  // Empty when `read`, called as ReadInt32 is, gives kOther.
  template <typename ReadInt32>
  std::optional<bool> RunIntegerSteps(ReadInt32 read) const;
  bool RunActions(IM::CSTRecordI& record);

  COperandValue OnArithmetic(const Step& step) override;
  COperandValue OnCompare(const Step& step) override;
  COperandValue OnFunction(const Step& step) override;

  bool Compare(const Step& step) const;
  bool IsBetween(const Step& step) const;
  bool IsInList(const Step& step) const;
  bool IsLess(const COperandValue& a, const COperandValue& b) const;
  void SortConstantLists();

  LetterCase letter_case_ = LetterCase::kRespected;
  bool loaded_ = false;
  bool bound_ = false;
  bool constants_evaluated_ = false;
  std::vector<uint32_t> positions_;         // of the fields in the record
  std::vector<Action> actions_;             // none while every record is tested in full
  std::vector<IntegerStep> integer_steps_;  // none unless the actions allow them
  // For TestRun, kept for their memory: the runs by position in the record, and for each record
  // the step that it waits for.
  std::vector<IntegerRun> integer_runs_;
  std::vector<uint32_t> run_jumps_;
  uint64_t tests_ = 0;
  std::vector<uint64_t> loaded_in_test_;  // by field
  // By field: whether it gave an integer in the record that planned the actions, and so is first
  // asked for a 32-bit integer without its holder.
  std::vector<uint8_t> integer_fields_;
  // By step: the list of an IN in ascending order, if it can be searched that way.
  std::vector<std::vector<COperandValue>> sorted_lists_;
};

}  // namespace jvx
