#pragma once

#include <memory>

#include "query/index/index.h"

namespace jvx {

class CSMStoredQueriesImpl;
class TableContextI;

// Opens the indexes of a table of either format, that of its object ids among them, and adds their
// stored queries to `stored_queries`. Null when the table must do without indexes.
//
// The table owns the collection, which therefore keeps nothing that counts the table, and hands out
// its members on the count of `table.owner()`.
std::unique_ptr<CSMIndexesI> OpenIndexCollection(TableContextI& table,
                                                 CSMStoredQueriesImpl& stored_queries);

}  // namespace jvx
