// The names under which network attributes, their parameters, elements and sources describe
// themselves to the host, and the definitions of the attributes that every network dataset has.
// Constant from the module's start on; any thread may read them.

#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "platform/com/variant.h"

namespace jvx {

// Host unit codes that attributes use.
enum class AttributeUnit : uint32_t {
  kUnknown = 0,
  kMiles = 5,
  kMeters = 9,
  kMinutes = 21,
};

// Which kinds of element use an attribute by default.
enum ElementMaskBit : uint32_t {
  kEdgeMaskBit = 1,
  kTurnMaskBit = 2,
  kJunctionMaskBit = 4,
};

// The id that stands in an attribute's field definition instead of a level field.
enum class SpecialFieldId : int32_t {
  kNone = -1,
  kRoadClass = 100002,
  kHierarchy = 100003,
  kTimeZoneID = 100004,
};

struct AttributeDefinition {
  uint32_t id = 0;
  std::u16string name;
  bool required = false;
  // Set: one of the special values, or a restriction. Clear: the level weight `field_name`.
  bool special = false;
  SpecialFieldId special_field = SpecialFieldId::kNone;
  std::u16string field_name;
  uint32_t category = 0;
  uint32_t usage_type = 0;  // NetworkAttributeUsageType
  uint32_t data_type = 0;   // NetworkAttributeDataType
  uint32_t units = 0;       // a host unit code
  double factor = 1;        // applied to engine values
  bool use_by_default = false;
  uint32_t element_mask = 0;  // ElementMaskBit; filled by the attribute build
};

// "Length", "TrafficTime", "Time", "RoadClass", "Hierarchy", "TimeZoneID", in the order in which
// a network builds them.
std::span<const AttributeDefinition> BuiltinAttributeDefinitions();
// For further restrictions and costs; the id and name are the user's.
const AttributeDefinition& RestrictionAttributeTemplate();
const AttributeDefinition& CostAttributeTemplate();

// The earliest and latest times that element and traffic queries take.
inline constexpr double kMinimumQueryTime = -657434.0;          // 100-01-01 00:00:00
inline constexpr double kMaximumQueryTime = 2958465.999988426;  // 9999-12-31 23:59:59
constexpr bool IsQueryTime(double time) {
  return kMinimumQueryTime <= time && time <= kMaximumQueryTime;
}

inline constexpr std::u16string_view kNetworkDescriptionExtension = u".rs";
inline constexpr std::u16string_view kNetworkDataFolderExtension = u".rsx";

// The prefixes that a description cuts off the host's names.
inline constexpr std::u16string_view kParameterUsagePrefix = u"wexoNAPUT";
inline constexpr std::u16string_view kUsageTypePrefix = u"wexoNAUT";
inline constexpr std::u16string_view kDataTypePrefix = u"wexoNADT";
inline constexpr std::u16string_view kElementTypePrefix = u"wexoNET";
inline constexpr std::u16string_view kSourceTypePrefix = u"wexoNST";

// "Unknown" for a code without a name.
std::u16string_view UnitName(uint32_t units);
// "wexoNAPUTRestriction" for 1, "wexoNAPUTGeneral" for any other.
std::u16string_view ParameterUsageTypeName(int32_t usage);
// Empty for a type that has none; the array bit chooses "Double[]" over "Double".
std::u16string_view VarTypeName(VARTYPE type);
// Each throws ComError: E_UNEXPECTED outside the host's codes, and E_FAIL for a source type.
std::u16string_view UsageTypeName(uint32_t usage);
std::u16string_view DataTypeName(uint32_t type);
std::u16string_view ElementTypeName(uint32_t type);
std::u16string_view SourceTypeName(uint32_t type);

// Cuts `prefix.size()` characters off the front and `suffix.size()` off the back, whatever they
// are, and gives the rest as a VT_BSTR.
HRESULT StripNamePrefix(std::u16string_view name, std::u16string_view prefix,
                        std::u16string_view suffix, VARIANT* out);

}  // namespace jvx
