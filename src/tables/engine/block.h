// The blocks and records of a table whose values are computed from those of an engine table.

#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "storage/block.h"
#include "tables/engine/source_table.h"
#include "tables/formula_fields/formula_field.h"
#include "tables/table.h"
#include "values/ref_count_cache.h"

namespace jvx {

// How the values of one list of requested fields come from an engine record. It is worked out once,
// and shared by all blocks that are read for that list.
class ReadPlan {
 public:
  virtual ~ReadPlan() = default;

  // `source` holds `source_fields`. Empty when there is no value.
  virtual Counted<CRDataType> Compute(IM::CSTRecordI& source, uint32_t index) = 0;
  // The same value, kept in `slot` until the slot's next use.
  virtual const CRDataType* ComputeInto(IM::CSTRecordI& source, uint32_t index,
                                        ComputedValue& slot) {
    slot.held = Compute(source, index);
    return slot.held.get();
  }

  std::vector<uint32_t> source_fields;
  // For each requested field, whether its value is simply the source record's at the same index.
  std::vector<uint8_t> unchanged;
};

// Shows one engine record after another through a plan.
class CRecordConvertWrap : public IM::CSTRecordI {
 public:
  explicit CRecordConvertWrap(Counted<ReadPlan> plan);

  // Lets go of all that belongs to the record shown, so that the engine can use it again.
  void Forget();
  void Hold(Counted<IM::CSTRecordI> source);
  void Borrow(IM::CSTRecordI& source) { source_ = &source; }

  uint32_t FieldCount() const override { return static_cast<uint32_t>(computed_.size()); }
  Counted<CRDataType> GetValue(uint32_t index) override;
  const CRDataType* BorrowValue(uint32_t index) override;

 private:
  Counted<ReadPlan> plan_;
  IM::CSTRecordI* source_ = nullptr;
  Counted<IM::CSTRecordI> held_source_;
  // Keeps borrowed values alive while the record is shown; a record no longer shown holds none of
  // the holders that compute them.
  struct Computed {
    ComputedValue slot;
    const CRDataType* value = nullptr;
  };
  std::vector<Computed> computed_;
};

// A walk allocates nothing for each record while at most five are held at a time.
class CCmnDbBlockSMImpl : public CCommonDatabaseBlockI {
 public:
  CCmnDbBlockSMImpl(Counted<SourceTable> table, CSMBlockI& block, Counted<ReadPlan> plan);

  bool WasReadFor(uint32_t number, const ReadPlan& plan) const {
    return records_ && number == number_ && &plan == plan_.get();
  }

  // Lets go of the engine block, so that its block set can give its room to another; the block
  // holds no record then, and is for nothing until it is rebound.
  void Release();
  // Makes the block one newly made for `block` and `plan` would be, in the room of this one, after
  // Release. When that throws, it stays released.
  void Rebind(CSMBlockI& block, Counted<ReadPlan> plan);

  uint32_t GetRecordCount() const override { return record_count_; }
  Counted<IM::CSTRecordI> GetRecord(uint32_t position) override;
  IM::CSTRecordI* BorrowRecord(uint32_t position) override;
  std::optional<FieldExtent> GetExtent(uint32_t field) override {
    return table_->GetBlockExtent(field, number_);
  }
  // Its source table, which no other kind of block gives.
  const void* GetOwnerTag() const override { return table_.get(); }

 private:
  Counted<SourceTable> table_;
  Counted<ReadPlan> plan_;
  Counted<CSMRecSetI> records_;
  uint32_t number_;
  uint32_t record_count_;
  bool computes_;  // else the engine's own records will do
  CRefCountCache<CRecordConvertWrap> wrappers_;
  std::optional<CRecordConvertWrap> borrowed_;
};

}  // namespace jvx
