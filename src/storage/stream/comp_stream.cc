/*
 * Joins a bit reader and a bit writer to one word file. Reading goes through `bits_`, a window
 * onto the source's buffer, so whatever moves or swaps that buffer must set the reader anew.
 * Writing gathers bits in `unfinished_word_` until 32 are there to append, and flushing or closing
 * writes out the remainder.
 */
#include "storage/stream/comp_stream.h"

#include <algorithm>
#include <cassert>
#include <utility>

#include "base/checked.h"
#include "base/exception.h"
#include "platform/last_error.h"

namespace jvx {

// An exception leaving a destructor would end the program, so a failed close falls back to
// dropping the source.
CCompStream::~CCompStream() {
  try {
    Close();
  } catch (const std::exception&) {
    Abort();
  }
}

void CCompStream::Attach(std::unique_ptr<CZWordFileStream> source) {
  Close();
  source_ = std::move(source);
  if (!IsWriting()) bits_ = BitReader(source_.get(), source_->SeekTo(0));
}

void CCompStream::Flush() {
  if (!IsWriting()) return;
  if (unfinished_bits_ > 0) source_->WriteUnfinished(unfinished_word_);
  source_->Flush();
}

void CCompStream::Close() {
  if (!source_) return;
  if (unfinished_bits_ > 0) source_->WriteUnfinished(unfinished_word_);
  source_->Close();
  // Reached only if the writes succeed; when one throws, the source stays attached and the stream
  // still counts as open.
  Abort();
}

void CCompStream::Abort() {
  bits_ = {};
  unfinished_word_ = unfinished_bits_ = 0;
  source_.reset();
}

StreamBuffer CCompStream::SwapReadBuffer(StreamBuffer buffer) noexcept {
  assert(source_ && !IsWriting());
  buffer = source_->SwapBuffer(std::move(buffer));
  // The old reader points into the buffer being handed back, so it must not survive the swap.
  bits_ = BitReader(source_.get(), {});
  return buffer;
}

void CCompStream::SeekByte(uint32_t address) {
  if (!IsWriting()) return bits_.SeekByte(address);
  // Must come before the unfinished bits are cleared, or they would be lost.
  Flush();
  ThrowArchiveBadIndexIfFalse(address % CZWordFileStream::kWordBytes == 0);
  unfinished_word_ = unfinished_bits_ = 0;
  source_->SeekTo(address);
}

bool CCompStream::ReadBytesAt(uint32_t address, std::span<uint8_t> bytes) {
  if (!source_ || IsWriting()) return false;
  const uint32_t error = GetLastError();
  try {
    if (source_->ReadAt(address, bytes)) return true;
  } catch (const CFileException&) {
  }
  SetLastError(error);
  return false;
}

void CCompStream::BufferFrom(uint32_t first, uint32_t address) {
  if (IsWriting() || !source_ || source_->Holds(address)) return;
  const uint32_t start = first - first % CZWordFileStream::kWordBytes;
  // A read that ends before `address`, or soon after it, would only add one.
  const size_t reach = source_->buffer_bytes() - source_->buffer_bytes() / 8;
  // The first test keeps the unsigned subtraction from wrapping. For a buffer of 4096 bytes
  // `reach` is 3584.
  if (address < start || address - start >= reach) return;
  if (source_->SeekTo(start).empty()) source_->Refill();
}

void CCompStream::RequireRoomFor(uint64_t count, uint64_t bits_each) {
  // A plain product could wrap, letting a huge stored count pass as a small one.
  const auto bits = CheckedMultiply<uint64_t>(count, bits_each);
  RequireBitsUpTo(CheckedAdd<uint64_t>(bits, bits_.GetBitAddress()));
}

uint64_t CCompStream::RequireBitsUpTo(uint64_t end) {
  ThrowArchiveBadIndexIfFalse(source_ && source_->Reaches(BytesForBits(end)));
  return std::max(end, 8 * source_->known_length());
}

void CCompStream::WriteBits(uint32_t value, uint32_t count) {
  assert(IsWriting() && count <= 32);
  // Fewer than 32 bits are ever pending, so 64 hold the sum. With 28 pending and 8 added, 32 are
  // appended and 4 stay.
  uint64_t bits = unfinished_word_ | LowBits(value, count) << unfinished_bits_;
  if (unfinished_bits_ + count >= 32) {
    source_->Append(static_cast<uint32_t>(bits));
    bits >>= 32;
  }
  unfinished_word_ = static_cast<uint32_t>(bits);
  unfinished_bits_ = (unfinished_bits_ + count) % 32;
}

void CCompFileStream::Open(std::u16string_view file_name, uint32_t buffer_words) {
  Attach(std::make_unique<CZWordFileStream>(file_name, mode_, sharing_, buffer_words));
}

uint32_t ReadVarLengthBits(CCompStream& stream, uint32_t width) {
  return stream.bits().ReadVarLength(width);
}

uint64_t ReadVarLengthBits64(CCompStream& stream, uint32_t width) {
  return stream.bits().ReadVarLength<uint64_t>(width);
}

void ReadBitsToBuffer(CCompStream& stream, std::span<uint8_t> buffer, uint64_t bit_count) {
  assert(bit_count <= 8 * buffer.size());
  stream.bits().ReadToBuffer(buffer.data(), bit_count);
}

void ReadRawBytesFromStream(CCompStream& stream, std::span<uint8_t> bytes) {
  // Rounds up to a whole byte: from bit 13 the read starts at byte 2.
  const uint32_t address = stream.GetByteAddress();
  const auto end = CheckedAdd<uint32_t>(address, bytes.size());
  ThrowArchiveBadIndexIfFalse(stream.IsOpen() && stream.source_->ReadAt(address, bytes));
  stream.SeekByte(end);
}

void WriteDoubleToStream(CCompStream& stream, double value) {
  const auto bits = std::bit_cast<uint64_t>(value);
  // Low half first, the order in which ReadWide joins them.
  WriteUInt32ToStream(stream, static_cast<uint32_t>(bits));
  WriteUInt32ToStream(stream, static_cast<uint32_t>(bits >> 32));
}

void WriteBitsToStream(CCompStream& stream, std::span<const uint8_t> buffer, uint64_t bit_count) {
  assert(bit_count <= 8 * buffer.size());
  for (uint64_t done = 0; done < bit_count; done += 8) {
    stream.WriteBits(buffer[done / 8],
                     static_cast<uint32_t>(std::min<uint64_t>(8, bit_count - done)));
  }
}

void WriteVarLengthBits64(CCompStream& stream, uint32_t width, uint64_t value) {
  assert(width > 0);
  // Runs at least once, so zero still takes a group and its clear bit. At width 4, 37 is written
  // as 5, 1, 2, 0.
  do {
    stream.WriteBits(static_cast<uint32_t>(value), width);
    value >>= width;
    WriteBitToStream(stream, value != 0);
  } while (value != 0);
}

}  // namespace jvx
