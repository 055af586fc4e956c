/*
 * Compares transforms and looks up their parameters by walking the list behind the virtual
 * interface, so nothing here depends on a concrete class. The lookups build on one another: scale
 * factor on value, value on index.
 */
#include "projection/transform/transform.h"

namespace jvx {

bool CPrjTransformI::IsEqual(const CPrjTransformI& other) const {
  if (GetMethodCode() != other.GetMethodCode()) return false;
  for (uint16_t index = 0; index < GetParamCount(); ++index) {
    // Past the other's last parameter this is empty, so a missing counterpart counts as a
    // difference.
    const auto theirs = other.GetParam(index);
    if (!theirs || !GetParam(index)->IsEqual(*theirs)) return false;
  }
  return true;
}

std::optional<uint16_t> FindPrjParamIndexById(const CPrjTransformI& transform, ParamCode code) {
  for (uint16_t index = 0; index < transform.GetParamCount(); ++index) {
    if (transform.GetParam(index)->GetCode() == code) return index;
  }
  return std::nullopt;
}

std::optional<double> FindPrjParamValue(const CPrjTransformI& transform, ParamCode code) {
  const auto index = FindPrjParamIndexById(transform, code);
  if (!index) return std::nullopt;
  return transform.GetParam(*index)->GetValue();
}

double GetProjectionScaleFactor(const CPrjTransformI& transform) {
  // The order matters: the first code that is present wins.
  for (const ParamCode code : {ParamCode::kScaleFactor, ParamCode::kScaleFactorAtNaturalOrigin,
                               ParamCode::kScaleFactorOnInitialLine}) {
    if (const auto factor = FindPrjParamValue(transform, code)) return *factor;
  }
  return 1;
}

}  // namespace jvx
