/*
 * Looks up units of length and time in one table and converts between them. Each row gives the
 * size of its unit in the base of its kind, miles or seconds, so no pair of units needs a factor
 * of its own. Both lookups walk the table from the top and give an empty answer when nothing
 * matches.
 */
#include "values/units.h"

#include "base/text/compare.h"

namespace jvx {
namespace {

using enum HostUnit;
using enum HostUnitKind;

// Miles in one metre, about 0.00062137.
constexpr double kMeter = 1 / kMetersPerMile;

constexpr HostUnitInfo kUnits[] = {
    {kInches, u"inches", kLength, 1.0 / 63360},
    {kFeet, u"feet", kLength, 1.0 / 5280},
    {kYards, u"yards", kLength, 1.0 / 1760},
    {kMiles, u"miles", kLength, 1},
    // Not the international 1852 metres: attribute values have always been converted with this.
    {kNauticalMiles, u"nauticalmiles", kLength, kMeter * 1853},
    {kMillimeters, u"millimeters", kLength, kMeter / 1000},
    {kCentimeters, u"centimeters", kLength, kMeter / 100},
    {kMeters, u"meters", kLength, kMeter},
    {kKilometers, u"kilometers", kLength, kMeter * 1000},
    {kDecimeters, u"decimeters", kLength, kMeter / 10},
    {kSeconds, u"seconds", kTime, 1},
    {kMinutes, u"minutes", kTime, 60},
    {kHours, u"hours", kTime, 3600},
    {kDays, u"days", kTime, 86400},
};

}  // namespace

const HostUnitInfo* FindHostUnit(HostUnit code) {
  for (const HostUnitInfo& unit : kUnits) {
    if (unit.code == code) return &unit;
  }
  return nullptr;
}

std::optional<HostUnit> FindHostUnitCode(std::u16string_view name) {
  for (const HostUnitInfo& unit : kUnits) {
    if (EqualsNoCase(unit.name, name)) return unit.code;
  }
  return std::nullopt;
}

// Goes through the base unit: 2 hours are 2 * 3600 = 7200 seconds, and 7200 / 60 gives 120
// minutes.
std::optional<double> ConvertHostUnits(HostUnit from, double value, HostUnit to) {
  const HostUnitInfo* source = FindHostUnit(from);
  const HostUnitInfo* target = FindHostUnit(to);
  // Without the comparison of kinds, an hour would turn into 3600 miles.
  if (!source || !target || source->kind != target->kind) return std::nullopt;
  return value * source->factor / target->factor;
}

}  // namespace jvx
