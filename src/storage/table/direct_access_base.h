/*
 * Answers record and block counts from the table's numbering and block directory, fetched through
 * table_ on each call, so the table must outlive this object.
 */
#pragma once

#include "storage/direct_access.h"
#include "storage/table/table_data.h"

namespace jvx {

// The counts, which both formats answer alike.
class DirectAccessBase : public CSMDirectAccessI {
 public:
  explicit DirectAccessBase(TableDataI& table) : table_(table) {}

  uint32_t GetTotalRecordCount() final { return numbering().record_count(); }
  uint32_t GetBlockCount() final { return table_.OpenBlockInfo().GetBlockCount(); }
  std::optional<uint32_t> GetBlockRecordCount(uint32_t block) final {
    // RecordsIn does not check its block, so the range is tested here.
    if (block >= GetBlockCount()) return std::nullopt;
    return numbering().RecordsIn(block);
  }

 protected:
  const CLLDirectAccess& numbering() { return table_.OpenDirectAccess(); }

 private:
  TableDataI& table_;
};

}  // namespace jvx
