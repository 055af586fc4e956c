#pragma once

#include <cstdint>
#include <span>

#include "base/exception.h"
#include "tables/table.h"

namespace jvx {

// Calls `visit` with each record of the table in order, seen through `fields`. A record is valid
// during its call. Throws kCheckFailed when the table withholds a block or a record.
template <typename Visit>
void ForEachRecord(CCommonDatabaseI& table, std::span<const uint32_t> fields, Visit visit) {
  for (uint32_t number = 0; number < table.GetBlockCount(); ++number) {
    if (!table.IsBlockPresent(number)) continue;
    const Counted<CCommonDatabaseBlockI> block = table.GetBlock(number, fields);
    ThrowIMExceptionIfFalse(static_cast<bool>(block));
    for (uint32_t i = 0; i < block->GetRecordCount(); ++i) {
      IM::CSTRecordI* record = block->BorrowRecord(i);
      ThrowIMExceptionIfFalse(record != nullptr);
      visit(*record);
    }
  }
}

}  // namespace jvx
