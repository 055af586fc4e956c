#pragma once

#include <cstdint>
#include <memory>
#include <span>

#include "query/spatial/shape_info.h"

namespace jvx {

class CCompFileStream;
class TableContextI;

// The spatial indexes of a table, over its ".jvi" file. A member of the table.
class CSMShapeInfoExI {
 public:
  virtual ~CSMShapeInfoExI() = default;

  // For a shape field. Null when it has none.
  virtual CSMSpIndexI* GetSpatialIndex(uint32_t field) = 0;

  // Format 2: the ids of the file's entries, one after the other as the file stores them, until
  // MatchBlocks; empty where the file has none or they cannot be seen in place.
  virtual std::span<const uint8_t> entry_ids() const { return {}; }
  // Format 2, once the table's data is open: reads the rest, now that the first `matched` blocks
  // are known to have, in order, the first ids of entry_ids(). Throws what the open met.
  virtual void MatchBlocks(uint32_t /*matched*/) {}
};

// Reads nothing yet in format 1, and in format 2 what it can before the table's data is open;
// MatchBlocks does the rest. Throws, in format 1, and keeps for MatchBlocks, in format 2,
// CNotSupportedException for a file that is no spatial index, lacks a section, or does not
// describe this table.
std::unique_ptr<CSMShapeInfoExI> OpenSpatialFile(TableContextI& table,
                                                 std::unique_ptr<CCompFileStream> stream);

}  // namespace jvx
