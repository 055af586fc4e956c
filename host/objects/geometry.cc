#include "host/objects/geometry.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "host/objects/classes.h"
#include "host/objects/host_object.h"

namespace host {
namespace {

static_assert(std::endian::native == std::endian::little);

// Both take their bytes off the front of `rest`, and are false when it is too short.
template <typename T>
bool Take(std::span<const uint8_t>& rest, T& value) {
  if (rest.size() < sizeof value) return false;
  std::memcpy(&value, rest.data(), sizeof value);
  rest = rest.subspan(sizeof value);
  return true;
}

template <typename T>
bool Take(std::span<const uint8_t>& rest, uint32_t count, std::vector<T>& values) {
  if (count == 0 || rest.size() / sizeof(T) < count) return false;
  values.resize(count);
  std::memcpy(values.data(), rest.data(), count * sizeof(T));
  rest = rest.subspan(count * sizeof(T));
  return true;
}

struct EnvelopeValue {
  EnvelopeBounds bounds;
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
  const size_t end = index + 1 < part_count() ? part_starts_[index + 1] : points_.size();
  return points().subspan(part_starts_[index], end - part_starts_[index]);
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
    return record && size > 0 && Read({record, static_cast<size_t>(size)}) ? S_OK : E_INVALIDARG;
  });
  if (FAILED(result)) SetEmpty();
  return result;
}

bool Geometry::Read(std::span<const uint8_t> rest) {
  ShapeRecordType record_type = {};
  uint32_t parts = 0;
  uint32_t points = 0;
  if (!Take(rest, record_type)) return false;

  switch (record_type) {
    case ShapeRecordType::kPoint:
      type_ = GeometryType::kPoint;
      part_starts_.assign(1, 0);
      if (!Take(rest, 1, points_)) return false;
      bounds_ = {points_[0].x, points_[0].y, points_[0].x, points_[0].y};
      return true;
    case ShapeRecordType::kMultipoint:
      type_ = GeometryType::kMultipoint;
      part_starts_.assign(1, 0);
      return Take(rest, bounds_) && Take(rest, points) && Take(rest, points, points_);
    case ShapeRecordType::kPolyline:
    case ShapeRecordType::kPolygon:
      type_ = record_type == ShapeRecordType::kPolygon ? GeometryType::kPolygon
                                                       : GeometryType::kPolyline;
      return Take(rest, bounds_) && Take(rest, parts) && Take(rest, points) &&
             Take(rest, parts, part_starts_) && Take(rest, points, points_) &&
             part_starts_.front() == 0 && std::ranges::is_sorted(part_starts_) &&
             part_starts_.back() <= points;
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
