#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "host/api/geometry.h"
#include "platform/com/object.h"

namespace host {

struct Point {
  double x = 0;
  double y = 0;

  bool operator==(const Point&) const = default;
};

// A shape as its record gave it. It keeps its memory from one import to the next.
class Geometry final : public Implements<ComObject, IGeometry, IShapeRecordImport> {
 public:
  GeometryType type() const { return type_; }
  bool empty() const { return type_ == GeometryType::kNone; }
  const EnvelopeBounds& bounds() const { return bounds_; }
  std::span<const Point> points() const { return points_.items(); }

  // A point or multipoint has one part.
  size_t part_count() const { return part_starts_.items().size(); }
  std::span<const Point> part(size_t index) const;

  HRESULT GetGeometryType(GeometryType* out) override;
  HRESULT SetEmpty() override;
  // A malformed record gives E_INVALIDARG and leaves the geometry empty.
  HRESULT ImportShapeRecord(uint32_t flags, int32_t size, const uint8_t* record) override;

 private:
  // Items that are emptied without giving back their memory, so that an import only writes over
  // the last one's.
  template <typename T>
  class Reused {
   public:
    std::span<const T> items() const { return {items_.data(), size_}; }
    void clear() { size_ = 0; }
    // Room for `size` items, which the caller writes.
    std::span<T> Resize(size_t size) {
      if (items_.size() < size) items_.resize(size);
      size_ = size;
      return {items_.data(), size};
    }

   private:
    std::vector<T> items_;
    size_t size_ = 0;
  };

  bool Read(std::span<const uint8_t> record);

  GeometryType type_ = GeometryType::kNone;
  EnvelopeBounds bounds_;
  Reused<uint32_t> part_starts_;
  Reused<Point> points_;
};

ComPtr<IEnvelope> MakeEnvelope(const EnvelopeBounds& bounds);

}  // namespace host
