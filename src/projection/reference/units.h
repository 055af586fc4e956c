// The units in which coordinates are given.

#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "values/geometry/primitives.h"

namespace jvx {

// Stored in files. Linear units run from 0 to 44, angular ones from 32000 to 32009.
enum class UnitCode : uint32_t {
  kMeter = 0,
  kFoot = 1,
  kSurveyMile = 9,
  kRadian = 32000,
  kDegree = 32001,
  kGrad = 32004,
};

enum class UnitKind : uint32_t { kAngular = 0, kLinear = 1, kNone = 2 };

// The unit of a dataset's coordinates.
struct SUnitInfo {
  UnitKind kind = UnitKind::kNone;
  double factor = 0;  // radians or metres for one unit

  bool operator==(const SUnitInfo&) const = default;
};

struct SUnitDef {
  UnitKind kind() const {
    return code < UnitCode::kRadian ? UnitKind::kLinear : UnitKind::kAngular;
  }

  UnitCode code;
  uint32_t epsg_code;
  std::u16string_view name;
  std::u16string_view wkt_name;
  double factor;  // radians or metres for one unit
};

// Each answers null when the table has no such unit.
const SUnitDef* UnitByCode(UnitCode code);
const SUnitDef* UnitByCode(UnitCode code, UnitKind kind);
// By either name, without regard to case.
const SUnitDef* UnitByName(std::u16string_view name);
// The first unit whose factor is within 1e-11.
const SUnitDef* UnitByFactor(double factor, UnitKind kind);

// These answer false, and change nothing, when one unit is angular and the other linear. An empty
// extent stays as it is.
bool ConvertPointUnits(const SUnitDef& from, const SUnitDef& to, std::span<PointF64> points);
bool ConvertExtentUnits(const SUnitDef& from, const SUnitDef& to, RectF64& extent);

// The point itself unless the code is that of a linear unit.
PointF64 UnitPointToMetres(UnitCode code, PointF64 point);

}  // namespace jvx
