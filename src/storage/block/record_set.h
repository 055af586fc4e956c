#pragma once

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
  CSMRecSetImpl(CUnkParentI* block, CBlockDecomp& data, std::span<const uint32_t> fields);

  uint32_t GetRecordCount() const override { return data_.record_count(); }
  Counted<IM::CSTRecordI> GetRecord(uint32_t position) override;
  IM::CSTRecordI& BorrowRecord(uint32_t position) override;

 private:
  CSTRecordImpl MakeEmbeddedRecord() { return {this, data_, fields_}; }
  CSTRecordImpl& Position(uint32_t position);

  CBlockDecomp& data_;
  std::vector<uint32_t> fields_;
  std::array<CSTRecordImpl, 3> pool_;
  std::vector<std::unique_ptr<CSTRecordImpl>> overflow_;  // for users who hold more at a time
};

}  // namespace jvx
