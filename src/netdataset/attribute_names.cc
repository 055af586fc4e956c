/*
 * Translates the numeric codes of network attributes, parameters and sources into names, and holds
 * the definitions and templates that describe attributes. Names come back as views of literals, so
 * they stay valid while the library is loaded. Unit and variant type codes are searched for in
 * tables, where a miss gives Unknown or an empty name. Usage, data, element and source types are
 * positions in an array, and one out of range throws ComError.
 */
#include "netdataset/attribute_names.h"

#include <algorithm>
#include <array>
#include <utility>
#include <vector>

#include "platform/com/calls.h"

namespace jvx {
namespace {

constexpr double kPerMinute = 1.0 / 60;

template <typename Code, size_t kSize>
std::u16string_view Lookup(const std::array<std::pair<Code, std::u16string_view>, kSize>& table,
                           Code code, std::u16string_view missing) {
  const auto found =
      std::ranges::find_if(table, [&](const auto& entry) { return entry.first == code; });
  return found == table.end() ? missing : found->second;
}

// The codes have gaps, so they are searched for and not used as positions: 2 or 15 gives Unknown.
// The size must match the rows, since a shorter list would be filled up with empty names under
// code 0.
constexpr std::array<std::pair<uint32_t, std::u16string_view>, 16> kUnitNames = {{
    {0, u"Unknown"},
    {1, u"Inches"},
    {3, u"Feet"},
    {4, u"Yards"},
    {5, u"Miles"},
    {6, u"NauticalMiles"},
    {7, u"Millimeters"},
    {8, u"Centimeters"},
    {9, u"Meters"},
    {10, u"Kilometers"},
    {11, u"DecimalDegrees"},
    {12, u"Decimeters"},
    {20, u"Seconds"},
    {21, u"Minutes"},
    {22, u"Hours"},
    {23, u"Days"},
}};

struct VarTypeNames {
  VARTYPE type;
  std::u16string_view single;
  std::u16string_view array;
};

constexpr std::array<VarTypeNames, 8> kVarTypeNames = {{
    {VT_I2, u"Short", u"Short[]"},
    {VT_I4, u"Integer", u"Integer[]"},
    {VT_R4, u"Float", u"Float[]"},
    {VT_R8, u"Double", u"Double[]"},
    {VT_DATE, u"Date", u"Date[]"},
    {VT_BSTR, u"String", u"String[]"},
    {VT_BOOL, u"Boolean", u"Boolean[]"},
    {VT_UNKNOWN, u"Object", u"Object"},
}};

// In this array and the three after it a name's position settles its code, so a new name can only
// go at the end.
constexpr std::array<std::u16string_view, 4> kUsageTypeNames = {
    u"wexoNAUTCost", u"wexoNAUTDescriptor", u"wexoNAUTRestriction", u"wexoNAUTHierarchy"};
constexpr std::array<std::u16string_view, 4> kDataTypeNames = {
    u"wexoNADTInteger", u"wexoNADTFloat", u"wexoNADTDouble", u"wexoNADTBoolean"};
constexpr std::array<std::u16string_view, 3> kElementTypeNames = {u"wexoNETJunction",
                                                                  u"wexoNETEdge", u"wexoNETTurn"};
constexpr std::array<std::u16string_view, 5> kSourceTypeNames = {
    u"wexoNSTNetworkSource", u"wexoNSTSystemJunction", u"wexoNSTJunctionFeature",
    u"wexoNSTEdgeFeature", u"wexoNSTTurnFeature"};

template <size_t kSize>
std::u16string_view NameAt(const std::array<std::u16string_view, kSize>& names, uint32_t index,
                           HRESULT failure) {
  if (index >= kSize) ThrowComError(failure);
  return names[index];
}

AttributeDefinition Builtin(uint32_t id, std::u16string_view name, bool required, bool special,
                            SpecialFieldId field, std::u16string_view field_name, uint32_t category,
                            uint32_t usage, uint32_t data, AttributeUnit units, double factor,
                            bool used) {
  return {.id = id,
          .name = std::u16string(name),
          .required = required,
          .special = special,
          .special_field = field,
          .field_name = std::u16string(field_name),
          .category = category,
          .usage_type = usage,
          .data_type = data,
          .units = static_cast<uint32_t>(units),
          .factor = factor,
          .use_by_default = used};
}

}  // namespace

std::span<const AttributeDefinition> BuiltinAttributeDefinitions() {
  using enum SpecialFieldId;
  using enum AttributeUnit;
  // Not in order of id: TrafficTime, with id 5, comes second, so a definition has to be found by
  // its id and not by its position. Built at first use and shared from then on.
  static const std::vector<AttributeDefinition> kDefinitions = {
      Builtin(0, u"Length", true, false, kNone, u"length", 0, 0, 1, kMiles, 1.0, false),
      Builtin(5, u"TrafficTime", false, false, kNone, u"time", 0, 0, 1, kMinutes, kPerMinute,
              false),
      Builtin(1, u"Time", false, false, kNone, u"time", 0, 0, 1, kMinutes, kPerMinute, true),
      Builtin(2, u"RoadClass", false, true, kRoadClass, u"", 3, 1, 0, kUnknown, 1.0, false),
      Builtin(3, u"Hierarchy", false, true, kHierarchy, u"", 1, 3, 0, kUnknown, 1.0, true),
      Builtin(4, u"TimeZoneID", false, true, kTimeZoneID, u"", 3, 1, 0, kUnknown, 1.0, false),
  };
  return kDefinitions;
}

const AttributeDefinition& RestrictionAttributeTemplate() {
  // Usage 2 and data type 3 are wexoNAUTRestriction and wexoNADTBoolean in the arrays above. The
  // object is shared and const, so a caller changes a copy.
  static const AttributeDefinition kTemplate =
      Builtin(0, u"", false, true, SpecialFieldId::kNone, u"", 2, 2, 3, AttributeUnit::kUnknown,
              1.0, false);
  return kTemplate;
}

const AttributeDefinition& CostAttributeTemplate() {
  static const AttributeDefinition kTemplate =
      Builtin(0, u"", false, false, SpecialFieldId::kNone, u"", 0, 0, 1, AttributeUnit::kUnknown,
              1.0, false);
  return kTemplate;
}

std::u16string_view UnitName(uint32_t units) { return Lookup(kUnitNames, units, u"Unknown"); }

std::u16string_view ParameterUsageTypeName(int32_t usage) {
  return usage == 1 ? u"wexoNAPUTRestriction" : u"wexoNAPUTGeneral";
}

std::u16string_view VarTypeName(VARTYPE type) {
  // VT_ARRAY | VT_R8 loses the array flag here, matches VT_R8 and gives Double[]. Any other flag
  // stays in and leads to the empty name.
  const VARTYPE element = type & ~VT_ARRAY;
  for (const VarTypeNames& names : kVarTypeNames) {
    if (names.type == element) return type & VT_ARRAY ? names.array : names.single;
  }
  return {};
}

std::u16string_view UsageTypeName(uint32_t usage) {
  return NameAt(kUsageTypeNames, usage, E_UNEXPECTED);
}

std::u16string_view DataTypeName(uint32_t type) {
  return NameAt(kDataTypeNames, type, E_UNEXPECTED);
}

std::u16string_view ElementTypeName(uint32_t type) {
  // Element types start at 1, which gives wexoNETJunction. A type of 0 wraps round to 4294967295,
  // which NameAt turns down like any index past the end.
  return NameAt(kElementTypeNames, type - 1, E_UNEXPECTED);
}

std::u16string_view SourceTypeName(uint32_t type) { return NameAt(kSourceTypeNames, type, E_FAIL); }

HRESULT StripNamePrefix(std::u16string_view name, std::u16string_view prefix,
                        std::u16string_view suffix, VARIANT* out) {
  if (!out) return E_POINTER;
  // Cuts by length without comparing, so the name must really carry both parts: wexoNAUTCost with
  // the prefix wexoNAUT and no suffix gives Cost. The limits keep a short name from being cut past
  // its end; it comes out empty.
  name.remove_prefix(std::min(prefix.size(), name.size()));
  name.remove_suffix(std::min(suffix.size(), name.size()));
  return CatchComErrors([&] { return HandOut(out, Variant(name)); });
}

}  // namespace jvx
