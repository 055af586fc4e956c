#pragma once

#include "base/counted.h"
#include "storage/table/table_base.h"

namespace jvx {

// Reads the file's header and schema; the rest follows on first need.
Counted<CSMLLDatabaseI> OpenFormat2Table(TableSetup setup);

}  // namespace jvx
