#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "kit/index/indexes.h"
#include "kit/temp_folder.h"
#include "query/where/query_processor.h"
#include "storage/table.h"

namespace jvx {

using Numbers = std::vector<uint32_t>;

// With all services, and with a field ObjectID.
Counted<CSMLLDatabaseI> OpenQueriedTable(std::u16string_view path);

// Both walk the selection from its start.
Numbers BlocksOf(CSMBlockIDBrowserI& selection);
// Rows count from 0 through all blocks, in either format.
Numbers RowsOf(CSMLLDatabaseI& table, CSMBlockIDBrowserI& selection);

// A table in a folder of its own. Its files may be changed until it is first used.
class QueriedTable {
 public:
  explicit QueriedTable(const kit::Table& table, const std::vector<kit::Index>& indexes = {});

  std::filesystem::path File(std::string_view extension) const;
  const std::vector<std::filesystem::path>& index_files() const { return index_files_; }

  CSMLLDatabaseI& operator*();
  CSMLLDatabaseI* operator->() { return &**this; }

  Selection Query(std::string_view condition, Scanning scanning = Scanning::kAllowed);
  Numbers Rows(std::string_view condition) { return RowsOf(**this, *Query(condition).browser); }
  // Of the first shape field, or of `field`.
  Selection Window(int32_t x_min, int32_t y_min, int32_t x_end, int32_t y_end,
                   std::optional<uint32_t> field = {});

 private:
  kit::TempFolder folder_;
  std::vector<std::filesystem::path> index_files_;
  Counted<CSMLLDatabaseI> table_;
};

}  // namespace jvx
