#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "formula/language/formula_parser.h"
#include "platform/guid.h"
#include "query/keys/key_functions.h"
#include "query/where/query_params.h"
#include "values/record.h"

namespace jvx {

// The fields of a table, as an encoder's parameters refer to them. Both answer the field's number.
class CFieldIDBindI {
 public:
  virtual ~CFieldIDBindI() = default;

  virtual std::optional<uint32_t> BindField(std::u16string_view name) const = 0;  // ignores case
  virtual std::optional<uint32_t> FindFieldByGuid(const GUID& id) const = 0;
};

// Computes the keys of a format-2 index by a formula. One value may have several keys:
//
//   if (encoder.BindInput(value) && encoder.Calculate()) {
//     while (const auto key = encoder.GetNextKey64()) ...
//
// It holds the state of that walk, so it belongs to the thread of its index.
class CEncFormula : private QFormulaParser::CFormulaParser {
 public:
  using FieldMapper = std::function<std::optional<uint32_t>(uint32_t field)>;

  // `input_field` is the field whose value is meant by $Input.
  explicit CEncFormula(std::optional<uint32_t> input_field = {}) : input_field_(input_field) {}

  // False for a syntax error; the comparison signs are one.
  bool Load(std::u16string_view formula);
  // Looks up the fields that the formula names. False when one is unknown.
  bool ResolveFieldNames(const CFieldIDBindI& binder);
  // Learns where the resolved fields lie in the records of CalculateRecord.
  bool BindFields(const FieldMapper& position_of);

  const std::u16string& GetFormulaText() const { return formula(); }
  std::optional<uint32_t> GetInputField() const { return input_field_; }
  size_t GetFieldCount() const { return field_names().size(); }
  size_t GetParamCount() const { return parameter_names().size(); }
  std::optional<std::u16string_view> GetParamName(size_t parameter) const;

  // Both copy the values. False when one is missing, a shape or void.
  bool BindParams(const CSMQueryParamsI& params);
  // For a formula with exactly one parameter; false for any other.
  bool BindInput(const CRDataType& value);

  // Both start the walk over the keys. False when the values have none: the formula does not take
  // their kinds, or names fields that are not bound.
  bool Calculate();
  bool CalculateRecord(IM::CSTRecordI& record);

  // Empty after the last key.
  std::optional<uint64_t> GetNextKey64();
  std::optional<uint32_t> GetNextKey32();

 private:
  using COperandValue = QFormulaParser::COperandValue;
  using Step = QFormulaParser::Step;

  COperandValue OnFunction(const Step& step) override;
  uint64_t NextHouseKey(const Step& step);
  uint64_t NextAlternative(const Step& step);

  std::optional<uint32_t> input_field_;
  std::vector<uint32_t> field_numbers_;  // one for each field name, once resolved
  std::optional<std::vector<uint32_t>> field_positions_;

  std::optional<uint64_t> next_key_;
  CEncHouseRange range_;
  size_t alternative_ = 0;
};

}  // namespace jvx
