/*
 * Opens source tables by the extension of their path, ".jvx" through the storage factory and
 * ".dbf" as dBASE, and gathers a list of them by name into one collection.
 */
#include "tables/table_factory.h"

#include "base/exception.h"
#include "base/file/path.h"
#include "base/text/compare.h"
#include "query/table_factory.h"
#include "tables/dbase/table.h"
#include "tables/engine/open.h"

namespace jvx::QCommonDB {

Counted<CCommonDatabaseI> CTablesCollFactory::OpenTableByExtension(std::u16string_view,
                                                                   std::u16string_view path,
                                                                   const CSMFactoryI& storage) {
  const std::u16string_view extension = FindPathExtension(path);
  if (EqualsNoCase(extension, u".jvx")) {
    const Counted<CSMLLDatabaseI> table = storage.OpenTable(path);
    return CreateSMCommonDatabase(table, table->CreateBlockSet(1));
  }
  // This check stands before the try block, so an unknown extension keeps its own exception and is
  // not turned into kCheckFailed.
  ThrowNotSupportedIfFalse(EqualsNoCase(extension, u".dbf"));
  try {
    return MakeCounted<CxBaseCommonDatabase>(path);
  } catch (const CException&) {
    ThrowIMException(ErrorCode::kCheckFailed);
  }
}

Counted<CCommonDBNamedCollI> CTablesCollFactory::OpenNamedTables(
    std::span<const NamedTablePath> tables) {
  if (!storage_) storage_ = CreateTableFactory();
  auto collection = MakeCounted<CCommonDBNamedColl>();
  // A table that fails to open throws out of the loop, so the caller gets the full collection or
  // none.
  for (const auto& [name, path] : tables) {
    collection->Add(name, OpenTableByExtension(name, path, *storage_));
  }
  return collection;
}

}  // namespace jvx::QCommonDB
