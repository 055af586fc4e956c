#include "plugin/dataset/shape_record.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "base/checked.h"

namespace jvx {
namespace {

constexpr uint64_t kHeaderBytes = 44;  // type, box, part count, point count
constexpr uint64_t kPartBytes = 4;
constexpr uint64_t kPointBytes = 16;
constexpr size_t kBoxOffset = 4;

// Writes numbers one after another into a buffer that was sized for all of them.
class RecordOutput {
 public:
  explicit RecordOutput(uint8_t* at) : at_(at) {}

  template <typename Number>
  void Put(Number number) {
    std::memcpy(at_, &number, sizeof number);
    at_ += sizeof number;
  }
  void PutPoint(const PointF64& point) {
    Put(point.x);
    Put(point.y);
  }
  uint8_t* at() const { return at_; }

 private:
  uint8_t* at_;
};

}  // namespace

std::optional<std::span<const uint8_t>> ShapeRecordWriter::Write(
    const CShape32I& shape, ShapeRecordType type, const CoordinateScale& coordinates) {
  const uint32_t part_count = shape.GetPartCount();
  part_sizes_.resize(part_count);
  uint64_t point_count = 0;
  for (uint32_t part = 0; part < part_count; ++part) {
    const std::optional<uint32_t> size = shape.GetPartPointCount(part);
    ThrowArchiveBadIndexIfFalse(size.has_value());
    part_sizes_[part] = *size;
    point_count += *size;
  }
  if (part_count == 0 || point_count == 0) return std::nullopt;

  const uint64_t size = kHeaderBytes + kPartBytes * part_count + kPointBytes * point_count;
  ThrowArchiveBadIndexIfFalse(size <= static_cast<uint64_t>(std::numeric_limits<int32_t>::max()));
  bytes_.resize(size);
  // What the numbers leave free is cleared, so that no byte of an earlier shape is handed on.
  const auto finish = [&](const RecordOutput& output) {
    std::fill(output.at(), bytes_.data() + bytes_.size(), uint8_t{0});
  };

  // Kept in locals, which the writes into the record cannot touch.
  EnvelopeBounds bounds;
  const CoordinateScale scale = coordinates;
  const bool with_parts = type != ShapeRecordType::kPoint && type != ShapeRecordType::kMultipoint;
  RecordOutput output(bytes_.data());
  output.Put(static_cast<uint32_t>(type));
  if (type != ShapeRecordType::kPoint) {
    output = RecordOutput(output.at() + 4 * sizeof(double));  // the box, once it is known
    if (with_parts) output.Put(part_count);
    output.Put(static_cast<uint32_t>(point_count));
    if (with_parts) {
      uint32_t first = 0;
      for (const uint32_t part_size : part_sizes_) {
        output.Put(first);
        first += part_size;
      }
    }
  }

  for (uint32_t part = 0; part < part_count; ++part) {
    if (part_sizes_[part] == 0) continue;
    // Read from the decoded block where the shape allows it, else through a copy.
    std::span<const Point32> points = shape.BorrowPoints(part);
    if (points.size() != part_sizes_[part]) {
      points_.resize(part_sizes_[part]);
      ThrowArchiveBadIndexIfFalse(shape.GetPoints(part, points_));
      points = points_;
    }
    for (const Point32& stored : points) {
      const PointF64 point = scale.ToReal(stored.x, stored.y);
      if (bounds.empty()) bounds = {point.x, point.y, point.x, point.y};
      bounds = {std::min(bounds.xmin, point.x), std::min(bounds.ymin, point.y),
                std::max(bounds.xmax, point.x), std::max(bounds.ymax, point.y)};
      output.PutPoint(point);
      if (type == ShapeRecordType::kPoint) {
        bounds_ = bounds;
        finish(output);
        return std::span<const uint8_t>(bytes_);
      }
    }
  }
  finish(output);
  bounds_ = bounds;

  RecordOutput box(bytes_.data() + kBoxOffset);
  box.Put(bounds_.xmin);
  box.Put(bounds_.ymin);
  box.Put(bounds_.xmax);
  box.Put(bounds_.ymax);
  return std::span<const uint8_t>(bytes_);
}

}  // namespace jvx
