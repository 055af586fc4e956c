/*
 * Serves small reads and writes from one window of bytes and passes to the underlying file only
 * what the window cannot hold. The logical position is kept apart from the file's own, so the code
 * seeks explicitly before it reads or writes there. Written bytes stay in the window, marked
 * dirty, until it is flushed, which happens before it moves and before the file is used directly,
 * closed or resized.
 */
#include "base/file/cached_file.h"

#include <algorithm>
#include <limits>

#include "base/exception.h"

namespace jvx {
namespace {

constexpr uint32_t kMaxPosition = std::numeric_limits<int32_t>::max();

}  // namespace

CCachedFile::~CCachedFile() {
  try {
    Close();
  } catch (const std::exception&) {
    // When the flush in Close throws, the window is still dirty, so Abort tries once more before
    // it gives up the bytes.
    Abort();
  }
}

uint32_t CCachedFile::Read(std::span<uint8_t> buffer) {
  const uint32_t position = BeginTransfer(buffer.size());
  auto count = static_cast<uint32_t>(buffer.size());
  if (count == 0) return 0;
  if (count > kWindowBytes) {
    // The file must hold the pending bytes before it is read past the window.
    FlushCacheWindow();
    SeekFile(position);
    count = file_->Read(buffer);
  } else if (!ReadCacheWindow(position, buffer)) {
    LoadCacheWindow(position);
    // The window now starts at the position, so it is short only near the end: 100 bytes wanted at
    // 5000 in a file of 5040 give 40.
    count = std::min(count, window_size_);
    ReadCacheWindow(position, buffer.first(count));
  }
  position_ = position + count;
  return count;
}

void CCachedFile::Write(std::span<const uint8_t> bytes) {
  const uint32_t position = BeginTransfer(bytes.size());
  if (bytes.empty()) return;
  if (bytes.size() > kWindowBytes) {
    // Emptying the window also keeps later reads from finding the bytes this write replaces.
    FlushCacheWindow();
    SeekFile(position);
    file_->Write(bytes);
  } else if (!WriteCacheWindow(position, bytes)) {
    // The window then starts at the position, so the second attempt has offset 0 and fits.
    LoadCacheWindow(position);
    WriteCacheWindow(position, bytes);
  }
  position_ = position + static_cast<uint32_t>(bytes.size());
}

uint32_t CCachedFile::Seek(int32_t offset, SeekOrigin origin) {
  CheckOpen();
  int64_t position = offset;
  if (origin == SeekOrigin::kCurrent) {
    position += Position();
  } else if (origin == SeekOrigin::kEnd) {
    Position();  // asking for the length moves the file's own position
    // Unflushed bytes may reach past the file's end. With 20 bytes appended to a file of 100, the
    // file still reports 100 but the end is 120.
    const uint32_t written_end = dirty_ ? window_start_ + window_size_ : 0;
    position += std::max(file_->Seek(0, SeekOrigin::kEnd), written_end);
  } else {
    ThrowNotSupportedIfFalse(origin == SeekOrigin::kBegin);
  }
  ThrowNotSupportedIfFalse(position >= 0 && position <= kMaxPosition);
  position_ = static_cast<uint32_t>(position);
  return *position_;
}

void CCachedFile::Flush() {
  CheckOpen();
  FlushCacheWindow();
  file_->Flush();
}

void CCachedFile::Abort() {
  if (!IsOpen()) return;
  try {
    FlushCacheWindow();
  } catch (const std::exception&) {
    // An abort reports nothing.
  }
  file_->Abort();
}

void CCachedFile::Close() {
  if (!IsOpen()) return;
  FlushCacheWindow();
  file_->Close();
}

void CCachedFile::SetLength(uint32_t length) {
  CheckOpen();
  // A window kept across the change could serve bytes that were cut off, or write them back later.
  FlushCacheWindow();
  file_->SetLength(length);
}

uint32_t CCachedFile::Position() {
  if (!position_) position_ = file_->Seek(0, SeekOrigin::kCurrent);
  return *position_;
}

uint32_t CCachedFile::BeginTransfer(size_t count) {
  CheckOpen();
  const uint32_t position = Position();
  // Subtracting avoids overflow, and the limit lets callers narrow the count to 32 bits without
  // loss.
  ThrowNotSupportedIfFalse(position <= kMaxPosition && count <= kMaxPosition - position);
  return position;
}

void CCachedFile::SeekFile(uint32_t position) {
  file_->Seek(static_cast<int32_t>(position), SeekOrigin::kBegin);
}

void CCachedFile::FlushCacheWindow() {
  // If the write throws, size and dirty mark stay, so the bytes are not forgotten.
  if (dirty_) {
    SeekFile(window_start_);
    file_->Write(std::span(window_).first(window_size_));
  }
  window_size_ = 0;
  dirty_ = false;
}

void CCachedFile::LoadCacheWindow(uint32_t position) {
  FlushCacheWindow();
  SeekFile(position);
  window_size_ =
      file_->Read(std::span(window_).first(std::min(kWindowBytes, kMaxPosition - position)));
  window_start_ = position;
}

bool CCachedFile::ReadCacheWindow(uint32_t position, std::span<uint8_t> buffer) const {
  if (position < window_start_ || position - window_start_ + buffer.size() > window_size_) {
    return false;
  }
  std::copy_n(window_.begin() + (position - window_start_), buffer.size(), buffer.begin());
  return true;
}

bool CCachedFile::WriteCacheWindow(uint32_t position, std::span<const uint8_t> bytes) {
  // A write must touch the window's bytes: a gap would be stored over what the file holds there.
  const uint32_t offset = position - window_start_;
  // A window at 1000 with 50 bytes takes a write at 1050, which appends, but refuses one at 1051.
  // The offset wraps when the position lies before the window, which the first test catches.
  if (position < window_start_ || offset > window_size_ || offset + bytes.size() > kWindowBytes) {
    return false;
  }
  std::copy(bytes.begin(), bytes.end(), window_.begin() + offset);
  window_size_ = std::max(window_size_, offset + static_cast<uint32_t>(bytes.size()));
  dirty_ = true;
  return true;
}

Counted<CCoreFileIEx> OpenCachedFile(const CCoreFileFactI& factory, std::u16string_view name,
                                     OpenFlags flags, uint8_t attributes) {
  return MakeCounted<CCachedFile>(factory.OpenFile(name, flags, attributes));
}

}  // namespace jvx
