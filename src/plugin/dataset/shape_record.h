// The host's shape records, made from stored shapes.

#pragma once

#include <array>
#include <cstddef>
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
  // The points of a part whose size is in `part_sizes_`, valid until the next call.
  std::span<const Point32> PointsOf(const CShape32I& shape, uint32_t part);
  std::span<const Point32> CopyPoints(const CShape32I& shape, uint32_t part);
  std::span<const uint8_t> WriteOnePart(std::span<const Point32> stored, ShapeRecordType type,
                                        const CoordinateScale& coordinates);
  void PutBounds(uint8_t* record, const uint8_t* points, uint64_t point_count,
                 const CoordinateScale& scale);

  // Room for a record of `size` bytes, valid until the next call.
  uint8_t* Room(uint64_t size);

  // A record that fits is written here, so that a cursor that reads a few short shapes needs no
  // buffer of its own on the heap; a larger one goes to `bytes_`, which only grows.
  static constexpr size_t kInlineBytes = 512;
  std::array<uint8_t, kInlineBytes> inline_bytes_;
  std::vector<uint8_t> bytes_;
  std::vector<uint32_t> part_sizes_;
  std::vector<std::span<const Point32>> lent_;  // of each part, empty where the shape lends none
  std::vector<Point32> points_;
  EnvelopeBounds bounds_;
};

}  // namespace jvx
