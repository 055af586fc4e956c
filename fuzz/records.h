// Reads what a host would read of a table, within bounds on the work for one input, so that a
// table that claims billions of rows is not read to its end.

#pragma once

#include "tables/table.h"

namespace fuzz {

// Every field of the first blocks' first records; blocks of a million records or more are passed
// over. A block that fails is left behind, and the next
// one is read.
void ReadRecords(jvx::CCommonDatabaseI& table);

}  // namespace fuzz
