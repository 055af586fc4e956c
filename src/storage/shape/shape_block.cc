/*
 * Picks the block class that fits a field's coding, and answers extent queries for blocks that
 * have no quicker way of their own. Both factories send the separated codings to
 * CBlockSeparatedData and hand whatever remains, unchecked, to a plain block.
 */
#include "storage/shape/shape_block.h"

#include "storage/shape/plain_block.h"
#include "storage/shape/separated_block.h"

namespace jvx {

std::optional<Extent32> CBlockShape32I::GetExtent(uint32_t index) {
  const std::optional<Counted<CShape32I>> shape = GetShape(index);
  // Two tests, as the optional may be empty for a missing record and the pointer in it null for a
  // null shape.
  return shape && *shape ? (*shape)->GetExtent() : std::nullopt;
}

size_t CBlockShape32I::GetExtents(uint32_t first, std::span<std::optional<Extent32>> extents) {
  if (extents.empty()) return 0;
  // Only the first record is decoded, so a bad later one cannot throw here. Given five elements,
  // this fills one, returns 1 and leaves four untouched.
  extents[0] = GetExtent(first);
  return 1;
}

std::unique_ptr<CBlockShape32I> CreateShapeBlock(RuleKind kind, ShapeType type,
                                                 CUnkParentI* owner) {
  // Here the coding decides the type of separated shapes, whatever the field says.
  const auto lines = [owner](StoredBoxes boxes) {
    return std::make_unique<CBlockSeparatedData>(PolyCoding::kLine, boxes, ShapeType::kLine, owner);
  };
  const auto polygons = [owner](StoredBoxes boxes) {
    return std::make_unique<CBlockSeparatedData>(PolyCoding::kBoundary, boxes, ShapeType::kPolygon,
                                                 owner);
  };
  switch (kind) {
    case RuleKind::kSeparatedLine:
      return lines(StoredBoxes::kNo);
    case RuleKind::kSeparatedLineWithBoxes:
      return lines(StoredBoxes::kYes);
    case RuleKind::kSeparatedBoundary:
      return polygons(StoredBoxes::kNo);
    case RuleKind::kSeparatedBoundaryWithBoxes:
      return polygons(StoredBoxes::kYes);
    default:
      return std::make_unique<CBlockShape32Impl1>(kind, type, owner);
  }
}

std::unique_ptr<CBlockShape32I> CreateShapeBlock(const GUID& rule, ShapeType type,
                                                 CUnkParentI* owner) {
  if (rule != kSeparatedPolyRule && rule != kSeparatedPolyWithBoxesRule) {
    return std::make_unique<CBlockShape32Impl2>(rule, type, owner);
  }
  // Just two rules get this far, so a third let through above would count as having boxes.
  const StoredBoxes boxes = rule == kSeparatedPolyRule ? StoredBoxes::kNo : StoredBoxes::kYes;
  return std::make_unique<CBlockSeparatedData>(PolyCoding::kPoly, boxes, type, owner);
}

}  // namespace jvx
