#include "storage/codec/shape_dispatcher.h"

#include <algorithm>

#include "storage/codec/limits.h"

namespace jvx {
namespace {

using ShapeBudget = CShpLineDecompDisp::ShapeBudget;

// A shape's part count, checked against the header and against the room that decoding it would
// take, and taken from `budget` where one is given, before its parts are read.
[[gnu::always_inline]] inline void CheckPartCount(uint32_t parts, const ShapeHeader& header,
                                                  ShapeBudget* budget) {
  ThrowArchiveBadIndexIfFalse(parts <= header.max_parts);
  CheckedArrayLength<uint32_t>(parts);
  if (!budget) return;
  ThrowArchiveBadIndexIfFalse(parts <= budget->parts);
  budget->parts -= parts;
}

// The same for its point count, before its points are read. A shape charged to a budget has
// points.
[[gnu::always_inline]] inline void CheckPointCount(uint64_t points, const ShapeHeader& header,
                                                   ShapeBudget* budget) {
  ThrowArchiveBadIndexIfFalse(points <= header.max_points);
  CheckedArrayLength<Point32>(points);
  if (!budget) return;
  ThrowArchiveBadIndexIfFalse(points > 0 && points <= budget->points);
  budget->points -= points;
}

}  // namespace

BitReader& CShapeDecompDispatcher::bits() const {
  ThrowIMExceptionIfFalse(ready_);
  return stream().bits();
}

[[gnu::always_inline]] inline bool CShapeDecompDispatcher::ReadIsNull(BitReader& bits) const {
  return header_.has_null && (header_.all_null || bits.ReadBit());
}

[[gnu::always_inline]] inline Point32 CShapeDecompDispatcher::ReadPointAfter(BitReader& bits,
                                                                             Point32 last) {
  return {WrappingAdd(last.x, coordinates_.Next(bits)),
          WrappingAdd(last.y, coordinates_.Next(bits))};
}

void CShpPointDecompDisp::Init() {
  ready_ = false;
  header_ = ReadPointHeader(stream(), generation_);
  running_point_ = header_.origin;
  if (!header_.all_null) coordinates_.Init(stream(), generation_);
  ready_ = true;
}

void CShpPointDecompDisp::Decode(SDecodedValue& value) {
  const std::optional<Point32> point = DecodePoint();
  const DecodedPoint decoded = {!point, point.value_or(Point32{})};
  value.Assign({reinterpret_cast<const uint8_t*>(&decoded), sizeof decoded});
  value.bits = 8 * sizeof(Point32);
}

std::optional<Point32> CShpPointDecompDisp::DecodePoint() {
  LocalBitReader local(bits());
  if (ReadIsNull(local)) return std::nullopt;
  const Point32 point = ReadPointAfter(local, running_point_);
  if (!header_.keep_origin) running_point_ = point;
  return point;
}

void CShpLineDecompDisp::Init() {
  ready_ = false;
  header_ = ReadPolyHeader(stream(), coding_);
  running_point_ = header_.origin;
  if (!header_.all_null) {
    const RuleGeneration generation = GenerationOf(coding_);
    coordinates_.Init(stream(), generation);
    if (!header_.single_part) part_counts_.Init(stream(), generation);
    part_sizes_.Init(stream(), generation);
  }
  ready_ = true;
}

void CShpLineDecompDisp::Decode(SDecodedValue&) { ThrowNotSupportedException(); }

void CShpLineDecompDisp::Skip() { SkipShape(); }

void CShpLineDecompDisp::Restart() {
  running_point_ = header_.origin;
  coordinates_.Reset();
  part_counts_.Reset();
  part_sizes_.Reset();
}

// Returns the shape's number of points.
[[gnu::always_inline]] inline uint32_t CShpLineDecompDisp::ReadParts(BitReader& bits,
                                                                     ShapeArrays& shapes,
                                                                     ShapeBudget* budget) {
  const uint32_t part_count = header_.single_part ? 1 : part_counts_.Next(bits);
  CheckPartCount(part_count, header_, budget);
  uint32_t* const part_ends = shapes.part_starts.Extend(part_count);
  uint64_t point_count = 0;
  for (uint32_t i = 0; i < part_count; ++i) {
    point_count += part_sizes_.Next(bits);
    part_ends[i] = static_cast<uint32_t>(shapes.points.size() + point_count);
  }
  CheckPointCount(point_count, header_, budget);
  return static_cast<uint32_t>(point_count);
}

std::optional<Extent32> CShpLineDecompDisp::DecodeShape(ShapeArrays& shapes, ShapeBudget* budget) {
  LocalBitReader local(bits());
  if (ReadIsNull(local)) return std::nullopt;
  const uint32_t point_count = ReadParts(local, shapes, budget);
  Point32* const points = shapes.points.Extend(point_count);

  // A first point is stored even for a shape that has none.
  Point32 point = running_point_;
  if (!header_.repeat_first || !local.ReadBit()) point = ReadPointAfter(local, point);
  if (point_count > 0) points[0] = point;

  Extent32 box = {point.x, point.y, point.x, point.y};
  for (uint32_t i = 1; i < point_count; ++i) {
    point = ReadPointAfter(local, point);
    points[i] = point;
    box = {std::min(box.x_min, point.x), std::min(box.y_min, point.y), std::max(box.x_end, point.x),
           std::max(box.y_end, point.y)};
  }
  if (!header_.keep_origin) running_point_ = point;
  return WithEndsPast(box);
}

std::optional<CShpLineDecompDisp::ShapeSize> CShpLineDecompDisp::SkipShape(ShapeBudget* budget) {
  LocalBitReader local(bits());
  if (ReadIsNull(local)) return std::nullopt;
  const uint32_t part_count = header_.single_part ? 1 : part_counts_.Next(local);
  CheckPartCount(part_count, header_, budget);
  uint64_t point_count = 0;
  for (uint32_t i = 0; i < part_count; ++i) point_count += part_sizes_.Next(local);
  CheckPointCount(point_count, header_, budget);

  const bool reads_first = !header_.repeat_first || !local.ReadBit();
  // Each point is a difference from the one before, so only a shape whose last point the next
  // one starts from needs its points summed.
  if (header_.keep_origin) {
    for (uint64_t i = reads_first ? 0 : 1; i < std::max<uint64_t>(point_count, 1); ++i) {
      coordinates_.Skip(local);
      coordinates_.Skip(local);
    }
  } else {
    Point32 point = running_point_;
    if (reads_first) point = ReadPointAfter(local, point);
    for (uint64_t i = 1; i < point_count; ++i) point = ReadPointAfter(local, point);
    running_point_ = point;
  }
  return ShapeSize{static_cast<uint32_t>(point_count), part_count};
}

void CShpLineDecompDisp::SkipShapes(std::span<std::optional<ShapeSize>> sizes,
                                    ShapeBudget& budget) {
  if (header_.keep_origin) {
    for (std::optional<ShapeSize>& size : sizes) size = SkipShape(&budget);
    return;
  }

  // The usual block, whose coordinates are their differences, with one part to each shape and no
  // nulls, has a loop of its own, whose state the registers hold.
  const CNumLenDecompressor::InRegisters coordinates(coordinates_);
  const bool single_parts = header_.single_part && !header_.has_null;
  if (single_parts && coordinates.IsBare()) {
    SkipPolys<CoordinateForm::kBare, true>(sizes, budget);
  } else if (single_parts && coordinates.IsPlain()) {
    SkipPolys<CoordinateForm::kPlain, true>(sizes, budget);
  } else if (coordinates.IsPlain()) {
    SkipPolys<CoordinateForm::kPlain, false>(sizes, budget);
  } else {
    SkipPolys<CoordinateForm::kAny, false>(sizes, budget);
  }
}

// The shapes' last points are summed with the whole state in registers, which is most of the time
// of a fetch from the middle of a block. A failure leaves the state behind: the block then starts
// the group again.
template <CShpLineDecompDisp::CoordinateForm kForm, bool kSingleParts>
void CShpLineDecompDisp::SkipPolys(std::span<std::optional<ShapeSize>> sizes, ShapeBudget& budget) {
  BitReader& home = bits();
  BitReader local = home;  // its address is never taken
  CNumLenDecompressor::InRegisters coordinates(coordinates_);
  CNumLenDecompressor::InRegisters part_counts(part_counts_);
  CNumLenDecompressor::InRegisters part_sizes(part_sizes_);
  const ShapeHeader header = header_;
  ShapeBudget left = budget;
  Point32 point = running_point_;
  for (std::optional<ShapeSize>& size : sizes) {
    if (!kSingleParts && header.has_null && (header.all_null || local.ReadBit())) {
      size.reset();
      continue;
    }
    const uint32_t part_count = kSingleParts || header.single_part ? 1 : part_counts.Next(local);
    CheckPartCount(part_count, header, &left);
    uint64_t point_count = 0;
    if (kSingleParts) {
      point_count = part_sizes.Next(local);
    } else {
      for (uint32_t i = 0; i < part_count; ++i) point_count += part_sizes.Next(local);
    }
    CheckPointCount(point_count, header, &left);
    // A first point is stored even for a shape that has none.
    const uint64_t read =
        point_count - (point_count > 0) + (!header.repeat_first || !local.ReadBit());
    for (uint64_t i = 0; i < read; ++i) {
      constexpr bool kPlain = kForm != CoordinateForm::kAny;
      constexpr bool kBare = kForm == CoordinateForm::kBare;
      point.x = WrappingAdd(point.x, coordinates.Next<kPlain, kBare>(local));
      point.y = WrappingAdd(point.y, coordinates.Next<kPlain, kBare>(local));
    }
    size = ShapeSize{static_cast<uint32_t>(point_count), part_count};
  }
  coordinates.Save();
  part_counts.Save();
  part_sizes.Save();
  running_point_ = point;
  budget = left;
  home = local;
}

}  // namespace jvx
