// Numbers, dates and shapes as people and JSON read them.

#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "host/objects/geometry.h"

namespace jvxhost {

// The shortest text that reads back as the same number: "5", "0.1", "-2.9438269999999997",
// "1e-06".
std::string FormatNumber(double value);

// An Automation date as "2020-03-15T10:20:30", with ".250" where there are milliseconds. Empty for
// one outside the years 1 to 9999.
std::string FormatDate(double days, char between_date_and_time = 'T');

// The reverse of FormatDate for "YYYY-MM-DDTHH:MM:SS": none for another text or a date that does
// not exist.
std::optional<double> ParseDate(std::string_view text);

// "meters", "minutes" and the like for a host unit code; empty for one without a name here.
std::string HostUnitName(int32_t units);

// "point (3, -4.5)", "multipoint, 5 points", "polyline, 2 parts, 9 points" or "polygon, 1 ring,
// 4 points"; empty for an empty shape.
std::string ShapeSummary(const host::Geometry& shape);

// The width that a UTF-8 text takes on a terminal, counted in characters.
size_t DisplayWidth(std::string_view text);

}  // namespace jvxhost
