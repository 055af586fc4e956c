// The host's units of length and time.

#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "host/api/units.h"

namespace jvx {

// The US survey mile.
inline constexpr double kMetersPerMile = 1609.34721869444;

enum class HostUnitKind : uint32_t { kLength = 0, kTime = 1 };

struct HostUnitInfo {
  HostUnit code;
  std::u16string_view name;
  HostUnitKind kind;
  double factor;  // miles or seconds for one unit
};

// Null for a code that is not in the table.
const HostUnitInfo* FindHostUnit(HostUnit code);

// Ignores case.
std::optional<HostUnit> FindHostUnitCode(std::u16string_view name);

// Empty when a code is unknown, or one is a length and the other a time.
std::optional<double> ConvertHostUnits(HostUnit from, double value, HostUnit to);

}  // namespace jvx
