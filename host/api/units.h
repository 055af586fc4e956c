// The host's codes of units of length and time.

#pragma once

#include <cstdint>

enum class HostUnit : int32_t {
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
