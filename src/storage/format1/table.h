#pragma once

#include "base/counted.h"
#include "storage/table/table_base.h"

namespace jvx {

// Opens a file whose signature and version have been checked. Throws CNotSupportedException for a
// table without fields, and for one with shapes but no spatial index.
Counted<CSMLLDatabaseI> OpenFormat1Table(TableSetup setup);

}  // namespace jvx
