// Calendar times, and Automation dates: days since 30 December 1899, whose fraction is the time of
// day and counts away from zero.

#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/hresult.h"
#include "platform/locale.h"

struct SYSTEMTIME {
  uint16_t wYear = 0;
  uint16_t wMonth = 0;      // 1 to 12
  uint16_t wDayOfWeek = 0;  // 0 is Sunday
  uint16_t wDay = 0;        // from 1
  uint16_t wHour = 0;
  uint16_t wMinute = 0;
  uint16_t wSecond = 0;
  uint16_t wMilliseconds = 0;
};

// Ignores the weekday and the milliseconds. False, with `date` unchanged, unless `time` is a real
// date and time up to the year 9999.
bool SystemTimeToVariantTime(const SYSTEMTIME* time, double* date);
// Rounds to the second. False outside the years 100 to 9999.
bool VariantTimeToSystemTime(double date, SYSTEMTIME* time);

// Reads a date, a time, or both. A date is three numbers in the locale's order or from the year
// down, or has a month's name in the locale's language or in English; a year of two digits lies in
// 1930 to 2029. Fails with DISP_E_TYPEMISMATCH for any other text, DISP_E_OVERFLOW for a year out
// of range, and E_INVALIDARG for an unknown locale or any flag.
HRESULT VarDateFromStr(std::u16string_view text, LCID locale, uint32_t flags, double* date);

// The name of the system's time zone in standard or in daylight-saving time.
std::u16string GetTimeZoneName(bool daylight);

// The present moment in the system's time zone, to the second.
void GetLocalTime(SYSTEMTIME* time);
