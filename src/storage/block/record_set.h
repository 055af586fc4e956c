#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "base/counted.h"
#include "storage/block.h"
#include "storage/block/record.h"

namespace jvx {

class CSMRecSetImpl final : public CSMRecSetI, public CountedObject {
 public:
  // `data` belongs to `block`. Throws kBadValue for a field that the table does not have.
  CSMRecSetImpl(CUnkParentI* block, CBlockDecomp& data, std::span<const uint32_t> fields,
                Residence residence = Residence::kHeap);

  bool HasFields(std::span<const uint32_t> fields) const {
    return std::ranges::equal(fields, fields_);
  }
  // For a set that nobody holds, which its block keeps to be opened again. The first lets go of
  // the shapes that borrowed values kept; the second also forgets the block's shape blocks, for a
  // block that is made another.
  void DropShapeValues();
  void ForgetShapes();

  uint32_t GetRecordCount() const override { return data_.record_count(); }
  Counted<IM::CSTRecordI> GetRecord(uint32_t position) override;
  IM::CSTRecordI& BorrowRecord(uint32_t position) override;

 private:
  CSTRecordImpl MakeEmbeddedRecord() { return {this, data_, fields_}; }
  CSTRecordImpl& Position(uint32_t position);
  template <typename Visit>
  void ForEachRecord(Visit visit);

  CBlockDecomp& data_;
  std::vector<uint32_t> fields_;
  std::array<CSTRecordImpl, 3> pool_;
  std::vector<std::unique_ptr<CSTRecordImpl>> overflow_;  // for users who hold more at a time
  bool has_shapes_ = false;
};

}  // namespace jvx
