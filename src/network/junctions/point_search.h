#pragma once

#include <cstdint>
#include <functional>

#include "values/geometry/primitives.h"

namespace jvx {

class CCommonDatabaseI;

// Offers `accept` the ids of the records whose shape may pass through `point`, those of small
// blocks first, until it takes one; false when it takes none. The point has been rounded to single
// precision. Throws kCheckFailed when the table has no spatial index or withholds a shape.
bool FindRecordAtPoint(CCommonDatabaseI& table, uint32_t shape_field, PointF64 point,
                       const std::function<bool(uint32_t record_id)>& accept);

}  // namespace jvx
