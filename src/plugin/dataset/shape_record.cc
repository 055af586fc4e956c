#include "plugin/dataset/shape_record.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <limits>

#include "base/checked.h"
#include "platform/vector_instructions.h"

namespace jvx {
namespace {

constexpr uint64_t kHeaderBytes = 44;  // type, box, part count, point count
constexpr uint64_t kPartBytes = 4;
constexpr uint64_t kPointBytes = 16;
constexpr size_t kBoxOffset = 4;
constexpr size_t kCountsOffset = kBoxOffset + 4 * sizeof(double);

template <typename Number>
inline uint8_t* Put(uint8_t* at, Number number) {
  std::memcpy(at, &number, sizeof number);
  return at + sizeof number;
}

inline uint8_t* PutPoint(uint8_t* at, const PointF64& point) {
  return Put(Put(at, point.x), point.y);
}

// Converts the points into the record at `at`, and widens `bounds` around them in their order;
// returns the end. `bounds` starts at a point, so that no point need ask whether it is the first.
inline uint8_t* PutPoints(uint8_t* at, std::span<const Point32> points,
                          const CoordinateScale& scale, EnvelopeBounds& bounds) {
#if defined(__SSE2__)
  // A point's x and y side by side, each lane taking the steps, and comparisons, of the other
  // branch: min(a, b) answers a when a < b, as std::min(b, a) does.
  const __m128d factor = _mm_set1_pd(scale.scale);
  const __m128d origin = _mm_set_pd(scale.origin.y, scale.origin.x);
  __m128d low = _mm_set_pd(bounds.ymin, bounds.xmin);
  __m128d high = _mm_set_pd(bounds.ymax, bounds.xmax);
  static_assert(sizeof(Point32) == 8 && offsetof(Point32, y) == 4);
  for (const Point32& stored : points) {
    const __m128i xy = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(&stored));
    const __m128d point = _mm_add_pd(_mm_mul_pd(_mm_cvtepi32_pd(xy), factor), origin);
    low = _mm_min_pd(point, low);
    high = _mm_max_pd(point, high);
    std::memcpy(at, &point, sizeof point);
    at += sizeof point;
  }
  double ends[4];
  _mm_storeu_pd(ends, low);
  _mm_storeu_pd(ends + 2, high);
  bounds = {ends[0], ends[1], ends[2], ends[3]};
#else
  const double factor = scale.scale;
  const double x0 = scale.origin.x;
  const double y0 = scale.origin.y;
  double x_min = bounds.xmin;
  double y_min = bounds.ymin;
  double x_max = bounds.xmax;
  double y_max = bounds.ymax;
  for (const Point32& stored : points) {
    const double point[2] = {stored.x * factor + x0, stored.y * factor + y0};
    x_min = std::min(x_min, point[0]);
    y_min = std::min(y_min, point[1]);
    x_max = std::max(x_max, point[0]);
    y_max = std::max(y_max, point[1]);
    std::memcpy(at, point, sizeof point);
    at += sizeof point;
  }
  bounds = {x_min, y_min, x_max, y_max};
#endif
  return at;
}

// Only finite numbers compare as the box needs; any other conversion is left to BoundsOfWritten.
bool ConvertsToFinite(const CoordinateScale& scale) {
  return std::isfinite(scale.scale) && std::isfinite(scale.origin.x) &&
         std::isfinite(scale.origin.y);
}

// The box around `count` points as written at `at`, taken in their order.
EnvelopeBounds BoundsOfWritten(const uint8_t* at, uint64_t count) {
  EnvelopeBounds bounds;
  for (uint64_t i = 0; i < count; ++i, at += kPointBytes) {
    PointF64 point;
    std::memcpy(&point.x, at, sizeof point.x);
    std::memcpy(&point.y, at + sizeof point.x, sizeof point.y);
    if (bounds.empty()) bounds = {point.x, point.y, point.x, point.y};
    bounds = {std::min(bounds.xmin, point.x), std::min(bounds.ymin, point.y),
              std::max(bounds.xmax, point.x), std::max(bounds.ymax, point.y)};
  }
  return bounds;
}

}  // namespace

std::span<const Point32> ShapeRecordWriter::CopyPoints(const CShape32I& shape, uint32_t part) {
  points_.resize(part_sizes_[part]);
  ThrowArchiveBadIndexIfFalse(shape.GetPoints(part, points_));
  return points_;
}

inline std::span<const Point32> ShapeRecordWriter::PointsOf(const CShape32I& shape, uint32_t part) {
  return lent_[part].empty() ? CopyPoints(shape, part) : lent_[part];
}

// Writes the box of the last record's points.
void ShapeRecordWriter::PutBounds(uint8_t* record, const uint8_t* points, uint64_t point_count,
                                  const CoordinateScale& scale) {
  if (!ConvertsToFinite(scale)) bounds_ = BoundsOfWritten(points, point_count);
  uint8_t* corner = record + kBoxOffset;
  corner = Put(corner, bounds_.xmin);
  corner = Put(corner, bounds_.ymin);
  corner = Put(corner, bounds_.xmax);
  Put(corner, bounds_.ymax);
}

uint8_t* ShapeRecordWriter::Room(uint64_t size) {
  if (size <= kInlineBytes) return inline_bytes_.data();
  // The buffer only grows, so that a shape smaller than the last costs no clearing of the room
  // that it does not reach.
  if (bytes_.size() < size) bytes_.resize(size);
  return bytes_.data();
}

// What Write makes of a line or polygon of one part, from points that the shape lends.
std::span<const uint8_t> ShapeRecordWriter::WriteOnePart(std::span<const Point32> stored,
                                                         ShapeRecordType type,
                                                         const CoordinateScale& coordinates) {
  const uint64_t size = kHeaderBytes + kPartBytes + kPointBytes * stored.size();
  ThrowArchiveBadIndexIfFalse(size <= static_cast<uint64_t>(std::numeric_limits<int32_t>::max()));
  uint8_t* const record = Room(size);
  const CoordinateScale scale = coordinates;
  Put(record, static_cast<uint32_t>(type));
  uint8_t* at = record + kCountsOffset;
  at = Put(at, uint32_t{1});
  at = Put(at, static_cast<uint32_t>(stored.size()));
  at = Put(at, uint32_t{0});
  const PointF64 first = scale.ToReal(stored.front().x, stored.front().y);
  bounds_ = {first.x, first.y, first.x, first.y};
  PutPoints(at, stored, scale, bounds_);
  PutBounds(record, at, stored.size(), scale);
  return {record, size};
}

std::optional<std::span<const uint8_t>> ShapeRecordWriter::Write(
    const CShape32I& shape, ShapeRecordType type, const CoordinateScale& coordinates) {
  const uint32_t part_count = shape.GetPartCount();
  // Most lines and polygons have one part, whose points the shape lends: they need no sizes kept.
  if (part_count == 1 &&
      (type == ShapeRecordType::kPolyline || type == ShapeRecordType::kPolygon)) {
    if (const std::span<const Point32> stored = shape.BorrowPoints(0); !stored.empty()) {
      return WriteOnePart(stored, type, coordinates);
    }
  }
  part_sizes_.resize(part_count);
  lent_.resize(part_count);
  uint64_t point_count = 0;
  for (uint32_t part = 0; part < part_count; ++part) {
    // Read from the decoded block where the shape allows it, else counted here and copied later.
    lent_[part] = shape.BorrowPoints(part);
    if (lent_[part].empty()) {
      const std::optional<uint32_t> size = shape.GetPartPointCount(part);
      ThrowArchiveBadIndexIfFalse(size.has_value());
      part_sizes_[part] = *size;
    } else {
      part_sizes_[part] = static_cast<uint32_t>(lent_[part].size());
    }
    point_count += part_sizes_[part];
  }
  if (part_count == 0 || point_count == 0) return std::nullopt;

  const uint64_t size = kHeaderBytes + kPartBytes * part_count + kPointBytes * point_count;
  ThrowArchiveBadIndexIfFalse(size <= static_cast<uint64_t>(std::numeric_limits<int32_t>::max()));
  uint8_t* const record = Room(size);
  const std::span<const uint8_t> written(record, size);
  // Kept in a local, which the writes into the record cannot touch.
  const CoordinateScale scale = coordinates;
  uint8_t* at = Put(record, static_cast<uint32_t>(type));

  if (type == ShapeRecordType::kPoint) {
    const auto first = static_cast<uint32_t>(
        std::find_if(part_sizes_.begin(), part_sizes_.end(), [](uint32_t n) { return n > 0; }) -
        part_sizes_.begin());
    const PointF64 point = [&] {
      const Point32 stored = PointsOf(shape, first).front();
      return scale.ToReal(stored.x, stored.y);
    }();
    at = PutPoint(at, point);
    bounds_ = {point.x, point.y, point.x, point.y};
    // What the point leaves free is cleared, so that no byte of an earlier shape is handed on.
    std::fill(at, record + size, uint8_t{0});
    return written;
  }

  at = record + kCountsOffset;
  if (type != ShapeRecordType::kMultipoint) {
    at = Put(at, part_count);
    at = Put(at, static_cast<uint32_t>(point_count));
    uint32_t first = 0;
    for (const uint32_t part_size : part_sizes_) {
      at = Put(at, first);
      first += part_size;
    }
  } else {
    at = Put(at, static_cast<uint32_t>(point_count));
  }

  uint8_t* const points = at;
  for (uint32_t part = 0; part < part_count; ++part) {
    if (part_sizes_[part] == 0) continue;
    const std::span<const Point32> stored = PointsOf(shape, part);
    if (at == points) {
      const PointF64 first = scale.ToReal(stored.front().x, stored.front().y);
      bounds_ = {first.x, first.y, first.x, first.y};
    }
    at = PutPoints(at, stored, scale, bounds_);
  }
  if (at != record + size) std::fill(at, record + size, uint8_t{0});  // a multipoint's parts
  PutBounds(record, points, point_count, scale);
  return written;
}

}  // namespace jvx
