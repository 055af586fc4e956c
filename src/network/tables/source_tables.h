#pragma once

#include <string_view>

#include "network/road_groups/speed_table.h"
#include "tables/table_factory.h"

namespace jvx::QCommonDB {

// Makes a table that is named "speeds" or "speedsjvx" editable. It keeps two editors of the last
// such table: the first stays as stored, and the second is what it hands out.
class CTablesCollFactoryEx : public CTablesCollFactory {
 public:
  Counted<CCommonDatabaseI> OpenTableByExtension(std::u16string_view name, std::u16string_view path,
                                                 const CSMFactoryI& storage) override;

  // Both are empty until a table of speeds has been opened.
  const Counted<CRoadGroupsSpeedInfoEditor>& default_speeds() const { return default_speeds_; }
  const Counted<CRoadGroupsSpeedInfoEditor>& working_speeds() const { return working_speeds_; }

 private:
  Counted<CRoadGroupsSpeedInfoEditor> default_speeds_;
  Counted<CRoadGroupsSpeedInfoEditor> working_speeds_;
};

}  // namespace jvx::QCommonDB
