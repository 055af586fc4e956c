// The benchmark's table of streets: ten fields, three of them texts, and a polyline of 2 to 8
// vertices. Records lie in spatial order, 16 to a square cell of 400 m, the cells along a Z-order
// curve, so that a block of 128 records covers a small area. Coordinates are whole metres.
//
// DISTRICT puts each hundredth of the table together, GRADE scatters a hundredth across it, and
// ROUTE, which is indexed, has about eight records to a value.

#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "kit/index/indexes.h"
#include "kit/table/table.h"

namespace bench {

inline constexpr uint32_t kBlockRecords = 128;

// The fields in the order of the table, without the object id; SHAPE is last.
const std::vector<kit::Field>& StreetFields();

// Record `record` of a table of `records`. The same on every machine.
kit::Row StreetRow(uint32_t record, uint32_t records);

kit::Table StreetTable(uint32_t records);
std::vector<kit::Index> StreetIndexes();

}  // namespace bench
