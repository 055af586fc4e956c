// The host's units of length and time.

#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace jvx {

// The US survey mile.
inline constexpr double kMetersPerMile = 1609.34721869444;

enum class HostUnit : uint32_t {
  kUnknown = 0,
  kInches = 1,
  kFeet = 3,
  kYards = 4,
  kMiles = 5,
  kNauticalMiles = 6,
  kMillimeters = 7,
  kCentimeters = 8,
  kMeters = 9,
  kKilometers = 10,
  kDecimeters = 12,
  kSeconds = 20,
  kMinutes = 21,
  kHours = 22,
  kDays = 23,
};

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
