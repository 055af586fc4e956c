/*
 * Lets the base factory open each table, then replaces a table of speeds with an editor over it.
 */
#include "network/tables/source_tables.h"

#include "base/text/compare.h"

namespace jvx::QCommonDB {

Counted<CCommonDatabaseI> CTablesCollFactoryEx::OpenTableByExtension(std::u16string_view name,
                                                                     std::u16string_view path,
                                                                     const CSMFactoryI& storage) {
  Counted<CCommonDatabaseI> table = CTablesCollFactory::OpenTableByExtension(name, path, storage);
  // Names match without regard to case, so "Speeds" counts too. Other tables pass through
  // unchanged and leave the editors alone.
  if (!EqualsNoCase(name, u"speeds") && !EqualsNoCase(name, u"speedsjvx")) return table;

  default_speeds_ = MakeCounted<CRoadGroupsSpeedInfoEditor>(table);
  working_speeds_ = MakeCounted<CRoadGroupsSpeedInfoEditor>(table);
  return working_speeds_;
}

}  // namespace jvx::QCommonDB
