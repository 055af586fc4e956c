/*
 * Looks up projection values by parameter code and checks them against the rules of a form.
 */
#include "projection/transform/projection_form.h"

#include <algorithm>

#include "base/exception.h"
#include "projection/geo_range.h"

namespace jvx {

// Both index operators go through this one mapping, so a new parameter needs a case here; a code
// without one throws.
double ProjectionValues::*ProjectionValues::MemberOf(ParamCode code) {
  switch (code) {
    case ParamCode::kCentralMeridian:
      return &ProjectionValues::central_meridian;
    case ParamCode::kLatitudeOfOrigin:
      return &ProjectionValues::latitude_of_origin;
    case ParamCode::kStandardParallel1:
      return &ProjectionValues::standard_parallel_1;
    case ParamCode::kStandardParallel2:
      return &ProjectionValues::standard_parallel_2;
    case ParamCode::kScaleFactor:
      return &ProjectionValues::scale_factor;
    case ParamCode::kFalseEasting:
      return &ProjectionValues::false_easting;
    case ParamCode::kFalseNorthing:
      return &ProjectionValues::false_northing;
    default:
      ThrowIMException(ErrorCode::kBadValue);
  }
}

bool ParamRule::Accepts(double value) const {
  switch (range) {
    case ParamRange::kLongitude:
      return IsLongitude(value);
    case ParamRange::kLatitude:
      return IsLatitude(value);
    case ParamRange::kPositive:
      return value > 0;
    case ParamRange::kZero:
      return value == 0;
    case ParamRange::kAny:
      break;
  }
  return true;
}

bool ProjectionForm::AcceptsValues(const ProjectionValues& values) const {
  // Each value is judged by itself, and fields without a rule are not looked at, so a form with no
  // rules would accept anything.
  return std::all_of(params.begin(), params.end(),
                     [&](const ParamRule& rule) { return rule.Accepts(values[rule.code]); });
}

}  // namespace jvx
