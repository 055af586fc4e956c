/*
 * Keeps a file's content in a string, so that code that works on files can be tested without a
 * disk and with failures at a chosen call. Reads and writes share one position. Calls are counted
 * before the failure check, so a failing call still counts but changes neither content nor
 * position.
 */
#include "base/memory_file.h"

#include <algorithm>

#include "base/exception.h"

namespace jvx {

uint32_t MemoryFile::Read(std::span<uint8_t> buffer) {
  CheckOpen();
  if (++reads == failing_read) ThrowFileException(FileCause::kDeviceError);
  if (position_ >= bytes.size()) return 0;
  const auto count = static_cast<uint32_t>(std::min(buffer.size(), bytes.size() - position_));
  std::copy_n(bytes.begin() + position_, count, buffer.begin());
  position_ += count;
  return count;
}

void MemoryFile::Write(std::span<const uint8_t> data) {
  CheckOpen();
  if (++writes == failing_write) ThrowFileException(FileCause::kDiskFull);
  // Returning here keeps an empty write after a seek past the end from growing the file.
  if (data.empty()) return;
  // A gap left by such a seek is filled with zeros: size 2, position 5 and 3 bytes give size 8.
  bytes.resize(std::max(bytes.size(), position_ + data.size()));
  std::copy(data.begin(), data.end(), bytes.begin() + position_);
  position_ += static_cast<uint32_t>(data.size());
}

uint32_t MemoryFile::Seek(int32_t offset, SeekOrigin origin) {
  CheckOpen();
  int64_t position = offset;
  if (origin == SeekOrigin::kCurrent) position += position_;
  if (origin == SeekOrigin::kEnd) position += std::ssize(bytes);
  // A negative offset from the start is taken as an unsigned position, so -1 means 4294967295.
  if (position < 0 && origin != SeekOrigin::kBegin) ThrowFileException(FileCause::kBadSeek);
  return position_ = static_cast<uint32_t>(position);
}

void MemoryFile::SetLength(uint32_t length) {
  CheckOpen();
  bytes.resize(length);
  position_ = length;
}

std::optional<std::u16string_view> MemoryFile::GetFileName() const {
  if (!open_) return std::nullopt;
  return u"memory";
}

}  // namespace jvx
