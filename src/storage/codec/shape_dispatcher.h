// Shape coding: coordinates are NumLen-coded differences, each from the point before. All sums
// wrap.

#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "storage/codec/num_len.h"
#include "storage/codec/shape_header.h"
#include "values/geometry/primitives.h"

namespace jvx {

constexpr int32_t WrappingAdd(int32_t coordinate, uint32_t difference) {
  return static_cast<int32_t>(static_cast<uint32_t>(coordinate) + difference);
}

class CShapeDecompDispatcher : public CDecompDispatcher {
 public:
  bool Done() final {
    ready_ = false;
    return true;
  }

  // These answer after Init.
  bool IsAllNull() const { return header_.all_null; }
  bool IsSinglePart() const { return header_.single_part; }
  uint32_t GetTotalPoints() const { return header_.total_points; }
  uint32_t GetMaxPoints() const { return header_.max_points; }
  uint32_t GetTotalParts() const { return header_.total_parts; }
  uint32_t GetMaxParts() const { return header_.max_parts; }

 protected:
  BitReader& bits() const;
  bool ReadIsNull(BitReader& bits) const;
  Point32 ReadPointAfter(BitReader& bits, Point32 last);

  bool ready_ = false;
  ShapeHeader header_;
  Point32 running_point_;
  CNumLenDecompressor coordinates_;
};

// What Decode of a point dispatcher stores. It reports 64 bits all the same.
struct DecodedPoint {
  uint32_t is_null = 0;
  Point32 point;
};

class CShpPointDecompDisp : public CShapeDecompDispatcher {
 public:
  explicit CShpPointDecompDisp(RuleGeneration generation) : generation_(generation) {}

  void Init() final;
  void Decode(SDecodedValue& value) final;
  void Skip() final { DecodePoint(); }

  // Empty for a null point.
  std::optional<Point32> DecodePoint();

 private:
  RuleGeneration generation_;
};

// Shapes with parts, one after the other.
struct ShapeArrays {
  struct Unset {};

  ShapeArrays() { Clear(); }
  // Without even the first part start, so that it allocates nothing until Reserve or Clear: the
  // room a block reserves then comes in one allocation for each array.
  explicit ShapeArrays(Unset /*unset*/) {}
  void Clear() {
    points.Clear();
    part_starts.Clear();
    *part_starts.Extend(1) = 0;
  }
  // Room for `point_room` more points and `part_start_room` more part starts, with the first part
  // start added where it is missing.
  void Reserve(uint64_t point_room, uint64_t part_start_room) {
    points.MakeRoom(point_room);
    if (part_starts.size() > 0) {
      part_starts.MakeRoom(part_start_room);
      return;
    }
    part_starts.MakeRoom(part_start_room + 1);
    *part_starts.Extend(1) = 0;
  }
  uint32_t part_count() const { return static_cast<uint32_t>(part_starts.size() - 1); }

  DecodedArray<Point32> points;
  DecodedArray<uint32_t> part_starts;  // the first point of each part, then the end
};

// Lines and polygons. A shape with more parts or points than its header allows throws
// CArchiveException, before its parts or its points are read.
class CShpLineDecompDisp : public CShapeDecompDispatcher {
 public:
  explicit CShpLineDecompDisp(PolyCoding coding) : coding_(coding) {}

  PolyCoding coding() const { return coding_; }

  void Init() final;
  // Such a shape is no plain value: throws CNotSupportedException.
  void Decode(SDecodedValue& value) final;
  void Skip() final;
  // Lets the next shape start from where the first one does, whatever came before: for a shape
  // that is read on its own.
  void Restart();

  // What the block's totals leave for the shapes still to come. A shape read against a budget is
  // taken from it as soon as its counts are read: one that is not null and has no points, or that
  // goes beyond the budget, throws CArchiveException before its parts or points are read.
  struct ShapeBudget {
    uint64_t points = 0;
    uint64_t parts = 0;
  };
  // Appends the next shape and returns its extent. Empty for a null shape.
  std::optional<Extent32> DecodeShape(ShapeArrays& shapes, ShapeBudget* budget = nullptr);
  // Passes over the next shape as DecodeShape reads it, and fails where it would, but keeps
  // nothing of it. Empty for a null shape.
  struct ShapeSize {
    uint32_t points = 0;
    uint32_t parts = 0;
  };
  std::optional<ShapeSize> SkipShape(ShapeBudget* budget = nullptr);
  // Passes over as many shapes as `sizes` holds, as SkipShape does one after the other, and gives
  // each one's size, empty for a null shape.
  void SkipShapes(std::span<std::optional<ShapeSize>> sizes, ShapeBudget& budget);

 private:
  uint32_t ReadParts(BitReader& bits, ShapeArrays& shapes, ShapeBudget* budget);
  // What the coordinates' rule leaves to do (NumLenDecompressor::InRegisters).
  enum class CoordinateForm : uint8_t { kAny, kPlain, kBare };
  template <CoordinateForm kForm, bool kSingleParts>
  void SkipPolys(std::span<std::optional<ShapeSize>> sizes, ShapeBudget& budget);

  PolyCoding coding_;
  CNumLenDecompressor part_counts_;
  CNumLenDecompressor part_sizes_;
};

using CShpPointDecompDispatcher = Configured<CShpPointDecompDisp, RuleGeneration::k1>;
using CShpPointDecompDispatcher2 = Configured<CShpPointDecompDisp, RuleGeneration::k2>;
using CShpLineDecompDispatcher = Configured<CShpLineDecompDisp, PolyCoding::kLine>;
using CShpBoundaryDecompDispatcher = Configured<CShpLineDecompDisp, PolyCoding::kBoundary>;
using CShpPolyDecompDispatcher2 = Configured<CShpLineDecompDisp, PolyCoding::kPoly>;

}  // namespace jvx
