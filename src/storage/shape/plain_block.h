// Shape blocks that decode all their shapes at once, into flat arrays.

#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "storage/codec/shape_dispatcher.h"
#include "storage/shape/shape_block.h"
#include "storage/shape/shape_parts.h"
#include "storage/shape/shape_pool.h"
#include "values/geometry/shape.h"

namespace jvx {

// One shape of a plain block. It copies no points.
class CShape32BlockImpl final : public CountedObject, public CShape32I {
 public:
  CShape32BlockImpl(CUnkParentI* owner, Residence residence) : CountedObject(owner, residence) {}

  // `is_point` says how the shape was stored, which need not agree with the type of its field.
  void Bind(ShapeType type, bool is_point, const Extent32& extent, const ShapeParts& parts) {
    type_ = type;
    is_point_ = is_point;
    extent_ = extent;
    parts_ = parts;
  }

  ShapeType GetShapeType() const override { return type_; }
  std::optional<Extent32> GetExtent() const override { return extent_; }
  std::optional<Point32> GetLabelPoint() const override {
    return is_point_ ? GetPoint(0, 0) : CentreOf(extent_);
  }
  uint32_t GetPartCount() const override { return parts_.count; }
  std::optional<uint32_t> GetPartPointCount(uint32_t part) const override {
    return parts_.GetPartPointCount(part);
  }
  bool GetPointsAt(uint32_t part, uint32_t start, std::span<Point32> points) const override {
    return parts_.GetPointsAt(part, start, points);
  }
  std::span<const Point32> BorrowPoints(uint32_t part) const override {
    return parts_.Points(part);
  }

 private:
  ShapeType type_ = ShapeType::kPoint;
  bool is_point_ = false;
  Extent32 extent_;
  ShapeParts parts_;
};

// Decoders of lines and polygons that blocks are done with, kept for the next blocks of the same
// table so that their memory serves again: a decoder's tables are large, and making them costs
// allocations for every block. For the thread of the table.
class ShapeDecoderSpares {
 public:
  // A decoder of `coding`, which must be set to its data and started before it decodes.
  std::unique_ptr<CShpLineDecompDisp> Take(PolyCoding coding);
  void GiveBack(std::unique_ptr<CShpLineDecompDisp> lines);

 private:
  std::array<std::unique_ptr<CShpLineDecompDisp>, 3> spares_;  // one for each coding
};

// Counts that contradict the header, and a shape without points, throw CArchiveException; a load
// reads every shape of the block, and holds all of them or none. Lines and polygons passed over by
// LoadFor are decoded, all of them, when one of them is asked for; a failure then, which only
// memory or the file's reading can cause, is thrown by GetShape, and the next request tries again.
class CBlockShape32Impl : public CBlockShape32I {
 public:
  void Load(uint32_t record_count, CCompStream& stream) final { LoadFor(record_count, stream, 0); }
  void LoadFor(uint32_t record_count, CCompStream& stream, uint32_t position) final;
  bool IsAllNull() const final { return records_.empty(); }
  std::optional<Counted<CShape32I>> GetShape(uint32_t index) final;
  std::optional<Extent32> GetExtent(uint32_t index) final;
  size_t GetExtents(uint32_t first, std::span<std::optional<Extent32>> extents) final;
  void Clear() final;
  void ShareDecoders(ShapeDecoderSpares& spares) final { spares_ = &spares; }

 protected:
  CBlockShape32Impl(ShapeType type, CUnkParentI* owner) : type_(type), views_(owner) {}

  void LoadPoints(CCompStream& stream, RuleGeneration generation);
  void LoadPolys(CCompStream& stream, PolyCoding coding);

 private:
  static constexpr size_t kPooledViews = 16;

  struct Record {
    Extent32 extent;
    uint32_t first_part = 0;
    uint32_t part_count = 0;   // 0 for a null shape
    bool passed_over = false;  // read past but not kept
  };
  using ShapeSize = CShpLineDecompDisp::ShapeSize;

  virtual void LoadShapes(CCompStream& stream) = 0;
  void StartRecords(uint64_t point_count, uint64_t part_count);
  // Lets go of the room that the loaded shapes, and those passed over, do not take.
  void FitRoomToShapes();
  void DecodePolys(CShpLineDecompDisp& dispatcher);
  // Reads past the shapes up to `end`, charging them to `budget`, and marks them passed over.
  void PassOver(CShpLineDecompDisp& dispatcher, uint32_t end,
                CShpLineDecompDisp::ShapeBudget& budget);
  // Decodes the next shape into the arrays and `record`, charging it to `budget` where one is
  // given. Empty, and `record` untouched, for a null shape.
  std::optional<ShapeSize> KeepShape(CShpLineDecompDisp& dispatcher, Record& record,
                                     CShpLineDecompDisp::ShapeBudget* budget);
  void DecodePassedOver();
  // Null for a null shape. Throws as GetShape does.
  const Record* ReadyRecord(uint32_t index);
  std::unique_ptr<CShpLineDecompDisp> TakeLines(PolyCoding coding);
  void ReturnLines(std::unique_ptr<CShpLineDecompDisp> lines);

  ShapeType type_;
  bool holds_points_ = false;
  uint32_t record_count_ = 0;
  uint32_t asked_first_ = 0;  // the record that LoadFor was given
  // Where the shapes passed over are read from.
  CCompStream* stream_ = nullptr;
  PolyCoding coding_ = PolyCoding::kLine;
  uint64_t group_address_ = 0;                        // in bits
  uint32_t passed_over_ = 0;                          // the records passed over, not yet decoded
  CShpLineDecompDisp::ShapeBudget passed_over_room_;  // what they take once decoded
  std::vector<Record> records_;                       // none when all are null
  // Shapes are views into these, so where some are passed over they have room for all of them
  // and never move. Once loaded, the block keeps room for its own shapes only, however
  // far the room grew or was reserved as they were read (FitRoomToShapes).
  ShapeArrays shapes_{ShapeArrays::Unset{}};  // set up by StartRecords
  ShapeDecoderSpares* spares_ = nullptr;
  ShapePool<CShape32BlockImpl, kPooledViews> views_;
};

class CBlockShape32Impl1 final : public CBlockShape32Impl {
 public:
  CBlockShape32Impl1(RuleKind kind, ShapeType type, CUnkParentI* owner)
      : CBlockShape32Impl(type, owner), kind_(kind) {}

 private:
  void LoadShapes(CCompStream& stream) override;

  RuleKind kind_;
};

// The extents of its lines and polygons end two past the largest coordinates, not one.
class CBlockShape32Impl2 final : public CBlockShape32Impl {
 public:
  CBlockShape32Impl2(const GUID& rule, ShapeType type, CUnkParentI* owner)
      : CBlockShape32Impl(type, owner), rule_(rule) {}

 private:
  void LoadShapes(CCompStream& stream) override;

  GUID rule_;
};

}  // namespace jvx
