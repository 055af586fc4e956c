#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <variant>

#include "base/counted.h"
#include "storage/block/block_data.h"
#include "values/holders.h"
#include "values/record.h"

namespace jvx {

// A record's shape holder. It has a count of its own, so that the shape can go back to its block as
// soon as the value is released.
class CAdvStShape32TImpl final : public CStShape32TImpl, private CUnkParentI {
 public:
  explicit CAdvStShape32TImpl(CMyUnknownI& record) : record_(record) { SetOwner(&users_); }

  // Nobody says when a borrowed value is no longer needed, so its shape stays until the next fill.
  void MarkBorrowed() { borrowed_ = true; }

 private:
  void ParentAddRef() override { record_.AddRef(); }
  void ParentRelease() override;

  CMyUnknownI& record_;
  CMyUnknownImpl users_{this};
  bool borrowed_ = false;
};

// One record of a block, which its record set moves from position to position. A field is looked up
// and its holder made at the first read; every later one only cuts the bytes and converts them.
class CSTRecordImpl final : public IM::CSTRecordI, public CountedObject {
 public:
  // `block` and `fields` are borrowed from `record_set`, which owns the record and has checked
  // them.
  CSTRecordImpl(CUnkParentI* record_set, CBlockDecomp& block, std::span<const uint32_t> fields);
  ~CSTRecordImpl() override;

  uint32_t position() const { return position_; }
  void SetPosition(uint32_t position) { position_ = position; }
  // For a record that nobody holds: the first lets go of the shapes that borrowed values kept,
  // the second also unbinds the shape fields, whose shape blocks are about to go.
  void DropShapeValues();
  void ForgetShapes();

  uint32_t FieldCount() const override { return static_cast<uint32_t>(fields_.size()); }
  Counted<CRDataType> GetValue(uint32_t index) override;
  const CRDataType* BorrowValue(uint32_t index) override;
  Int32Read ReadInt32(uint32_t index, int32_t& value) override;
  bool ReadInt32Run(uint32_t index, std::span<int32_t> numbers, std::span<uint8_t> nulls) override;
  void ReadPlainValues(std::span<const uint32_t> indices, std::span<PlainValue> values) override;
  size_t ReadShapeExtents(uint32_t index, std::span<std::optional<Extent32>> extents) override;

 private:
  static constexpr size_t kInlineSlots = 8;

  // Where a slot's values come from, which also says what its holder is.
  enum class Source : uint8_t { kUnbound, kObjectId, kInteger, kFixedPt, kText, kDate, kShape };

  struct Slot {
    Source source = Source::kUnbound;
    uint32_t offset = 0;
    uint32_t span = 0;
    uint32_t group = 0;
    CFieldFormat* format = nullptr;
    const GroupRecords* values = nullptr;
    CBlockShape32I* shapes = nullptr;
    std::optional<CFieldFormat::Int32Layout> int32_layout;  // of an integer read without its fill
    std::variant<std::monostate, CINT32TypeImpl, CFixedPtTypeImpl, CStringTypeImpl, CDateTypeImpl,
                 CAdvStShape32TImpl>
        holder;
  };

  Slot* MakeInlineSlots(size_t count);
  // False when the field has no data.
  bool Bind(Slot& slot, uint32_t field);
  // The filled holder, or null.
  CRDTypeImplI* Read(uint32_t index);
  // The slot's bytes of this record, its group decoded up to them.
  FieldBytes Bytes(const Slot& slot) const;
  template <typename Holder>
  Holder* Convert(Slot& slot, bool (CFieldFormat::*fill)(FieldBytes, Holder&)) const;
  CAdvStShape32TImpl* ReadShape(Slot& slot) const;
  void ReadPlain(uint32_t index, PlainValue& plain);

  CBlockDecomp& block_;
  std::span<const uint32_t> fields_;
  uint32_t position_ = 0;
  // A record of few fields keeps its slots here, and makes only as many as it has fields, for a
  // block's record sets are made and ended often.
  alignas(Slot) std::byte inline_room_[kInlineSlots * sizeof(Slot)];
  std::unique_ptr<Slot[]> heap_slots_;
  Slot* slots_;
};

}  // namespace jvx
