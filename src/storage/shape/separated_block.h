// Shape blocks that decode a shape only when something is asked of it.

#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "storage/codec/separated.h"
#include "storage/shape/shape_block.h"
#include "storage/shape/shape_parts.h"
#include "storage/shape/shape_pool.h"
#include "values/geometry/shape.h"

namespace jvx {

class CBlockSeparatedData;

// One shape of a separated block. It fetches its points at the first query that needs them, and
// keeps a copy.
//
// A shape that is null, or has too few points for its type, has no parts, and no extent unless the
// block stores one. Data that cannot be decoded throws, at every query that needs it.
class CShape32Spec final : public CountedObject, public CShape32I {
 public:
  CShape32Spec(CUnkParentI* owner, Residence residence) : CountedObject(owner, residence) {}

  void Bind(CBlockSeparatedData& block, uint32_t index);

  ShapeType GetShapeType() const override;
  std::optional<Extent32> GetExtent() const override;
  std::optional<Point32> GetLabelPoint() const override;
  uint32_t GetPartCount() const override { return parts().count; }
  std::optional<uint32_t> GetPartPointCount(uint32_t part) const override {
    return parts().GetPartPointCount(part);
  }
  bool GetPointsAt(uint32_t part, uint32_t start, std::span<Point32> points) const override {
    return parts().GetPointsAt(part, start, points);
  }
  std::span<const Point32> BorrowPoints(uint32_t part) const override {
    return parts().Points(part);
  }

 private:
  const ShapeParts& parts() const;

  CBlockSeparatedData* block_ = nullptr;
  uint32_t index_ = 0;
  mutable std::optional<ShapeParts> parts_;  // into the two arrays, once they are filled
  mutable std::vector<Point32> points_;
  mutable std::vector<uint32_t> part_starts_;
};

// Every record gets a shape object, a null one too. Load throws CNotSupportedException when the
// data has another record count than the block.
class CBlockSeparatedData final : public CBlockShape32I {
 public:
  CBlockSeparatedData(PolyCoding coding, StoredBoxes boxes, ShapeType type, CUnkParentI* owner)
      : coding_(coding), type_(type), dispatcher_(coding, boxes), shapes_(owner) {}

  void Load(uint32_t record_count, CCompStream& stream) override;
  bool IsAllNull() const override { return !loaded_ || dispatcher_.shapes().IsAllNull(); }
  std::optional<Counted<CShape32I>> GetShape(uint32_t index) override;
  // A stored box needs no decoding.
  std::optional<Extent32> GetExtent(uint32_t index) override;
  void Clear() override;

 private:
  friend class CShape32Spec;

  static constexpr size_t kPooledShapes = 2;

  // Null when the record has no usable shape. Valid until another record is decoded.
  const ShapeArrays* GetShapeData(uint32_t index);

  PolyCoding coding_;
  ShapeType type_;
  bool loaded_ = false;
  CSepShapeDecompDispatcher dispatcher_;
  std::vector<std::optional<Extent32>> extents_;  // for each record, once known
  std::optional<uint32_t> decoded_index_;         // the record that `decoded_` holds
  ShapeArrays decoded_;
  ShapePool<CShape32Spec, kPooledShapes> shapes_;
};

}  // namespace jvx
