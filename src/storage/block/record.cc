/*
 * Reads the fields of one block record into value holders that are kept from record to record. A
 * slot is bound at its first read: Bind finds where the field's data lies, makes the matching
 * holder and sets the slot's source last. Later reads switch on that source, cut the bytes at
 * position_ and convert them into the same holder. Moving the record therefore costs nothing until
 * a field is read, and that read fills the holder anew.
 */
#include "storage/block/record.h"

#include <algorithm>
#include <memory>
#include <new>
#include <utility>

#include "storage/header_info.h"

namespace jvx {

// The shape is cleared before the record is released, because the release may leave the record
// free to be moved or ended, and this holder lies inside it. After a borrow the shape stays, as a
// plain pointer may still refer to it.
void CAdvStShape32TImpl::ParentRelease() {
  if (!borrowed_) SetNull();
  record_.Release();
}

// Eight fields or fewer use the room inside the record, nine or more an array on the heap.
// heap_slots_ is set before slots_ in member order, and its being null later tells the destructor
// which of the two was used.
CSTRecordImpl::CSTRecordImpl(CUnkParentI* record_set, CBlockDecomp& block,
                             std::span<const uint32_t> fields)
    : CountedObject(record_set, Residence::kEmbedded),
      block_(block),
      fields_(fields),
      heap_slots_(fields.size() > kInlineSlots ? std::make_unique<Slot[]>(fields.size()) : nullptr),
      slots_(heap_slots_ ? heap_slots_.get() : MakeInlineSlots(fields.size())) {}

CSTRecordImpl::Slot* CSTRecordImpl::MakeInlineSlots(size_t count) {
  auto* first = reinterpret_cast<Slot*>(inline_room_);
  // Default construction still runs the member initialisers, so each of the count slots starts
  // unbound; the rest of the room stays raw bytes.
  std::uninitialized_default_construct_n(first, count);
  return std::launder(first);
}

CSTRecordImpl::~CSTRecordImpl() {
  if (!heap_slots_) std::destroy_n(slots_, fields_.size());
}

void CSTRecordImpl::DropShapeValues() {
  for (size_t index = 0; index < fields_.size(); ++index) {
    if (auto* shape = std::get_if<CAdvStShape32TImpl>(&slots_[index].holder)) shape->SetNull();
  }
}

void CSTRecordImpl::ForgetShapes() {
  for (size_t index = 0; index < fields_.size(); ++index) {
    Slot& slot = slots_[index];
    if (slot.source != Source::kShape) continue;
    // The holder goes first, and with it the shape that it may still have. Back at kUnbound, the
    // slot runs Bind at its next read and asks PrepareShapes again.
    slot.holder.emplace<std::monostate>();
    slot.shapes = nullptr;
    slot.source = Source::kUnbound;
  }
}

// A failed call leaves the source at kUnbound, so the next read of the field tries again.
bool CSTRecordImpl::Bind(Slot& slot, uint32_t field) {
  const auto hold = [&]<typename Holder>(Source source, std::in_place_type_t<Holder>) {
    slot.holder.emplace<Holder>().SetOwner(GetUnknown());
    slot.source = source;
    return true;
  };
  const CCfHeaderI& header = block_.header();
  // Tested first, because an object id comes from RecordId and needs no group or bytes.
  if (field == header.GetOidField()) {
    return hold(Source::kObjectId, std::in_place_type<CINT32TypeImpl>);
  }

  const uint32_t group = header.GetFieldGroup(field);
  if (header.IsShapeField(field)) {
    slot.shapes = block_.PrepareShapes(group, position_);
    if (!slot.shapes) return false;
    slot.holder.emplace<CAdvStShape32TImpl>(*GetUnknown());
    slot.source = Source::kShape;
    return true;
  }

  slot.values = block_.PrepareGroup(group);
  if (!slot.values) return false;
  slot.group = group;
  slot.offset = header.GetFieldOffset(field);
  slot.span = header.GetFieldSpan(field);
  slot.format = &header.GetFieldFormat(field);
  switch (header.GetFieldKind(field)) {
    case FormatKind::kText:
      return hold(Source::kText, std::in_place_type<CStringTypeImpl>);
    case FormatKind::kInteger:
    case FormatKind::kIntegerAsText:
      // When PlainInt32 gives a layout, ReadPlain and ReadInt32Run take the number straight from
      // the bytes; otherwise both go through FillInt32.
      slot.int32_layout = slot.format->PlainInt32();
      return hold(Source::kInteger, std::in_place_type<CINT32TypeImpl>);
    case FormatKind::kDate:
      return hold(Source::kDate, std::in_place_type<CDateTypeImpl>);
    default:
      return hold(Source::kFixedPt, std::in_place_type<CFixedPtTypeImpl>);
  }
}

// The slot keeps the pointer it got in Bind, so PrepareGroup must fill that same GroupRecords when
// it is not ready.
inline FieldBytes CSTRecordImpl::Bytes(const Slot& slot) const {
  if (!slot.values->ready) [[unlikely]]
    block_.PrepareGroup(slot.group);
  return CutField(slot.values->values.Record(position_), slot.offset, slot.span);
}

template <typename Holder>
inline Holder* CSTRecordImpl::Convert(Slot& slot,
                                      bool (CFieldFormat::*fill)(FieldBytes, Holder&)) const {
  // Bind sets source and holder together, which is what makes this std::get match.
  Holder& holder = std::get<Holder>(slot.holder);
  return (slot.format->*fill)(Bytes(slot), holder) ? &holder : nullptr;
}

CAdvStShape32TImpl* CSTRecordImpl::ReadShape(Slot& slot) const {
  auto& holder = std::get<CAdvStShape32TImpl>(slot.holder);
  holder.SetNull();  // first, so that the block can use the same shape object again
  std::optional<Counted<CShape32I>> shape = slot.shapes->GetShape(position_);
  if (!shape) return nullptr;
  holder.SetShape(std::move(*shape));
  return &holder;
}

[[gnu::always_inline]] inline CRDTypeImplI* CSTRecordImpl::Read(uint32_t index) {
  if (index >= fields_.size()) return nullptr;
  Slot& slot = slots_[index];
  if (slot.source == Source::kUnbound && !Bind(slot, fields_[index])) return nullptr;
  switch (slot.source) {
    case Source::kInteger:
      return Convert(slot, &CFieldFormat::FillInt32);
    case Source::kFixedPt:
      return Convert(slot, &CFieldFormat::FillFixedPt);
    case Source::kText:
      return Convert(slot, &CFieldFormat::FillString);
    case Source::kDate:
      return Convert(slot, &CFieldFormat::FillDate);
    case Source::kShape:
      return ReadShape(slot);
    // Only kObjectId gets here, since a successful Bind never leaves kUnbound.
    default: {
      auto& holder = std::get<CINT32TypeImpl>(slot.holder);
      holder.SetValue(static_cast<int32_t>(block_.RecordId(position_)));
      return &holder;
    }
  }
}

Counted<CRDataType> CSTRecordImpl::GetValue(uint32_t index) {
  const CRDTypeImplI* holder = Read(index);
  return holder ? holder->GetCountedPair() : nullptr;
}

// No count is taken, so the record may be moved while the pointer is in use; the caller has to be
// done with it first.
const CRDataType* CSTRecordImpl::BorrowValue(uint32_t index) {
  const CRDTypeImplI* holder = Read(index);
  if (!holder) return nullptr;
  if (auto* shape = std::get_if<CAdvStShape32TImpl>(&slots_[index].holder)) shape->MarkBorrowed();
  return &holder->GetDataType();
}

// Leaves kOther for a bad index, a field without data, a failed conversion and a shape. The caller
// must look at the kind before it uses a payload.
[[gnu::always_inline]] inline void CSTRecordImpl::ReadPlain(uint32_t index, PlainValue& plain) {
  using Kind = PlainValue::Kind;
  plain.kind = Kind::kOther;
  if (index >= fields_.size()) return;
  Slot& slot = slots_[index];
  if (slot.source == Source::kUnbound && !Bind(slot, fields_[index])) return;
  switch (slot.source) {
    case Source::kObjectId:
      plain.kind = Kind::kInt32;
      plain.int32 = static_cast<int32_t>(block_.RecordId(position_));
      return;
    case Source::kInteger:
      if (slot.int32_layout) {
        plain.kind = slot.int32_layout->Read(Bytes(slot), plain.int32) ? Kind::kInt32 : Kind::kNull;
      } else if (const CINT32TypeImpl* number = Convert(slot, &CFieldFormat::FillInt32)) {
        plain.kind = number->IsNull() ? Kind::kNull : Kind::kInt32;
        plain.int32 = number->GetValue();
      }
      return;
    case Source::kFixedPt:
      if (const CFixedPtTypeImpl* number = Convert(slot, &CFieldFormat::FillFixedPt)) {
        plain.kind = number->IsNull() ? Kind::kNull : Kind::kReal;
        plain.real = number->GetValue().ToDouble();
      }
      return;
    case Source::kText:
      if (const CStringTypeImpl* text = Convert(slot, &CFieldFormat::FillString)) {
        plain.kind = Kind::kText;
        plain.text = text->text();
      }
      return;
    case Source::kDate:
      if (const CDateTypeImpl* date = Convert(slot, &CFieldFormat::FillDate)) {
        plain.kind = date->IsNull() ? Kind::kNull : Kind::kDate;
        plain.date = date->GetValue();
      }
      return;
    default:
      return;  // a shape
  }
}

void CSTRecordImpl::ReadPlainValues(std::span<const uint32_t> indices,
                                    std::span<PlainValue> values) {
  for (size_t i = 0; i < values.size(); ++i) ReadPlain(indices[i], values[i]);
}

size_t CSTRecordImpl::ReadShapeExtents(uint32_t index, std::span<std::optional<Extent32>> extents) {
  if (extents.empty() || index >= fields_.size()) return 0;
  Slot& slot = slots_[index];
  if (slot.source == Source::kUnbound && !Bind(slot, fields_[index])) return 0;
  // The position is checked before the subtraction below, which would wrap round in unsigned
  // numbers. With 100 records, position 95 and room for 20 extents, GetExtents gets room for 5.
  if (slot.source != Source::kShape || position_ >= block_.record_count()) return 0;
  return slot.shapes->GetExtents(
      position_,
      extents.first(std::min<size_t>(extents.size(), block_.record_count() - position_)));
}

CSTRecordImpl::Int32Read CSTRecordImpl::ReadInt32(uint32_t index, int32_t& value) {
  if (index >= fields_.size()) return Int32Read::kOther;
  Slot& slot = slots_[index];
  if (slot.source == Source::kUnbound && !Bind(slot, fields_[index])) return Int32Read::kOther;
  // Checked before Read, so that the holder is surely a CINT32TypeImpl. The caller's value is left
  // alone unless the answer is kValue.
  if (slot.source != Source::kInteger && slot.source != Source::kObjectId) return Int32Read::kOther;
  const CRDTypeImplI* holder = Read(index);
  if (!holder) return Int32Read::kOther;
  const auto& number = std::get<CINT32TypeImpl>(slot.holder);
  if (number.IsNull()) return Int32Read::kNull;
  value = number.GetValue();
  return Int32Read::kValue;
}

bool CSTRecordImpl::ReadInt32Run(uint32_t index, std::span<int32_t> numbers,
                                 std::span<uint8_t> nulls) {
  // A run that passes the end of the block is refused as a whole: at position 90 of 100 records,
  // 10 numbers can be read and 11 cannot.
  if (index >= fields_.size() || nulls.size() != numbers.size() ||
      numbers.size() > block_.record_count() - position_) {
    return false;
  }
  if (numbers.empty()) return true;
  Slot& slot = slots_[index];
  if (slot.source == Source::kUnbound && !Bind(slot, fields_[index])) return false;
  const auto count = static_cast<uint32_t>(numbers.size());
  if (slot.source == Source::kObjectId) {
    for (uint32_t i = 0; i < count; ++i) {
      numbers[i] = static_cast<int32_t>(block_.RecordId(position_ + i));
      nulls[i] = 0;
    }
    return true;
  }
  if (slot.source != Source::kInteger) return false;
  if (!slot.values->ready) block_.PrepareGroup(slot.group);
  // Not the slot's holder, whose value may be held by a caller while the record stays here.
  CINT32TypeImpl number;
  const DecodedGroup& values = slot.values->values;
  for (uint32_t i = 0; i < count; ++i) {
    const FieldBytes bytes = CutField(values.Record(position_ + i), slot.offset, slot.span);
    if (slot.int32_layout) {
      // Zeroed first, so that a null's number does not depend on what the caller's array held.
      numbers[i] = 0;
      nulls[i] = !slot.int32_layout->Read(bytes, numbers[i]);
      continue;
    }
    // Entries before this one are already written, so after false the caller must not use the
    // arrays.
    if (!slot.format->FillInt32(bytes, number)) return false;
    numbers[i] = number.GetValue();
    nulls[i] = number.IsNull();
  }
  return true;
}

}  // namespace jvx
