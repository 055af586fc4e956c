/*
 * Picks the collection class by the table's file version, builds it and has it add its stored
 * queries before the caller gets it.
 */
#include "query/index/index_collection.h"

#include "base/exception.h"
#include "query/index/format1/collection.h"
#include "query/index/format2/collection.h"
#include "storage/table_services.h"

namespace jvx {
namespace {

template <typename Collection>
std::unique_ptr<CSMIndexesI> Open(TableContextI& table, CSMStoredQueriesImpl& stored_queries) {
  auto indexes = std::make_unique<Collection>(table);
  indexes->FillStoredQueries(stored_queries);
  return indexes;
}

}  // namespace

std::unique_ptr<CSMIndexesI> OpenIndexCollection(TableContextI& table,
                                                 CSMStoredQueriesImpl& stored_queries) {
  if (table.table().GetFileVersion() == FileVersion::kFormat2) {
    return Open<CSMIndexesImpl2>(table, stored_queries);
  }
  // Only this one exception type turns into null. Others, and whatever format 2 throws above,
  // reach the caller.
  try {
    return Open<CSMIndexesImpl>(table, stored_queries);
  } catch (const CNotSupportedException&) {
    return nullptr;  // a faulty description
  }
}

}  // namespace jvx
