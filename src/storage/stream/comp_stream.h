// Bit streams, through which every stored structure is read: little-endian 32-bit words whose bits
// are taken least significant first.

#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "storage/stream/bit_reader.h"
#include "storage/stream/word_file_stream.h"

namespace jvx {

// Serves one reader or writer at a time. Reading past the last byte of the file throws
// ErrorCode::kFile with the file's name. After any failure the position is unknown until the next
// SeekByte.
class CCompStream {
 public:
  CCompStream(const CCompStream&) = delete;
  CCompStream& operator=(const CCompStream&) = delete;

  bool IsOpen() const { return source_ != nullptr; }
  // Empty when it is closed.
  std::u16string_view GetFileName() const {
    return source_ ? std::u16string_view(source_->GetFileName()) : std::u16string_view();
  }
  // Writes out everything, an incomplete last word too; later writes complete that word.
  void Flush();
  void Close();
  // Closes without writing, and never fails.
  void Abort();

  // Costs no file access inside the loaded buffer. A writer can only go to the start of a word.
  void SeekByte(uint32_t address);
  // The byte after the bits read so far.
  uint32_t GetByteAddress() const {
    return static_cast<uint32_t>(BytesForBits(bits_.GetBitAddress()));
  }
  bool IsOnByteBoundary() const { return bits_.available() % 8 == 0; }
  // For a stored count, before it sizes anything: throws CArchiveException unless the rest of the
  // file can hold `count` items of at least `bits_each` bits.
  void RequireRoomFor(uint64_t count, uint64_t bits_each);
  // The same for a reader that keeps its own position: unless the file reaches bit address `end`.
  // Returns the bit address up to which the file is now known to reach, `end` or more.
  uint64_t RequireBitsUpTo(uint64_t end);

  // For a reader that is about to go to `address`, and then to others from `first` on: fills the
  // buffer from the word of `first` when the buffer does not hold `address` and a read from `first`
  // reaches it, so that one read of the file serves both. The position is unknown until the next
  // SeekByte.
  void BufferFrom(uint32_t first, uint32_t address);
  // Whether a seek to `address` costs no read of the file.
  bool IsBuffered(uint32_t address) const { return source_ && source_->Holds(address); }

  // For a long read in order by a reader: reads through `buffer`, whole words, in place of the
  // stream's own buffer, which it hands back. The position is unknown until the next SeekByte.
  StreamBuffer SwapReadBuffer(StreamBuffer buffer) noexcept;

  // For a reader that may do without them: fills `bytes` with those from `address` on, past the
  // buffer and in one read of the file. False, with the last error as it was, where the file ends
  // first or cannot be read, so that the reader may read them through the stream instead. The
  // position is kept.
  bool ReadBytesAt(uint32_t address, std::span<uint8_t> bytes);

  BitReader& bits() { return bits_; }
  // The lowest `count` bits of `value`, at most 32.
  void WriteBits(uint32_t value, uint32_t count);

 protected:
  CCompStream() = default;
  // Closes; a failure to do so is not reported.
  ~CCompStream();

  void Attach(std::unique_ptr<CZWordFileStream> source);

 private:
  friend void ReadRawBytesFromStream(CCompStream& stream, std::span<uint8_t> bytes);

  bool IsWriting() const { return source_ && source_->mode() == StreamMode::kWrite; }

  BitReader bits_;
  std::unique_ptr<CZWordFileStream> source_;
  uint32_t unfinished_word_ = 0;
  uint32_t unfinished_bits_ = 0;
};

// Lends a stream a larger buffer for a long read in order, for as long as it lives, and moves it to
// a byte address. The buffer holds `bytes` rounded up to whole words, as the stream reads them. The
// stream's position is unknown once it ends.
class LentReadBuffer {
 public:
  static constexpr size_t kDefaultBytes = 64 * 1024;

  LentReadBuffer(CCompStream& stream, uint32_t address, size_t bytes = kDefaultBytes)
      : stream_(stream),
        own_(stream.SwapReadBuffer(StreamBuffer(bytes + -bytes % CZWordFileStream::kWordBytes))) {
    // Without this the stream would keep the lent buffer, of whatever size, for good.
    try {
      stream.SeekByte(address);
    } catch (...) {
      stream.SwapReadBuffer(std::move(own_));
      throw;
    }
  }
  LentReadBuffer(const LentReadBuffer&) = delete;
  LentReadBuffer& operator=(const LentReadBuffer&) = delete;
  ~LentReadBuffer() { stream_.SwapReadBuffer(std::move(own_)); }

 private:
  CCompStream& stream_;
  StreamBuffer own_;
};

class CCompFileStream : public CCompStream {
 public:
  static constexpr uint32_t kDefaultBufferWords = 1024;

  explicit CCompFileStream(StreamMode mode = StreamMode::kRead)
      : CCompFileStream(mode, StreamSharing::kPrivate) {}
  virtual ~CCompFileStream() = default;

  // Throws CFileException. A writer creates the file.
  void Open(std::u16string_view file_name, uint32_t buffer_words = kDefaultBufferWords);

 protected:
  CCompFileStream(StreamMode mode, StreamSharing sharing) : mode_(mode), sharing_(sharing) {}

 private:
  StreamMode mode_;
  StreamSharing sharing_;
};

// Over a file that others may be writing. A writer keeps what the file already holds.
class CCompFileStreamShare : public CCompFileStream {
 public:
  explicit CCompFileStreamShare(StreamMode mode = StreamMode::kRead)
      : CCompFileStream(mode, StreamSharing::kShared) {}
};

inline bool ReadBitFromStream(CCompStream& stream) { return stream.bits().ReadBit(); }
inline uint16_t ReadUInt16FromStream(CCompStream& stream) {
  return static_cast<uint16_t>(stream.bits().Read(16));
}
inline uint32_t ReadUInt32FromStream(CCompStream& stream) { return stream.bits().Read(32); }
inline int32_t ReadInt32FromStream(CCompStream& stream) {
  return static_cast<int32_t>(ReadUInt32FromStream(stream));
}
inline double ReadDoubleFromStream(CCompStream& stream) {
  return std::bit_cast<double>(stream.bits().ReadWide(64));
}
// A variable-length integer with groups of `width` bits, at most 32.
uint32_t ReadVarLengthBits(CCompStream& stream, uint32_t width);
uint64_t ReadVarLengthBits64(CCompStream& stream, uint32_t width);
// A last partial byte keeps its bits low. `buffer` must have room for `bit_count` bits.
void ReadBitsToBuffer(CCompStream& stream, std::span<uint8_t> buffer, uint64_t bit_count);
inline void SkipStreamBits(CCompStream& stream, uint64_t count) { stream.bits().Skip(count); }
// Reads straight from the file at GetByteAddress. Throws CArchiveException when the file ends
// first.
void ReadRawBytesFromStream(CCompStream& stream, std::span<uint8_t> bytes);

inline void WriteBitToStream(CCompStream& stream, bool bit) { stream.WriteBits(bit, 1); }
inline void WriteUInt32ToStream(CCompStream& stream, uint32_t value) {
  stream.WriteBits(value, 32);
}
void WriteDoubleToStream(CCompStream& stream, double value);
void WriteBitsToStream(CCompStream& stream, std::span<const uint8_t> buffer, uint64_t bit_count);
// `width` is 1 to 32.
void WriteVarLengthBits64(CCompStream& stream, uint32_t width, uint64_t value);
inline void WriteVarLengthBits(CCompStream& stream, uint32_t width, uint32_t value) {
  WriteVarLengthBits64(stream, width, value);
}

}  // namespace jvx
