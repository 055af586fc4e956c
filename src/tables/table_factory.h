#pragma once

#include <span>
#include <string>
#include <string_view>

#include "base/counted.h"
#include "storage/factory.h"
#include "tables/collections.h"

namespace jvx::QCommonDB {

// A source table as a network description lists it.
struct NamedTablePath {
  std::u16string name;
  std::u16string path;
};

// Opens the source tables of one network description. Every failure is thrown.
class CTablesCollFactory {
 public:
  virtual ~CTablesCollFactory() = default;

  // Opens a ".jvx" file through `storage`, or a ".dbf" file. Throws CNotSupportedException for any
  // other extension, and kCheckFailed for whatever is wrong with a dBASE file. `name` is for a
  // derived factory, which may treat some tables specially.
  virtual Counted<CCommonDatabaseI> OpenTableByExtension(std::u16string_view name,
                                                         std::u16string_view path,
                                                         const CSMFactoryI& storage);

  Counted<CCommonDBNamedCollI> OpenNamedTables(std::span<const NamedTablePath> tables);

 private:
  Counted<CSMFactoryI> storage_;  // made on first need
};

}  // namespace jvx::QCommonDB
