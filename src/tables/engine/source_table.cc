/*
 * Answers questions about extents and blocks by the outer table's field numbers. A query maps the
 * field to the engine's, takes its shape info and, where blocks are concerned, its spatial index,
 * and translates between grid cells and real coordinates. A field with no shape info behind it has
 * no extent, and searching it throws.
 */
#include "tables/engine/source_table.h"

#include <algorithm>

#include "query/browse/basic_browsers.h"

namespace jvx {
namespace {

CoordinateScale GridOf(const CSMShapeInfoI& info) {
  return {info.GetCoordinateScale(), info.GetCoordinateOrigin()};
}

RectF64 ToRealUnits(const Extent32& box, const CoordinateScale& grid) {
  const PointF64 low = grid.ToReal(box.x_min, box.y_min);
  // The y axis points up, so the largest y becomes the top and the smallest the bottom.
  const PointF64 high = grid.ToReal(LargestReached(box.x_end), LargestReached(box.y_end));
  return {.left = low.x, .top = high.y, .right = high.x, .bottom = low.y};
}

// The cells under the part of `rect` that lies in the field's extent. Empty when there is none.
std::optional<Extent32> ToSearchBox(const RectF64& rect, const CSMShapeInfoI& info) {
  const CoordinateScale grid = GridOf(info);
  // A search from x = 0 to 50 in an extent from 20 to 100 is cut to 20 to 50. One from 0 to 10
  // becomes 20 to 10, with its sides crossed, which marks that nothing overlaps.
  const RectF64 extent = ToRealUnits(info.GetExtent(), grid);
  // In this order a NaN of the caller's is kept, and then makes the search empty.
  const RectF64 part = {std::max(rect.left, extent.left), std::min(rect.top, extent.top),
                        std::min(rect.right, extent.right), std::max(rect.bottom, extent.bottom)};
  // Put this way round, the test turns away a NaN scale as well as zero and negative ones.
  if (!(grid.scale > 0)) return std::nullopt;
  return grid.CellsToSearch(part);
}

}  // namespace

Counted<CSMShapeInfoI> SourceTable::GetShapeInfo(uint32_t field) const {
  const std::optional<uint32_t> source = MapField(field);
  return source ? engine_->GetShapeInfo(*source) : nullptr;
}

std::optional<FieldExtent> SourceTable::GetExtent(uint32_t field) const {
  const Counted<CSMShapeInfoI> info = GetShapeInfo(field);
  if (!info) return std::nullopt;
  return FieldExtent{ExtentState::kKnown, ToRealUnits(info->GetExtent(), GridOf(*info))};
}

std::optional<FieldExtent> SourceTable::GetBlockExtent(uint32_t field, uint32_t block) const {
  const Counted<CSMShapeInfoI> info = GetShapeInfo(field);
  const Counted<CSMSpIndexI> index = info ? info->GetSpatialIndex() : nullptr;
  const std::optional<BlockExtent> extent = index ? index->GetBlockExtent(block) : std::nullopt;
  if (!extent) return std::nullopt;
  // Only a known extent has its box converted; the other states are passed on without one.
  if (extent->state != ExtentState::kKnown) return FieldExtent{extent->state};
  return FieldExtent{extent->state, ToRealUnits(extent->box, GridOf(*info))};
}

Counted<CSMBlockIDBrowserI> SourceTable::FindBlocks(uint32_t field, const RectF64& rect) const {
  const Counted<CSMShapeInfoI> info = GetShapeInfo(field);
  const Counted<CSMSpIndexI> index = info ? info->GetSpatialIndex() : nullptr;
  if (!index) ThrowException();
  const std::optional<Extent32> box = ToSearchBox(rect, *info);
  // The caller still gets a browser, one that finds nothing, and need not test for an empty
  // pointer.
  if (!box) return MakeCounted<CSMBlockIDBrowserNULL>();
  return index->FindInRect(*box).browser;
}

}  // namespace jvx
