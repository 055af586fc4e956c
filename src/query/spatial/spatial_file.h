#pragma once

#include <cstdint>
#include <memory>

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
};

// Reads nothing yet in format 1, and in format 2 all but the entries. Throws CNotSupportedException
// for a file that is no spatial index, lacks a section, or does not describe this table.
std::unique_ptr<CSMShapeInfoExI> OpenSpatialFile(TableContextI& table,
                                                 std::unique_ptr<CCompFileStream> stream);

}  // namespace jvx
