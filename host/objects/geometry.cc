/*
 * Turns binary shape records into a type, bounds, points and part starts, and supplies the
 * envelope object. ImportShapeRecord passes the record to Read, which uses Take to copy values off
 * the front of the bytes into buffers that the next import reuses. Read writes into the geometry
 * as it goes, so a failed import ends by emptying it.
 */
#include "host/objects/geometry.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "host/objects/classes.h"
#include "host/objects/host_object.h"

namespace host {
namespace {

// Record bytes are copied straight into numbers, which is right only where the machine's byte
// order is the record's.
static_assert(std::endian::native == std::endian::little);

// Both take their bytes off the front of `rest`, and are false when it is too short.
template <typename T>
bool Take(std::span<const uint8_t>& rest, T& value) {
  if (rest.size() < sizeof value) return false;
  std::memcpy(&value, rest.data(), sizeof value);
  rest = rest.subspan(sizeof value);
  return true;
}

template <typename T, typename Items>
bool Take(std::span<const uint8_t>& rest, uint32_t count, Items& values) {
  // Dividing avoids a product that could overflow. With 40 bytes left and 16-byte points, 40 / 16
  // is 2, so a count of 3 is refused before the buffer grows. A count of 0 is refused too.
  if (count == 0 || rest.size() / sizeof(T) < count) return false;
  std::memcpy(values.Resize(count).data(), rest.data(), count * sizeof(T));
  rest = rest.subspan(count * sizeof(T));
  return true;
}

// What a polyline's or polygon's record holds before its two arrays.
struct PartsHeader {
  EnvelopeBounds bounds;
  uint32_t parts = 0;
  uint32_t points = 0;
};
// The header is copied in one piece, so it must have no padding: 32 bytes of bounds and two counts
// of 4.
static_assert(sizeof(PartsHeader) == 40);

struct EnvelopeValue {
  EnvelopeBounds bounds;
  // A ComPtr and not a Part, so a cloned envelope shares the reference object with its source.
  ComPtr<ISpatialReference> reference;

  bool operator==(const EnvelopeValue&) const = default;
};

class Envelope final : public ValueObject<Envelope, EnvelopeValue, IEnvelope> {
 public:
  HRESULT GetBounds(EnvelopeBounds* out) override { return HandOut(out, value_.bounds); }
  HRESULT SetBounds(const EnvelopeBounds& bounds) override { return Store(value_.bounds, bounds); }
  HRESULT GetSpatialReference(ISpatialReference** out) override {
    return HandOut(out, value_.reference);
  }
  HRESULT SetSpatialReference(ISpatialReference* reference) override {
    return Store(value_.reference, reference);
  }
};

}  // namespace

std::span<const Point> Geometry::part(size_t index) const {
  const std::span<const uint32_t> starts = part_starts_.items();
  // A part ends where the next one starts, and the last ends with the points: 5 points with starts
  // 0 and 3 give parts of 3 and 2. The index must be below part_count().
  const size_t end = index + 1 < starts.size() ? starts[index + 1] : points().size();
  return points().subspan(starts[index], end - starts[index]);
}

HRESULT Geometry::GetGeometryType(GeometryType* out) { return HandOut(out, type_); }

HRESULT Geometry::SetEmpty() {
  type_ = GeometryType::kNone;
  bounds_ = {};
  part_starts_.clear();
  points_.clear();
  return S_OK;
}

HRESULT Geometry::ImportShapeRecord(uint32_t /*flags*/, int32_t size, const uint8_t* record) {
  const HRESULT result = CatchComErrors([&] {
    // The size is tested as a signed number, since a negative one would become huge as size_t.
    return record && size > 0 && Read({record, static_cast<size_t>(size)}) ? S_OK : E_INVALIDARG;
  });
  if (FAILED(result)) SetEmpty();
  return result;
}

bool Geometry::Read(std::span<const uint8_t> rest) {
  ShapeRecordType record_type = {};
  uint32_t points = 0;
  if (!Take(rest, record_type)) return false;

  switch (record_type) {
    case ShapeRecordType::kPoint:
      type_ = GeometryType::kPoint;
      // One start at 0 lets part(0) cover the points, as it does for lines.
      part_starts_.Resize(1)[0] = 0;
      if (!Take<Point>(rest, 1, points_)) return false;
      {
        const Point& point = points_.items()[0];
        // A point record carries no bounds, so they collapse onto the point: (3, 4) gives 3, 4, 3,
        // 4.
        bounds_ = {point.x, point.y, point.x, point.y};
      }
      return true;
    case ShapeRecordType::kMultipoint:
      type_ = GeometryType::kMultipoint;
      part_starts_.Resize(1)[0] = 0;
      return Take(rest, bounds_) && Take(rest, points) && Take<Point>(rest, points, points_);
    case ShapeRecordType::kPolyline:
    case ShapeRecordType::kPolygon: {
      type_ = record_type == ShapeRecordType::kPolygon ? GeometryType::kPolygon
                                                       : GeometryType::kPolyline;
      // The sizes are checked once for both arrays, which are then copied whole.
      PartsHeader header;
      if (!Take(rest, header) || header.parts == 0 || header.points == 0) return false;
      // 64-bit products cannot wrap for 32-bit counts. Two parts and 5 points need 8 + 80 = 88
      // bytes.
      const uint64_t part_bytes = uint64_t{header.parts} * sizeof(uint32_t);
      const uint64_t point_bytes = uint64_t{header.points} * sizeof(Point);
      if (rest.size() < part_bytes + point_bytes) return false;
      bounds_ = header.bounds;
      const std::span<uint32_t> starts = part_starts_.Resize(header.parts);
      std::memcpy(starts.data(), rest.data(), part_bytes);
      std::memcpy(points_.Resize(header.points).data(), rest.data() + part_bytes, point_bytes);
      // part() subtracts neighbouring starts without checking them. Starts of 0, 3, 2 would give
      // it a negative length, so they are refused here; equal starts pass and make an empty part.
      return starts.front() == 0 && std::ranges::is_sorted(starts) &&
             starts.back() <= header.points;
    }
  }
  return false;
}

ComPtr<IEnvelope> MakeEnvelope(const EnvelopeBounds& bounds) {
  ComPtr<IEnvelope> envelope = MakeCom<Envelope>();
  envelope->SetBounds(bounds);
  return envelope;
}

std::vector<HostClass> GeometryClasses() { return {{kEnvelopeClass, CreateComObject<Envelope>}}; }

}  // namespace host
