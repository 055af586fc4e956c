// A projection text, parsed. The reader accepts this subset of well-known text, in this order:
//
//   GEOGCS[name, DATUM[name, SPHEROID[name, axis, 1/f]], PRIMEM[name, degrees], UNIT[name,
//   radians]] PROJCS[name, GEOGCS[...], PROJECTION[name], PARAMETER[name, value]..., UNIT[name,
//   metres]]

#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "projection/reference/methods.h"
#include "projection/reference/units.h"

namespace jvx {

struct SWktRecord {
  // What the text held.
  enum Flag : uint32_t {
    kProjectedSystem = 0x1,
    kProjection = 0x2,
    kGeographicSystem = 0x4,
    kDatum = 0x8,
    kPrimeMeridian = 0x10,
    kSpheroid = 0x20,
    kLinearUnitName = 0x40,
    kAngularUnitName = 0x80,
    kLinearUnitFactor = 0x200,
    kAngularUnitFactor = 0x400,
  };
  static constexpr double kNoFlattening = -1;

  bool Has(Flag flag) const { return (flags & flag) != 0; }

  // Parameter names are taken in lower case, by the thread's locale.
  std::optional<double> GetParameter(std::u16string_view name) const;
  void SetParameter(std::u16string_view name, double value);

  // These throw ErrorCode::kBadValue for an empty name.
  void SetLinearUnitName(std::u16string_view name);
  void SetAngularUnitName(std::u16string_view name);

  // The unit of the coordinates, with its factor as written: the linear one, else the angular one.
  SUnitInfo GetUnitInfo() const;
  // The table's unit of that kind, by name or else by factor. Throws ErrorCode::kBadValue when
  // there is none, or the name is that of the other kind.
  const SUnitDef& GetTableUnit(UnitKind kind) const;
  // Geographic when there is no PROJECTION; empty when its name is not in the table.
  std::optional<MethodCode> GetMethod() const;

  uint32_t flags = 0;
  std::u16string projected_name;
  std::u16string projection_name;
  std::u16string geographic_name;
  std::u16string datum_name;
  std::u16string linear_unit_name;
  double linear_unit_factor = 0;  // metres
  std::u16string angular_unit_name;
  double angular_unit_factor = 0;  // radians
  std::u16string prime_meridian_name;
  double prime_meridian = 0;  // degrees
  std::u16string spheroid_name;
  double semi_major_axis = 0;
  double flattening = kNoFlattening;
  std::map<std::u16string, double> parameters;
};

// Throws ErrorCode::kEndOfInput when the text stops early and ErrorCode::kBadValue for a wrong
// token or value. What follows the outermost element is not looked at.
SWktRecord ParseWktText(std::u16string_view text);

}  // namespace jvx
