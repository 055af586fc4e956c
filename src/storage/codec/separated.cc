/*
 * Reaches single records of another coding by seeking. Init reads a table of byte offsets, then
 * hands the same stream to the wrapped dispatcher for its own header. Each later read seeks to a
 * record's offset before the wrapped dispatcher decodes there, and a pick by index ends reading in
 * sequence until the next Init.
 */
#include "storage/codec/separated.h"

#include "base/checked.h"

namespace jvx {

void CSeparatedDataDecompDisp::Init() {
  // Stays false if a step below throws, so that no record is decoded from a half-read table.
  ready_ = false;
  ThrowNotSupportedIfFalse(stream().IsOnByteBoundary());
  // Taken before the table is read, so the offsets count from the table's own start: with start_
  // 100, offset 40 seeks to byte 140.
  start_ = stream().GetByteAddress();
  ReadOffsetTable();
  wrapped().SetStream(stream());
  wrapped().Init();
  next_ = 0;
  ready_ = true;
}

void CSeparatedDataDecompDisp::ReadOffsetTable() {
  CCompStream& in = stream();
  const bool has_boxes = stored_boxes_ == StoredBoxes::kYes;
  // An offset, and with boxes the four coordinates of the record's box after it.
  constexpr uint32_t kOffsetBits = 32;
  constexpr uint32_t kCoordinateBits = 32;
  constexpr uint32_t kBoxedEntryBits = kOffsetBits + 4 * kCoordinateBits;
  const uint32_t entry_bits = has_boxes ? kBoxedEntryBits : kOffsetBits;
  const uint32_t count = ReadUInt32FromStream(in);
  in.RequireRoomFor(count, entry_bits);

  offsets_.resize(count);
  boxes_.resize(has_boxes ? count : 0);
  for (uint32_t i = 0; i < count; ++i) {
    offsets_[i] = ReadUInt32FromStream(in);
    if (!has_boxes) continue;
    boxes_[i] = {ReadInt32FromStream(in), ReadInt32FromStream(in), ReadInt32FromStream(in),
                 ReadInt32FromStream(in)};
  }
  // Generation 1 has one more entry, for the end of the last record.
  if (generation_ == RuleGeneration::k1) SkipStreamBits(in, entry_bits);
}

void CSeparatedDataDecompDisp::Decode(SDecodedValue& value) {
  SeekNextRecord();
  wrapped().Decode(value);
}

void CSeparatedDataDecompDisp::Skip() {
  SeekNextRecord();
  wrapped().Skip();
}

bool CSeparatedDataDecompDisp::Done() {
  offsets_.clear();
  boxes_.clear();
  // Without a finished Init, or on a second call, the wrapped Done is not reached.
  return std::exchange(ready_, false) && wrapped().Done();
}

void CSeparatedDataDecompDisp::DecodeAt(uint32_t index, SDecodedValue& value) {
  PickRecord(index);
  wrapped().Decode(value);
}

std::optional<Extent32> CSeparatedDataDecompDisp::GetBoundingBox(uint32_t index) const {
  if (index >= boxes_.size()) return std::nullopt;
  return boxes_[index];
}

void CSeparatedDataDecompDisp::PickRecord(uint32_t index) {
  SeekRecord(index);
  // Comes after the seek, so that an index that throws leaves the sequence where it was.
  next_.reset();
}

void CSeparatedDataDecompDisp::SeekNextRecord() {
  if (!next_) ThrowException();
  SeekRecord(*next_);
  ++*next_;
}

void CSeparatedDataDecompDisp::SeekRecord(uint32_t index) {
  ThrowExceptionIfFalse(ready_ && index < offsets_.size());
  stream().SeekByte(CheckedAdd<uint32_t>(start_, offsets_[index]));
}

}  // namespace jvx
