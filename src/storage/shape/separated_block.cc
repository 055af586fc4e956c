/*
 * Load keeps only the boxes, and points are decoded when a query needs them. Shape objects hold
 * the block and an index, and go back to the block for their data. The block remembers one decoded
 * record, so repeated queries for it decode once.
 */
#include "storage/shape/separated_block.h"

namespace jvx {
namespace {

size_t MinimumPoints(ShapeType type) {
  if (type == ShapeType::kPolygon) return 3;
  return type == ShapeType::kLine ? 2 : 1;
}

}  // namespace

void CShape32Spec::Bind(CBlockSeparatedData& block, uint32_t index) {
  block_ = &block;
  index_ = index;
  parts_.reset();
}

ShapeType CShape32Spec::GetShapeType() const { return block_->type_; }

std::optional<Extent32> CShape32Spec::GetExtent() const { return block_->GetExtent(index_); }

std::optional<Point32> CShape32Spec::GetLabelPoint() const {
  const std::optional<Extent32> extent = GetExtent();
  if (!extent) return std::nullopt;
  return GetShapeType() == ShapeType::kPoint ? GetPoint(0, 0) : CentreOf(*extent);
}

const ShapeParts& CShape32Spec::parts() const {
  if (parts_) return *parts_;
  const ShapeArrays* shape = block_->GetShapeData(index_);
  // The empty result is kept too, so this object does not ask for a null shape's points again.
  if (!shape) return parts_.emplace();
  // The block overwrites its arrays when it decodes another record, so the parts must point into
  // copies.
  points_.assign(shape->points.items().begin(), shape->points.items().end());
  part_starts_.assign(shape->part_starts.items().begin(), shape->part_starts.items().end());
  return parts_.emplace(ShapeParts{points_.data(), part_starts_.data(), shape->part_count()});
}

void CBlockSeparatedData::Load(uint32_t record_count, CCompStream& stream) {
  Clear();
  dispatcher_.SetStream(stream);
  dispatcher_.Init();
  ThrowNotSupportedIfFalse(dispatcher_.GetRecordCount() == record_count);

  extents_.resize(record_count);
  for (uint32_t i = 0; i < record_count; ++i) {
    const std::optional<Extent32> box = dispatcher_.GetBoundingBox(i);
    // Generation 2 stores the largest coordinates, generation 1 the ends in 32 bits that wrap.
    if (!box) continue;
    extents_[i] =
        coding_ == PolyCoding::kPoly ? WithEndsPast(*box) : WithEndsPast(*box, WrappedEnds{});
  }
  loaded_ = true;
}

std::optional<Counted<CShape32I>> CBlockSeparatedData::GetShape(uint32_t index) {
  if (index >= extents_.size()) return std::nullopt;
  Counted<CShape32Spec> shape = shapes_.Take();
  shape->Bind(*this, index);
  return Counted<CShape32I>(std::move(shape));
}

void CBlockSeparatedData::Clear() {
  loaded_ = false;
  extents_.clear();
  decoded_index_.reset();
  dispatcher_.Done();
}

std::optional<Extent32> CBlockSeparatedData::GetExtent(uint32_t index) {
  if (index >= extents_.size()) return std::nullopt;
  // Decoding fills in the missing extent; for a null shape it stays empty, and the next call
  // decodes again.
  if (!extents_[index]) GetShapeData(index);
  return extents_[index];
}

const ShapeArrays* CBlockSeparatedData::GetShapeData(uint32_t index) {
  if (decoded_index_ == index) return &decoded_;
  // Forgotten before decoding, so that after a throw the arrays are not taken for the earlier
  // record.
  decoded_index_.reset();
  decoded_.Clear();
  const std::optional<Extent32> extent = dispatcher_.DecodeShapeAt(index, decoded_);
  // A line with one point stops here, so its decoded extent is not recorded.
  if (decoded_.points.size() < MinimumPoints(type_)) return nullptr;
  if (!extents_[index]) extents_[index] = extent;
  decoded_index_ = index;
  return &decoded_;
}

}  // namespace jvx
