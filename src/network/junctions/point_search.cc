/*
 * Finds the table records near a point by narrowing down in stages. The spatial index names the
 * blocks that meet a small rectangle around the point, the blocks are sorted by size, and the
 * records of each are tested by their extents. What passes is offered to the caller's function,
 * which makes the actual decision and ends the search by accepting.
 */
#include "network/junctions/point_search.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "base/exception.h"
#include "tables/table.h"

namespace jvx {
namespace {

// At least one step of single precision, which far from the origin is more than the fixed distance.
double ToleranceAt(double coordinate) {
  constexpr double kLeastTolerance = 0.0001F;
  // At a coordinate of 4,000,000 the product is about 0.48, while neighbouring single precision
  // values lie 0.25 apart. At 100 it is only about 0.00001, and the fixed distance wins.
  return std::max(kLeastTolerance, std::abs(coordinate) * std::numeric_limits<float>::epsilon());
}

RectF64 RectAround(PointF64 point) {
  const double dx = ToleranceAt(point.x);
  const double dy = ToleranceAt(point.y);
  return {.left = point.x - dx, .top = point.y + dy, .right = point.x + dx, .bottom = point.y - dy};
}

Counted<CCommonDatabaseBlockI> RequireBlock(CCommonDatabaseI& table, uint32_t number,
                                            std::span<const uint32_t> fields) {
  Counted<CCommonDatabaseBlockI> block = table.GetBlock(number, fields);
  ThrowIMExceptionIfFalse(static_cast<bool>(block));
  return block;
}

// For a point inside the block, its width plus its height. A block of unknown size comes last.
double Score(const FieldExtent& extent, PointF64 point) {
  const RectF64& box = extent.rect;
  // For a box from 0 to 10 by 0 to 4 and the point (3, 1) this gives 3 + 7 + 3 + 1 = 14. A point
  // outside scores higher than the box's size.
  const double score = std::abs(box.left - point.x) + std::abs(box.right - point.x) +
                       std::abs(box.top - point.y) + std::abs(box.bottom - point.y);
  // A score of 0 means a box shrunk to the point itself, which is ranked as unknown. The test also
  // fails for NaN, which would break the order the sort depends on.
  const bool usable = extent.kind == ExtentState::kKnown && score > 0;
  return usable ? score : std::numeric_limits<double>::infinity();
}

struct Candidate {
  uint32_t block;
  double score;
};

std::vector<Candidate> CandidateBlocks(CCommonDatabaseI& table, uint32_t field, PointF64 point) {
  const Counted<CCommonBlockIDBrowserI> blocks =
      table.GetQueryProcessor().GetBlocksInRect(field, RectAround(point));
  ThrowIMExceptionIfFalse(static_cast<bool>(blocks));

  std::vector<Candidate> candidates;
  blocks->Reset();
  while (const std::optional<uint32_t> block = blocks->Next()) {
    // Only the block's extent is wanted here, so no fields are requested.
    const std::optional<FieldExtent> extent = RequireBlock(table, *block, {})->GetExtent(field);
    ThrowIMExceptionIfFalse(extent.has_value());
    candidates.push_back({*block, Score(*extent, point)});
  }
  // Blocks with equal scores, including all those at infinity, keep the order in which the index
  // gave them.
  std::stable_sort(candidates.begin(), candidates.end(),
                   [](const Candidate& a, const Candidate& b) { return a.score < b.score; });
  return candidates;
}

RectF64 ExtentOfRecord(CCommonDatabaseBlockI& block, uint32_t position) {
  IM::CSTRecordI* record = block.BorrowRecord(position);
  // The block was requested with the shape field alone, so the shape is value 0 whatever the
  // field's number in the table.
  const CRDataType* value = record ? record->BorrowValue(0) : nullptr;
  ThrowIMExceptionIfFalse(value && value->AsIf<CRShapeF64IType>());
  const CShapeF64I* shape = value->As<CRShapeF64IType>().shape();
  ThrowIMExceptionIfFalse(shape != nullptr);
  return shape->GetExtent().value_or(RectF64{});
}

}  // namespace

bool FindRecordAtPoint(CCommonDatabaseI& table, uint32_t shape_field, PointF64 point,
                       const std::function<bool(uint32_t record_id)>& accept) {
  const RectF64 around = RectAround(point);
  for (const Candidate& candidate : CandidateBlocks(table, shape_field, point)) {
    const auto block = RequireBlock(table, candidate.block, {&shape_field, 1});
    for (uint32_t position = 0; position < block->GetRecordCount(); ++position) {
      // Overlapping extents do not prove that the shape touches the point; this only spares the
      // caller records that cannot.
      if (!ExtentOfRecord(*block, position).Intersects(around)) continue;
      const std::optional<uint32_t> id = table.GetIDCracker().MakeID({candidate.block, position});
      ThrowIMExceptionIfFalse(id.has_value());
      if (accept(*id)) return true;
    }
  }
  return false;
}

}  // namespace jvx
