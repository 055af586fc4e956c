#include "base/file/std_file.h"

#include <algorithm>

#include "base/exception.h"
#include "platform/file_system.h"

namespace jvx {

void CMyStdFile::Open(std::u16string_view name, OpenFlags flags, uint8_t attributes) {
  file_.Open(name, flags);
  if (ToFileOpenMode(flags).disposition == FileDisposition::kOpenExisting) return;
  const std::u16string path = file_.name();
  try {
    FileStatus status;
    status.attribute = attributes;
    CFile::SetStatusOfPath(path, status);
  } catch (const CException&) {
    const bool was_created = file_.was_created();
    file_.Abort();
    if (was_created) DeleteFileW(path);
    throw;
  }
}

uint32_t CMyStdFile::Read(std::span<uint8_t> buffer) {
  CheckOpen();
  return file_.Read(buffer);
}

void CMyStdFile::Write(std::span<const uint8_t> bytes) {
  CheckOpen();
  file_.Write(bytes);
}

uint32_t CMyStdFile::Seek(int32_t offset, SeekOrigin origin) {
  CheckOpen();
  return file_.Seek(offset, origin);
}

void CMyStdFile::Flush() {
  CheckOpen();
  file_.Flush();
}

void CMyStdFile::SetLength(uint32_t length) {
  CheckOpen();
  file_.SetLength(length);
}

std::optional<std::u16string_view> CMyStdFile::GetFileName() const {
  if (!IsOpen()) return std::nullopt;
  return file_.name();
}

Counted<CCoreFileIEx> CMyStdFileFact::OpenFile(std::u16string_view name, OpenFlags flags,
                                               uint8_t attributes) const {
  Counted<CMyStdFile> file = MakeCounted<CMyStdFile>();
  file->Open(name, flags, attributes);
  return file;
}

void CMyStdCachedFile::Open(std::u16string_view name, OpenFlags flags) {
  unread_ = 0;
  file_.Open(name, flags);
}

uint32_t CMyStdCachedFile::Read(std::span<uint8_t> buffer) {
  CheckOpen();
  if (buffer.size() > kReadAheadBytes) {
    GiveBackReadAhead();
    return file_.Read(buffer);
  }
  const uint32_t count = TakeReadAhead(buffer);
  if (count == buffer.size()) return count;
  unread_ = file_.Read(read_ahead_);
  next_ = 0;
  return count + TakeReadAhead(buffer.subspan(count));
}

void CMyStdCachedFile::Write(std::span<const uint8_t> bytes) {
  GiveBackReadAhead();
  file_.Write(bytes);
}

uint32_t CMyStdCachedFile::Seek(int32_t offset, SeekOrigin origin) {
  if (offset == 0 && origin == SeekOrigin::kCurrent) return file_.Seek(0, origin) - unread_;
  GiveBackReadAhead();
  return file_.Seek(offset, origin);
}

void CMyStdCachedFile::Flush() {
  GiveBackReadAhead();
  file_.Flush();
}

void CMyStdCachedFile::Abort() {
  unread_ = 0;
  file_.Abort();
}

void CMyStdCachedFile::Close() {
  unread_ = 0;
  file_.Close();
}

void CMyStdCachedFile::SetLength(uint32_t length) {
  GiveBackReadAhead();
  file_.SetLength(length);
}

uint32_t CMyStdCachedFile::TakeReadAhead(std::span<uint8_t> buffer) {
  const auto count = static_cast<uint32_t>(std::min<size_t>(buffer.size(), unread_));
  std::copy_n(read_ahead_.begin() + next_, count, buffer.begin());
  next_ += count;
  unread_ -= count;
  return count;
}

void CMyStdCachedFile::GiveBackReadAhead() {
  file_.Seek(-static_cast<int32_t>(unread_), SeekOrigin::kCurrent);
  unread_ = 0;
}

}  // namespace jvx
