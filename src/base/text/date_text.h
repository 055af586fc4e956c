#pragma once

#include <string>
#include <string_view>

#include "base/ole_date.h"

namespace jvx {

// strftime-like formatting under the thread's locale, with the conversions
// a A b B c d H I j m M p S U W w x X y Y z Z and %. After '%', a '#' drops the leading zeros of a
// number, and selects the full style of a date. Other conversions write nothing. Every number is
// written with ASCII digits, also in the locale's styles of c, x and X.
//
// The weekday and the day of the year are worked out, not read, and a field past its end carries
// over. No time zone shifts the time; `daylight` only selects the name that z and Z write.
std::u16string FormatDate(std::u16string_view pattern, const DateParts& date,
                          bool daylight = false);

}  // namespace jvx
