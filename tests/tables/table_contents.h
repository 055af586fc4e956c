// What a CommonDB table holds, as texts and numbers that a test can compare.

#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tables/table.h"

namespace jvx {

// "7", "2.5", "Ash", "2009-3-15", "2009-3-15 8:5:59", "(1 2,3 4)", "null", or "none" for no value.
std::string ShowValue(const CRDataType* value);
// The values, separated by '|'.
std::string ShowRecord(IM::CSTRecordI& record);
// One text for each record of the table.
std::vector<std::string> ShowRecords(CCommonDatabaseI& table, const std::vector<uint32_t>& fields);

// Both reset the browser and walk it to its end. Records are given as positions in the whole table.
std::vector<uint32_t> BlocksOf(const Counted<CCommonBlockIDBrowserI>& browser);
std::vector<uint32_t> RowsOf(CCommonDatabaseI& table,
                             const Counted<CCommonRecordIDBrowserI>& browser);

}  // namespace jvx
