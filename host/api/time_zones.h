// The operating system's time-zone rules, as the host serves them.
//
// Offsets count minutes added to UTC to get local time: a zone one hour east of Greenwich has the
// bias 60, and with daylight saving of one hour the daylight bias -60. Standard time is then
// bias - standard bias, daylight time bias - daylight bias.

#pragma once

#include <cstdint>

#include "platform/com/bstr.h"
#include "platform/com/unknown.h"

// When the clocks change each year, in local wall time: the `week`th `weekday` (0 is Sunday) of
// `month`, week 5 meaning the last. All zero: the zone keeps one offset.
struct TimeZoneTransition {
  uint16_t year = 0;
  uint16_t month = 0;
  uint16_t weekday = 0;
  uint16_t week = 0;
  uint16_t hour = 0;
  uint16_t minute = 0;
  uint16_t second = 0;
  uint16_t millisecond = 0;
};

struct ITimeZoneRule : IUnknown {
  static constexpr GUID kIid = MakeGuid("6E0C7E2B-3D52-4B8C-9E37-0B6A58D1F2A4");

  virtual HRESULT GetBias(int32_t* minutes) = 0;
  virtual HRESULT GetDaylightTransition(TimeZoneTransition* transition) = 0;
  virtual HRESULT GetDaylightBias(int32_t* minutes) = 0;
  virtual HRESULT GetStandardTransition(TimeZoneTransition* transition) = 0;
  virtual HRESULT GetStandardBias(int32_t* minutes) = 0;
};

// A zone: a rule for every year, and rules of their own for some years.
struct ITimeZoneInfo : IUnknown {
  static constexpr GUID kIid = MakeGuid("A1D5F3C8-7B2E-4F69-8C41-5E2D9B0A7C13");

  virtual HRESULT GetBaseRule(ITimeZoneRule** rule) = 0;
  virtual HRESULT GetYearRuleCount(int32_t* count) = 0;
  virtual HRESULT GetFirstRuleYear(int32_t* year) = 0;
  virtual HRESULT GetLastRuleYear(int32_t* year) = 0;
  // The first year after `year` that has a rule of its own, or `year` itself when there is none.
  virtual HRESULT GetNextRuleYear(int32_t year, int32_t* next) = 0;
  virtual HRESULT GetYearRule(int32_t year, ITimeZoneRule** rule) = 0;
};

inline constexpr GUID kTimeZoneServiceClass = MakeGuid("C559680F-9FAE-4967-938A-33548BC5EBA0");

struct ITimeZoneService : IUnknown {
  static constexpr GUID kIid = MakeGuid("1B4768DD-508E-4946-AB04-E042DFCEB29F");

  // Fails for a name that the system does not know.
  virtual HRESULT FindTimeZone(BSTR name, ITimeZoneInfo** zone) = 0;
};
