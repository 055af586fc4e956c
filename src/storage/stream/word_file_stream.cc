/*
 * Slides one buffer along a file, for reading or for writing. The buffer stands for the size_
 * bytes from address_ on: a reader seeks and then refills, while a writer appends words that go
 * out when the buffer is full, or on a seek, flush or close. Reads and writes of the buffer set
 * the file's position first, so ReadAt may move it freely.
 */
#include "storage/stream/word_file_stream.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "base/checked.h"
#include "base/exception.h"
#include "base/file/file.h"

namespace jvx {
namespace {

constexpr uint32_t kMaxBufferWords = 0x3FFFFFFF;
constexpr uint32_t kNoOsError = 0xFFFFFFFF;

std::unique_ptr<CFile> OpenFile(std::u16string_view name, StreamMode mode, StreamSharing sharing) {
  using enum OpenFlags;
  const bool shared = sharing == StreamSharing::kShared;
  OpenFlags flags = shared ? kRead | kShareDenyNone : kOpenForReading;
  if (mode == StreamMode::kWrite) {
    flags = kReadWrite | kShareDenyWrite | kCreate;
    // A shared file keeps what it already holds.
    if (shared) flags = flags | kNoTruncate;
  }
  try {
    return std::make_unique<CFile>(name, flags);
  } catch (const CFileException& failure) {
    ThrowFileException(failure.cause(), kNoOsError, shared ? std::u16string_view() : name);
  }
}

}  // namespace

CZWordFileStream::CZWordFileStream(std::u16string_view file_name, StreamMode mode,
                                   StreamSharing sharing, uint32_t buffer_words)
    : file_(OpenFile(file_name, mode, sharing)), file_name_(file_name), mode_(mode) {
  ThrowMemoryExceptionIfFalse(buffer_words > 0);
  // Widened before multiplying; the largest buffer is 0x3FFFFFFF * 4 = 0xFFFFFFFC bytes, which
  // still fits 32 bits.
  buffer_.resize(size_t{std::min(buffer_words, kMaxBufferWords)} * kWordBytes);
}

CZWordFileStream::~CZWordFileStream() = default;

// Asked again whenever the known length is too short, because a shared file may grow.
uint64_t CZWordFileStream::MeasureLength() {
  known_length_ = file_->GetLength();
  return known_length_;
}

std::span<const uint8_t> CZWordFileStream::SeekTo(uint64_t address) {
  if (mode_ == StreamMode::kWrite) WriteOut();
  // With 1024 bytes held from 4096, a seek to 4100 keeps the buffer and returns 1020 bytes, while
  // one to 5120 empties it. After WriteOut size_ is 0, so a writer always takes the new address.
  if (address < address_ || address - address_ >= size_) {
    address_ = address;
    size_ = 0;
    end_reached_ = false;
  }
  return std::span(buffer_).first(size_).subspan(address - address_);
}

std::span<const uint8_t> CZWordFileStream::Refill() {
  const uint64_t next = address_ + size_;
  if (end_reached_ || next > std::numeric_limits<uint32_t>::max()) {
    // Empty, but placed at the end of the held bytes, so that AddressOf still gives the right
    // address for it.
    return std::span(buffer_).subspan(size_, 0);
  }
  // Emptied first, so that a failed read leaves nothing behind that a seek could find.
  address_ = next;
  size_ = 0;
  file_->SeekTo(static_cast<uint32_t>(address_));
  size_ = file_->Read(buffer_);
  // A short read marks the end, and further refills return nothing until a seek leaves the buffer
  // or the buffer is swapped.
  end_reached_ = size_ < buffer_.size();
  return std::span(buffer_).first(size_);
}

StreamBuffer CZWordFileStream::SwapBuffer(StreamBuffer buffer) noexcept {
  buffer_.swap(buffer);
  // address_ stays, so a Refill straight after this reads the same bytes again.
  size_ = 0;
  end_reached_ = false;
  return buffer;
}

bool CZWordFileStream::ReadAt(uint32_t address, std::span<uint8_t> bytes) {
  file_->SeekTo(address);
  return file_->Read(bytes) == bytes.size();
}

void CZWordFileStream::Append(uint32_t word) {
  if (size_ == buffer_.size()) WriteOut();
  std::memcpy(buffer_.data() + size_, &word, kWordBytes);
  size_ += kWordBytes;
}

void CZWordFileStream::WriteUnfinished(uint32_t word) {
  Append(word);
  WriteOut();
  // With 8 bytes waiting at 100, 12 are written and address_ goes from 112 back to 108, where the
  // unfinished word lies.
  address_ -= kWordBytes;
}

void CZWordFileStream::Flush() {
  WriteOut();
  file_->Flush();
}

void CZWordFileStream::Close() {
  if (mode_ == StreamMode::kWrite) WriteOut();
  file_->Close();
}

void CZWordFileStream::WriteOut() {
  file_->SeekTo(CheckedNarrow<uint32_t>(address_));
  file_->Write(std::span(buffer_).first(size_));
  // Reached only once the write has succeeded; if it throws, the words still wait in the buffer.
  address_ += size_;
  size_ = 0;
}

}  // namespace jvx
