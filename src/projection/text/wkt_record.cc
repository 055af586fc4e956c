/*
 * Answers questions about a parsed projection text, matching its unit and method names against the
 * reference tables. The flags tell which fields were filled, so what was absent is not mistaken
 * for a zero.
 */
#include "projection/text/wkt_record.h"

#include "base/exception.h"
#include "base/text/case_mapping.h"

namespace jvx {

std::optional<double> SWktRecord::GetParameter(std::u16string_view name) const {
  // Must use the same mapping as SetParameter, so that u"Central_Meridian" and u"central_meridian"
  // meet at one key.
  const auto found = parameters.find(ToLower(name));
  if (found == parameters.end()) return std::nullopt;
  return found->second;
}

void SWktRecord::SetParameter(std::u16string_view name, double value) {
  parameters[ToLower(name)] = value;
}

void SWktRecord::SetLinearUnitName(std::u16string_view name) {
  // Tested first, so that a refused name changes neither the field nor the flag.
  if (name.empty()) ThrowIMException(ErrorCode::kBadValue);
  linear_unit_name = name;
  flags |= kLinearUnitName;
}

void SWktRecord::SetAngularUnitName(std::u16string_view name) {
  if (name.empty()) ThrowIMException(ErrorCode::kBadValue);
  angular_unit_name = name;
  flags |= kAngularUnitName;
}

SUnitInfo SWktRecord::GetUnitInfo() const {
  // A projected text contains a geographic one and has both factors. The linear one must be tested
  // first, or its plane coordinates would be taken for angles.
  if (Has(kLinearUnitFactor)) return {UnitKind::kLinear, linear_unit_factor};
  if (Has(kAngularUnitFactor)) return {UnitKind::kAngular, angular_unit_factor};
  return {};
}

const SUnitDef& SWktRecord::GetTableUnit(UnitKind kind) const {
  const bool linear = kind == UnitKind::kLinear;
  const SUnitDef* unit = UnitByName(linear ? linear_unit_name : angular_unit_name);
  // The factor is consulted just for a name the table lacks; a known name wins even if the written
  // factor differs. UnitByName is not told the kind, hence the test below.
  if (!unit) unit = UnitByFactor(linear ? linear_unit_factor : angular_unit_factor, kind);
  if (!unit || unit->kind() != kind) ThrowIMException(ErrorCode::kBadValue);
  return *unit;
}

std::optional<MethodCode> SWktRecord::GetMethod() const {
  // A text with GEOGCS alone has no method name to look up.
  if (!Has(kProjection)) return MethodCode::kGeographic;
  const SPrjMethodDef* method = MethodByName(projection_name);
  if (!method) return std::nullopt;
  return method->code;
}

}  // namespace jvx
