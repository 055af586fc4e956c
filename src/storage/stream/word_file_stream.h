#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/uncleared_allocator.h"

namespace jvx {

class CFile;

// A stream's buffer: a read fills what it uses.
using StreamBuffer = std::vector<uint8_t, UnclearedAllocator<uint8_t>>;

enum class StreamMode : uint8_t { kRead, kWrite };
enum class StreamSharing : uint8_t { kPrivate, kShared };

// The file under a bit stream, seen as 32-bit words through one buffer. A file may end inside a
// word; its buffer then ends with the file's last byte, so that nothing past it can be read.
// Addresses count bytes from its start.
class CZWordFileStream {
 public:
  static constexpr uint32_t kWordBytes = 4;

  // Throws CFileException when the file cannot be opened.
  CZWordFileStream(std::u16string_view file_name, StreamMode mode, StreamSharing sharing,
                   uint32_t buffer_words);
  ~CZWordFileStream();

  StreamMode mode() const { return mode_; }
  const std::u16string& GetFileName() const { return file_name_; }

  // Whether the buffer holds the byte at `address`, so that a seek there reads nothing.
  bool Holds(uint64_t address) const { return address >= address_ && address - address_ < size_; }
  size_t buffer_bytes() const { return buffer_.size(); }
  // Whether the file is at least `length` bytes long.
  bool Reaches(uint64_t length) { return length <= known_length_ || length <= MeasureLength(); }
  // What the file was last found to hold, in bytes; it may hold more.
  uint64_t known_length() const { return known_length_; }
  // Moves to the start of a word. Returns what the buffer holds from there on, which may be
  // nothing; the file is not read.
  std::span<const uint8_t> SeekTo(uint64_t address);

  // Loads the words that follow the buffer. Empty at the end of the file.
  std::span<const uint8_t> Refill();
  // The address of a byte of the buffer, or of its end.
  uint64_t AddressOf(const uint8_t* byte) const { return address_ + (byte - buffer_.data()); }
  // How far into the buffer one of its bytes, or its end, lies.
  size_t OffsetOf(const uint8_t* byte) const { return static_cast<size_t>(byte - buffer_.data()); }
  // Reads through `buffer`, whole words, in place of its own, which it hands back. What the buffer
  // held is dropped.
  StreamBuffer SwapBuffer(StreamBuffer buffer) noexcept;
  // Reads past the buffer and without padding. False when the file ends first.
  bool ReadAt(uint32_t address, std::span<uint8_t> bytes);

  void Append(uint32_t word);
  // Writes out the buffer, and after it a word that the next Append will overwrite.
  void WriteUnfinished(uint32_t word);
  void Flush();
  void Close();

 private:
  uint64_t MeasureLength();
  void WriteOut();

  std::unique_ptr<CFile> file_;
  std::u16string file_name_;
  StreamMode mode_;
  StreamBuffer buffer_;
  uint64_t address_ = 0;  // of the buffer's first byte
  size_t size_ = 0;       // bytes of the buffer that were read, or wait to be written
  bool end_reached_ = false;
  uint64_t known_length_ = 0;
};

}  // namespace jvx
