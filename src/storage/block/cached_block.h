#pragma once

#include <cstdint>
#include <optional>

#include "base/counted.h"
#include "storage/block.h"
#include "storage/block/block_data.h"
#include "storage/block/record_set.h"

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
  // Whether only the one who holds the block's own count does, as the cache does.
  bool IsHeldOnce() const { return GetRefCount() == 1; }
  // For a block that leaves the cache unused: see CBlockDecomp::GiveBackBuffers.
  void GiveBackBuffers() { data_.GiveBackBuffers(); }
  // Makes the block another one of the same set, as if it had been made for that one. Only for a
  // block that IsHeldOnce and not in use; see CBlockDecomp::Rebind.
  void Rebind(uint32_t block, uint32_t record_count);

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

  // Holds the users' count for the kept record set, and lets go of its shapes when the set's
  // last holder lets go of it, as a set that ends would.
  class SpareLink final : public CUnkParentI {
   public:
    explicit SpareLink(CSMBlockImpl& block) : block_(block) {}

    void ParentAddRef() override { block_.user_link_.ParentAddRef(); }
    void ParentRelease() override;

   private:
    CSMBlockImpl& block_;
  };

  Pin pin_;
  CMyUnknownImpl users_{&pin_};
  CUnkPIm2 user_link_{&users_};
  CBlockDecomp data_;
  SpareLink spare_link_{*this};
  // The record set opened last while no other is, kept for the next one of the same fields; it
  // goes before the block's contents.
  std::optional<CSMRecSetImpl> spare_records_;
};

}  // namespace jvx
