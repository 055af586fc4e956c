/*
 * Turns the engine's selections of blocks into block numbers and record positions, and can narrow
 * the positions to shapes that meet a search region. The record walk enters one block at a time,
 * steps through its positions and keeps one accepted record ahead, which both the end test and the
 * next call use. Reset has to come first, because no block is entered before it. The shape filter
 * replaces only the test that the walk puts to a position.
 */
#include "tables/engine/browsers.h"

#include <algorithm>

#include "base/exception.h"
#include "values/named_field.h"
#include "values/record.h"

namespace jvx {

std::optional<uint32_t> CBlockIDBrowserWrap::Next() {
  const Counted<CSMBrowsedBlockI> block = blocks_->Next();
  if (!block) return std::nullopt;
  return block->GetBlockID();
}

void CRecordIDBrowserWrap::Reset() {
  // Lets go of the current block and its positions before the block browser starts again.
  Enter(nullptr);
  blocks_->Reset();
  Enter(blocks_->Next());
  Peek();
}

void CRecordIDBrowserWrap::Enter(Counted<CSMBrowsedBlockI> block) {
  ahead_.reset();
  positions_.Reset();
  next_position_ = record_count_ = 0;
  block_ = std::move(block);
  if (!block_) return;

  block_number_ = block_->GetBlockID();
  // A full block has the positions 0 to count - 1, so the count is enough: with 3 records,
  // NextPosition gives 0, 1 and 2. Any other block brings a browser of its own positions.
  if (block_->IsFullBlock()) {
    const std::optional<uint32_t> count = table_->GetBlockRecordCount(block_number_);
    if (!count) ThrowArchiveException();
    record_count_ = *count;
  } else {
    positions_ = block_->GetObjBrowser();
    positions_->Reset();
  }
}

std::optional<uint32_t> CRecordIDBrowserWrap::NextPosition() {
  if (positions_) return positions_->Next();
  if (next_position_ == record_count_) return std::nullopt;
  return next_position_++;
}

// Looking ahead only on demand lets every record before a damaged one be handed out.
const std::optional<RecordPosition>& CRecordIDBrowserWrap::Peek() {
  while (!ahead_ && block_) {
    const std::optional<uint32_t> position = NextPosition();
    if (!position) {
      Enter(blocks_->Next());
    } else if (Accepts({block_number_, *position})) {
      ahead_ = {block_number_, *position};
    }
  }
  return ahead_;
}

std::optional<RecordPosition> CRecordIDBrowserWrap::Next() {
  Peek();
  return std::exchange(ahead_, std::nullopt);
}

std::optional<RecordPosition> CRecordIDBrowserWrap::SkipTo(RecordPosition target) {
  // Records of earlier blocks are passed over untested. With a target of block 7, position 3, a
  // walk in block 4 asks the block browser for 7; if that gives block 9, its first accepted record
  // is returned. A target already passed simply gives the next record.
  if (block_ && block_number_ < target.block) Enter(blocks_->SkipTo(target.block));
  std::optional<RecordPosition> record = Next();
  while (record && record->block == target.block && record->position < target.position) {
    record = Next();
  }
  return record;
}

SearchRegions MakeSearchRegions(const CShapeF64I& shape) {
  const ShapeType type = shape.GetShapeType();
  ThrowNotSupportedIfFalse(type == ShapeType::kLine || type == ShapeType::kPolygon);
  ThrowNotSupportedIfFalse(shape.GetPartCount() > 0);

  SearchRegions regions;
  std::vector<PointF64> points;
  for (uint32_t part = 0, start = 0; part < shape.GetPartCount(); ++part) {
    const std::optional<uint32_t> count = shape.GetPartPointCount(part);
    // The sum of the parts read so far never exceeds the point count, so the subtraction cannot
    // wrap: of 10 points, a first part of 4 leaves at most 6 for the second.
    ThrowNotSupportedIfFalse(count && *count <= shape.GetPointCount() - start);
    points.resize(*count);
    ThrowNotSupportedIfFalse(shape.ReadExactly(start, points));
    start += *count;
    if (type == ShapeType::kLine) {
      regions.push_back(std::make_unique<CLineSearchRegion>(points));
    } else {
      regions.push_back(std::make_unique<CPolygonSearchRegion>(points));
    }
  }
  return regions;
}

CShpFltRecIDBrWrap::CShpFltRecIDBrWrap(Counted<CSMBlockIDBrowserI> blocks, CSMLLDatabaseI& table,
                                       uint32_t field, SearchRegions regions)
    : CRecordIDBrowserWrap(std::move(blocks), table.CreateDirectAccess()),
      block_set_(table.CreateBlockSet(kCachedBlocks)),
      field_(field),
      regions_(std::move(regions)),
      to_real_units_(*table.GetField(field)->GetFieldType()) {}

bool CShpFltRecIDBrWrap::Accepts(RecordPosition record) {
  if (!shapes_ || shapes_block_ != record.block) {
    // Both hold the last block, which may have to make room.
    shapes_.Reset();
    to_real_units_.ClearCache();
    shapes_ = block_set_->GetBlock(record.block)->OpenRecordSet({&field_, 1});
    shapes_block_ = record.block;
  }
  // The record set was opened for one field, so the shape is at index 0 whatever its field number.
  const Counted<CRDataType> stored = shapes_->BorrowRecord(record.position).GetValue(0);
  if (!stored) ThrowNotSupportedException();
  if (stored->IsNull()) return false;
  const Counted<CRDataType> real = to_real_units_.Convert(stored);
  if (!real) ThrowNotSupportedException();

  const CShapeF64I& shape = *real->As<CRShapeF64IType>().shape();
  return std::ranges::any_of(regions_,
                             [&](const auto& region) { return region->IntersectsShape(shape); });
}

}  // namespace jvx
