#pragma once

#include <optional>
#include <string_view>

#include "tables/formula_fields/formula_field.h"
#include "tables/formula_fields/scope.h"

namespace jvx {

// The field of a Geometry definition: a shape field of the level's source table, in real units.
// `source` is "field" or "table.field". Empty when it names no shape field of this table.
std::optional<FormulaField> MakeConvFormulaField(std::u16string_view table_name,
                                                 const QFormulaParser::CFieldsInfo& fields,
                                                 std::u16string_view source);

}  // namespace jvx
