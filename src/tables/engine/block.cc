/*
 * Serves engine records with some of their values replaced by computed ones. A block opens the
 * engine's record set for the plan's source fields. When the plan leaves all values unchanged it
 * hands out the engine's own records; otherwise it shows them through a wrapper that passes
 * unchanged values on and computes the rest on request. A released block has no record set, so
 * Rebind has to come before the next record is asked for.
 */
#include "tables/engine/block.h"

#include <algorithm>
#include <utility>

namespace jvx {

CRecordConvertWrap::CRecordConvertWrap(Counted<ReadPlan> plan)
    : plan_(std::move(plan)), computed_(plan_->unchanged.size()) {}

void CRecordConvertWrap::Forget() {
  for (Computed& computed : computed_) {
    computed.slot.held.Reset();
    computed.value = nullptr;
  }
  held_source_.Reset();
  source_ = nullptr;
}

void CRecordConvertWrap::Hold(Counted<IM::CSTRecordI> source) {
  held_source_ = std::move(source);
  source_ = held_source_.get();
}

Counted<CRDataType> CRecordConvertWrap::GetValue(uint32_t index) {
  if (index >= FieldCount()) return nullptr;
  return plan_->unchanged[index] ? source_->GetValue(index) : plan_->Compute(*source_, index);
}

const CRDataType* CRecordConvertWrap::BorrowValue(uint32_t index) {
  if (index >= FieldCount()) return nullptr;
  if (plan_->unchanged[index]) return source_->BorrowValue(index);
  Computed& computed = computed_[index];
  // A value once found is kept until Forget. One that came out empty is not remembered, so asking
  // again computes it again.
  if (!computed.value) computed.value = plan_->ComputeInto(*source_, index, computed.slot);
  return computed.value;
}

CCmnDbBlockSMImpl::CCmnDbBlockSMImpl(Counted<SourceTable> table, CSMBlockI& block,
                                     Counted<ReadPlan> plan)
    : table_(std::move(table)),
      plan_(std::move(plan)),
      records_(block.OpenRecordSet(plan_->source_fields)),
      number_(block.GetBlockId()),
      record_count_(records_->GetRecordCount()),
      computes_(std::ranges::count(plan_->unchanged, false) > 0) {}

void CCmnDbBlockSMImpl::Release() {
  // The records shown hold the engine block, and go first.
  if (borrowed_) borrowed_->Forget();
  wrappers_.Clear();
  records_.Reset();
}

void CCmnDbBlockSMImpl::Rebind(CSMBlockI& block, Counted<ReadPlan> plan) {
  records_ = block.OpenRecordSet(plan->source_fields);
  number_ = block.GetBlockId();
  record_count_ = records_->GetRecordCount();
  if (plan != plan_) {
    computes_ = std::ranges::count(plan->unchanged, false) > 0;
    // The borrowed record was built for the old plan and its number of fields. Under the same plan
    // it stays, with its slots, for the new block.
    borrowed_.reset();
    plan_ = std::move(plan);
  }
}

Counted<IM::CSTRecordI> CCmnDbBlockSMImpl::GetRecord(uint32_t position) {
  if (position >= record_count_) return nullptr;
  if (!computes_) return records_->GetRecord(position);
  Counted<CRecordConvertWrap> wrapper = wrappers_.Acquire(plan_);
  // The wrapper may have shown another record before, which has to go before the engine is asked
  // for the next one.
  wrapper->Forget();
  wrapper->Hold(records_->GetRecord(position));
  return wrapper;
}

IM::CSTRecordI* CCmnDbBlockSMImpl::BorrowRecord(uint32_t position) {
  if (position >= record_count_) return nullptr;
  if (!computes_) return &records_->BorrowRecord(position);
  if (!borrowed_) borrowed_.emplace(plan_);
  borrowed_->Forget();
  borrowed_->Borrow(records_->BorrowRecord(position));
  return &*borrowed_;
}

}  // namespace jvx
