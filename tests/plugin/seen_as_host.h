// What a host sees of a table, in the terms of the kit's sample tables.

#pragma once

#include "host/api/fields.h"
#include "host/objects/table.h"
#include "kit/sample_tables.h"

namespace jvx {

kit::SeenValue Seen(const VARIANT& value);

// Reads every field of every row, in the order of the host's cursor. Throws what the cursor throws.
kit::SeenTable SeeAsHost(host::Table& table);

}  // namespace jvx
