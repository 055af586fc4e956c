// The projection methods and their parameters. Only the rows that the code refers to are named.

#pragma once

#include <cstdint>
#include <string_view>

#include "projection/reference/name_record.h"

namespace jvx {

// From 0 to 18. A method may have two rows, which name its parameters differently.
enum class MethodCode : uint32_t {
  kRobinson = 11,
  kAlbersEpsg = 12,
  kAlbers = 13,
  kEquidistantCylindricalEpsg = 14,
  kEquidistantCylindrical = 15,
  kGeographic = 16,
  kUnknown = 17,
};

// From 0 to 38, and the prime meridian.
enum class ParamCode : uint32_t {
  kFalseEasting = 0,
  kFalseNorthing = 1,
  kCentralMeridian = 2,
  kCentralParallel = 3,
  kScaleFactor = 4,
  kScaleFactorAtNaturalOrigin = 5,
  kScaleFactorOnInitialLine = 6,
  kLatitudeOfOrigin = 8,
  kStandardParallel1 = 12,
  kStandardParallel2 = 13,
  kStandardParallel1Epsg = 14,
  kStandardParallel2Epsg = 15,
  kLongitudeOfNaturalOrigin = 16,
  kLatitudeOfNaturalOrigin = 17,
  kPrimeMeridian = 32000,
};

struct SPrjMethodDef {
  MethodCode code;
  uint32_t epsg_code;
  uint32_t method_class;
  std::u16string_view wkt_name;
  std::u16string_view name;  // in the EPSG style; may be empty
  SPrjNameRecord display;
};

struct SPrjParamDef {
  ParamCode code;
  uint32_t epsg_code;
  uint32_t group;
  std::u16string_view wkt_name;
  std::u16string_view name;  // in the EPSG style; may be empty
  SPrjNameRecord display;
};

// These throw ErrorCode::kBadValue for a code that names no row.
const SPrjMethodDef& MethodByCode(MethodCode code);
const SPrjParamDef& ParamByCode(ParamCode code);

// By either name, without regard to case. Null when there is no such row.
const SPrjMethodDef* MethodByName(std::u16string_view name);

}  // namespace jvx
