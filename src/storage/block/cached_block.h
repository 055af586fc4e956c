#pragma once

#include <cstdint>

#include "base/counted.h"
#include "storage/block.h"
#include "storage/block/block_data.h"

namespace jvx {

class CSMBlockSetImpl;

// A block with two counts. Its own is held by the cache, and does not keep the block set alive. The
// other is held by its users, their record sets and shapes; while there are any, it holds both the
// block and the set, and the set is told when the last of them lets go.
class CSMBlockImpl final : public CSMBlockI, public CountedObject {
 public:
  CSMBlockImpl(CSMBlockSetImpl& block_set, GroupDecoder& decoder, CSMIDCrackerI& cracker,
               uint32_t block)
      : pin_(*this, block_set), data_(decoder, cracker, block, &user_link_) {}

  Counted<CSMBlockI> Use() { return {&users_, this}; }
  bool IsInUse() const { return users_.GetRefCount() > 0; }
  // For a block that leaves the cache unused: see CBlockDecomp::GiveBackBuffers.
  void GiveBackBuffers() { data_.GiveBackBuffers(); }

  uint32_t GetBlockId() const override { return data_.block_id(); }
  uint32_t GetRecordCount() const override { return data_.record_count(); }
  Counted<CSMRecSetI> OpenRecordSet(std::span<const uint32_t> fields) override;
  std::optional<FieldBytes> GetFieldData(uint32_t position, uint32_t field) override;

 private:
  class Pin final : public CUnkParentI {
   public:
    Pin(CSMBlockImpl& block, CSMBlockSetImpl& block_set) : block_(block), block_set_(block_set) {}

    void ParentAddRef() override;
    void ParentRelease() override;

   private:
    CSMBlockImpl& block_;
    CSMBlockSetImpl& block_set_;
  };

  Pin pin_;
  CMyUnknownImpl users_{&pin_};
  CUnkPIm2 user_link_{&users_};
  CBlockDecomp data_;
};

}  // namespace jvx
