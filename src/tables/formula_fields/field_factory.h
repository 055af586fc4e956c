#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "base/counted.h"
#include "tables/formula_fields/evaluator_chain.h"
#include "tables/formula_fields/formula_field.h"
#include "tables/formula_fields/scope.h"

namespace jvx {

// Makes the formula fields of one network. Levels whose table names, fields and attributes are
// alike form a group, and share one parsed formula for each mode and text. For one thread at a
// time.
class CFormulaFieldFactory {
 public:
  explicit CFormulaFieldFactory(Counted<const LevelAttributesI> description);

  // Introduces the source table of a level. Does nothing for a level that is already prepared, or
  // that the description lacks.
  void PrepareEntry(uint32_t level, std::u16string_view table_name,
                    const QFormulaParser::CFieldsInfo& fields);

  // A text field for FormulaMode::kString, and a double for kFloat and kBoolean. Empty for any
  // other mode, a formula that cannot be used, or a level that is not prepared.
  std::optional<FormulaField> MakeField(uint32_t level, FormulaMode mode,
                                        std::u16string_view formula,
                                        QFormulaParser::CEvaluatorFactoryI& chain);

 private:
  using Variant = std::tuple<size_t, FormulaMode, std::u16string>;  // group, mode and formula

  Counted<const LevelAttributesI> description_;
  std::vector<QFormulaParser::FormulaScope> groups_;
  std::map<uint32_t, size_t> group_of_level_;
  std::map<Variant, FormulaField> fields_;
};

}  // namespace jvx
