/*
 * Opens a block's records at asked positions while making few record objects. Position takes the
 * first record that nobody holds and moves it there, or shares a held one that already stands
 * there. GetRecord adds a count to the result and BorrowRecord does not, so the next call may move
 * a borrowed record.
 */
#include "storage/block/record_set.h"

#include "storage/header_info.h"

namespace jvx {

// fields_ is copied before pool_ is made, as each record keeps a span of this vector, which must
// not change afterwards.
CSMRecSetImpl::CSMRecSetImpl(CUnkParentI* block, CBlockDecomp& data,
                             std::span<const uint32_t> fields, Residence residence)
    : CountedObject(block, residence),
      data_(data),
      fields_(fields.begin(), fields.end()),
      pool_{MakeEmbeddedRecord(), MakeEmbeddedRecord(), MakeEmbeddedRecord()} {
  for (const uint32_t field : fields) {
    if (field >= data.header().GetFieldCount()) ThrowIMException(ErrorCode::kBadValue);
    if (data.header().IsShapeField(field)) has_shapes_ = true;
  }
}

template <typename Visit>
void CSMRecSetImpl::ForEachRecord(Visit visit) {
  for (CSTRecordImpl& record : pool_) visit(record);
  for (const auto& record : overflow_) visit(*record);
}

void CSMRecSetImpl::DropShapeValues() {
  if (has_shapes_) ForEachRecord([](CSTRecordImpl& record) { record.DropShapeValues(); });
}

void CSMRecSetImpl::ForgetShapes() {
  if (has_shapes_) ForEachRecord([](CSTRecordImpl& record) { record.ForgetShapes(); });
}

Counted<IM::CSTRecordI> CSMRecSetImpl::GetRecord(uint32_t position) {
  CSTRecordImpl& record = Position(position);
  return record.Share(&record);
}

IM::CSTRecordI& CSMRecSetImpl::BorrowRecord(uint32_t position) { return Position(position); }

// With the pool's records held at 4, 5 and 6 and overflow_ empty, asking for 5 shares the second
// and asking for 7 makes a new one.
CSTRecordImpl& CSMRecSetImpl::Position(uint32_t position) {
  if (position >= GetRecordCount()) ThrowIMException(ErrorCode::kBadValue);
  // A record that is held keeps its position, and can only be shared.
  const auto take = [position](CSTRecordImpl& record) {
    if (record.GetRefCount() == 0) record.SetPosition(position);
    return record.position() == position;
  };
  for (CSTRecordImpl& record : pool_) {
    if (take(record)) return record;
  }
  for (const auto& record : overflow_) {
    if (take(*record)) return *record;
  }
  // Held through unique_ptr, a record keeps its address when the vector grows.
  overflow_.push_back(std::make_unique<CSTRecordImpl>(this, data_, fields_));
  take(*overflow_.back());
  return *overflow_.back();
}

}  // namespace jvx
