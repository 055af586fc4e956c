/*
 * Codes points, lines and boundaries as coordinate differences plus counts of points and parts.
 * ShapeSteps flattens the shapes into lists of numbers and one Record per shape; ShapeEncoder
 * gives the lists to three NumLenEncoders and uses the records to decide how many numbers each
 * shape takes back. Lists and records must therefore agree, and shapes must be written in order. A
 * shape without parts is null.
 */
#include "kit/codec/shapes.h"

#include <algorithm>
#include <utility>

namespace kit {
namespace {

// What shapes come to before they are coded.
struct ShapeSteps {
  struct Record {
    size_t parts = 0;
    size_t points = 0;
    bool repeats_first = false;
  };

  ShapeSteps(const std::vector<Shape>& shapes, const ShapeRule& rule) {
    Require(rule.boundary_bits < 4, "there are two boundary bits");
    // The default origin is the first point of the first shape whose first part has points, or
    // Point{} when there is none.
    const auto first = std::find_if(shapes.begin(), shapes.end(), [](const Shape& shape) {
      return !shape.parts.empty() && !shape.parts[0].empty();
    });
    origin = rule.origin.value_or(first == shapes.end() ? Point{} : first->parts[0][0]);
    Point running = origin;
    for (const Shape& shape : shapes) {
      const Point last = Add(shape, running, rule.repeat_first);
      // With `keep_origin` each shape starts from the origin again and does not depend on those
      // before it.
      if (!rule.keep_origin) running = last;
    }
  }

  // Returns the shape's last point.
  Point Add(const Shape& shape, Point from, bool repeat_first) {
    Record record = {.parts = shape.parts.size()};
    for (const auto& part : shape.parts) {
      part_sizes.push_back(std::ssize(part));
      for (const Point point : part) {
        // Only the shape's first point is compared. From (10, 10), the points (10, 10), (13, 9)
        // give 3, -1 with `repeat_first` and 0, 0, 3, -1 without. The skipped point still counts
        // in `points` and in the part size.
        if (record.points++ == 0 && repeat_first && point == from) {
          record.repeats_first = true;
          continue;
        }
        coordinates.push_back(int64_t{point.x} - from.x);
        coordinates.push_back(int64_t{point.y} - from.y);
        from = point;
      }
    }
    // Even a shape without points has a first point in the stream.
    if (record.parts > 0 && record.points == 0) coordinates.insert(coordinates.end(), {0, 0});
    if (record.parts > 0) part_counts.push_back(std::ssize(shape.parts));
    total_points += record.points;
    max_points = std::max(max_points, record.points);
    max_parts = std::max(max_parts, record.parts);
    records.push_back(record);
    return from;
  }

  Point origin;
  std::vector<Record> records;
  Numbers coordinates;
  Numbers part_counts;  // of the shapes that are not null
  Numbers part_sizes;
  size_t total_points = 0;
  size_t max_points = 0;
  size_t max_parts = 0;
};

class ShapeEncoder : public Encoder {
 public:
  // `steps_` must stay declared ahead of the flags and encoders derived from it. Fewer part counts
  // than shapes means that some shape is null, which sets `has_null_` even if the rule does not.
  ShapeEncoder(Format format, ShapeCodec codec, const std::vector<Shape>& shapes,
               const ShapeRule& rule)
      : Encoder(shapes.size()),
        format_(format),
        codec_(codec),
        rule_(rule),
        steps_(shapes, rule),
        has_null_(rule.has_null || steps_.part_counts.size() < shapes.size()),
        all_null_(has_null_ && steps_.part_counts.empty()),
        multi_part_(rule.multi_part || steps_.max_parts > 1),
        coordinates_(format, steps_.coordinates, rule.coordinates),
        part_counts_(format, steps_.part_counts, rule.counts),
        part_sizes_(format, steps_.part_sizes, rule.counts) {
    Require(format == Format::k2 || !has_null_, "format 1 has no null shapes");
    Require(codec != ShapeCodec::kPoint || steps_.max_points <= 1, "a point is one point");
  }

  void WriteHeader(BitWriter& out) const override {
    if (format_ == Format::k2) out.Bit(has_null_);
    if (has_null_) out.Bit(all_null_);
    // When no shape has parts the header ends here, and WriteValue adds nothing either.
    if (all_null_) return;
    if (codec_ == ShapeCodec::kPoint) {
      out.Bit(rule_.keep_origin).I32(steps_.origin.x).I32(steps_.origin.y);
      coordinates_.WriteHeader(out);
      return;
    }
    codec_ == ShapeCodec::kBoundary ? out.Bits(rule_.boundary_bits, 2)
                                    : out.Bit(rule_.repeat_first);
    out.Bit(rule_.keep_origin);
    if (format_ == Format::k1) WriteOptional(out, rule_.option);
    out.Bit(!multi_part_).I32(steps_.origin.x).I32(steps_.origin.y);
    out.Varint(5, steps_.total_points).Varint(5, steps_.max_points);
    if (multi_part_) out.Varint(5, steps_.part_sizes.size()).Varint(5, steps_.max_parts);
    coordinates_.WriteHeader(out);
    if (multi_part_) part_counts_.WriteHeader(out);
    part_sizes_.WriteHeader(out);
  }

 private:
  void WriteValue(BitWriter& out, size_t index) override {
    if (all_null_) return;
    const ShapeSteps::Record& record = steps_.records[index];
    if (has_null_) out.Bit(record.parts == 0);
    if (record.parts == 0) return;
    if (codec_ != ShapeCodec::kPoint) {
      if (multi_part_) part_counts_.WriteNext(out);
      for (size_t i = 0; i < record.parts; ++i) part_sizes_.WriteNext(out);
      if (rule_.repeat_first) out.Bit(record.repeats_first);
    }
    // Mirrors ShapeSteps::Add: a shape with parts but no points has one pair of zeros, and a
    // repeated first point has no pair. Two points with the first repeated leave 1 stored, so 2
    // coordinates.
    const size_t stored = std::max<size_t>(record.points, 1) - (record.repeats_first ? 1 : 0);
    for (size_t i = 0; i < 2 * stored; ++i) coordinates_.WriteNext(out);
  }

  Format format_;
  ShapeCodec codec_;
  ShapeRule rule_;
  ShapeSteps steps_;
  bool has_null_;
  bool all_null_;
  bool multi_part_;
  NumLenEncoder coordinates_;
  NumLenEncoder part_counts_;
  NumLenEncoder part_sizes_;
};

}  // namespace

std::unique_ptr<Encoder> MakeShapeEncoder(Format format, ShapeCodec codec,
                                          const std::vector<Shape>& shapes, const ShapeRule& rule) {
  // Format 2 boundaries take the line header, with a `repeat_first` bit in place of the two
  // boundary bits. They may also repeat their first point, so this has to precede the check.
  if (format == Format::k2 && codec == ShapeCodec::kBoundary) codec = ShapeCodec::kLine;
  Require(codec == ShapeCodec::kLine || !rule.repeat_first, "only lines repeat their first point");
  return std::make_unique<ShapeEncoder>(format, codec, shapes, rule);
}

std::array<uint32_t, 4> StoredBox(Format format, const Box& box) {
  if (box.empty()) return {};
  // Format 1 stores the upper corner one further out, so a maximum of (5, 7) becomes (6, 8). The
  // addition is done on unsigned numbers, where it wraps instead of overflowing.
  const uint32_t beyond = format == Format::k1 ? 1 : 0;
  return {static_cast<uint32_t>(box.min.x), static_cast<uint32_t>(box.min.y),
          static_cast<uint32_t>(box.max.x) + beyond, static_cast<uint32_t>(box.max.y) + beyond};
}

void WriteBox(BitWriter& out, Format format, const Box& box) {
  for (const uint32_t number : StoredBox(format, box)) out.U32(number);
}

}  // namespace kit
