// The benchmark's streets in SQLite, as a careful user would keep them: one table with the object
// id as its row id and the shape as a blob of x, y doubles, an R*Tree of the shapes' envelopes,
// and the same attribute index as the JVX table.

#pragma once

#include <cstdint>
#include <string>

namespace bench {

inline constexpr const char* kStreetsTable = "streets";
inline constexpr const char* kStreetBoxes = "street_boxes";

// Writes a new database at `path`; object ids are record numbers, as in the JVX table.
void WriteStreetStore(const std::string& path, uint32_t records);

// "oid, NAME, ..., SHAPE": the columns in the order of the JVX table.
std::string StreetColumns(const std::string& qualifier = {});

}  // namespace bench
