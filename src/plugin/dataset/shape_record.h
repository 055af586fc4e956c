// The host's shape records, made from stored shapes.

#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "host/api/geometry.h"
#include "values/geometry/primitives.h"
#include "values/geometry/shape.h"

namespace jvx {

// Keeps its buffers from one shape to the next, so that it allocates only for a shape larger than
// those before.
class ShapeRecordWriter {
 public:
  // The record, valid until the next call; empty for a shape without parts or points. All points
  // of a point shape but its first, and the parts of a multipoint, are not kept apart. Throws
  // CArchiveException for a shape that does not give the points it counts, or whose record would
  // not fit 31 bits.
  std::optional<std::span<const uint8_t>> Write(const CShape32I& shape, ShapeRecordType type,
                                                const CoordinateScale& coordinates);
  // The box around the points of the last record.
  const EnvelopeBounds& bounds() const { return bounds_; }

 private:
  std::vector<uint8_t> bytes_;
  std::vector<uint32_t> part_sizes_;
  std::vector<Point32> points_;
  EnvelopeBounds bounds_;
};

}  // namespace jvx
