// A field's value as JSON and as the cell of a table.

#pragma once

#include <nlohmann/json.hpp>
#include <string>

#include "platform/com/variant.h"

namespace jvxhost {

// Keeps the members of an object in the order in which they were added.
using Json = nlohmann::ordered_json;

// Null for an empty value; a date as FormatDate writes it, or its number when it has no date.
Json ValueJson(const VARIANT& value);

// The same as a table shows it: nothing for a null, a date with a blank before its time, and a
// text with its control characters (line breaks, tabs, escapes) as blanks, so that the row stays
// on its line and the terminal shows it as it is.
std::string CellText(const VARIANT& value);

}  // namespace jvxhost
