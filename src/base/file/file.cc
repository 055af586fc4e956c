#include "base/file/file.h"

#include <algorithm>
#include <limits>
#include <utility>

#include "base/exception.h"
#include "platform/file_system.h"
#include "platform/path.h"

namespace jvx {
namespace {

constexpr uint32_t kStatusAttributeBits = 0x7F;
constexpr uint32_t kMaxPosition = std::numeric_limits<uint32_t>::max();

[[noreturn]] void ThrowOsError(uint32_t error, std::u16string_view name = {}) {
  ThrowFileException(OsErrorToFileCause(error), error, name);
}

void CheckOsCall(bool succeeded, std::u16string_view name = {}) {
  if (!succeeded) ThrowOsError(GetLastError(), name);
}

OpenFlags Masked(OpenFlags flags, uint32_t bits) {
  return static_cast<OpenFlags>(static_cast<uint32_t>(flags) & bits);
}

FileAccess AccessOf(OpenFlags flags) {
  switch (Masked(flags, kOpenAccessBits)) {
    case OpenFlags::kRead:
      return FileAccess::kRead;
    case OpenFlags::kWrite:
      return FileAccess::kWrite;
    case OpenFlags::kReadWrite:
      return FileAccess::kReadWrite;
    default:
      return FileAccess::kNone;
  }
}

FileAccess ShareOf(OpenFlags flags) {
  switch (Masked(flags, kOpenShareBits)) {
    case OpenFlags::kShareDenyWrite:
      return FileAccess::kRead;
    case OpenFlags::kShareDenyRead:
      return FileAccess::kWrite;
    case OpenFlags::kShareDenyNone:
      return FileAccess::kReadWrite;
    default:
      return FileAccess::kNone;
  }
}

}  // namespace

FileOpenMode ToFileOpenMode(OpenFlags flags) {
  const auto has = [flags](OpenFlags flag) { return (flags | flag) == flags; };
  FileOpenMode mode = {
      .access = AccessOf(flags), .share = ShareOf(flags), .inherit = !has(OpenFlags::kNoInherit)};
  if (has(OpenFlags::kCreate)) {
    mode.disposition =
        has(OpenFlags::kNoTruncate) ? FileDisposition::kOpenAlways : FileDisposition::kCreateAlways;
  }
  return mode;
}

void CFile::Open(std::u16string_view name, OpenFlags flags) {
  std::u16string own_name(name);  // `name` may be a view of name_
  Abort();
  const FileOpenMode mode = ToFileOpenMode(flags);
  handle_ = CreateFileW(own_name, mode);
  CheckOsCall(IsOpen(), own_name);
  was_created_ =
      mode.disposition != FileDisposition::kOpenExisting && GetLastError() != ERROR_ALREADY_EXISTS;
  name_ = std::move(own_name);
}

void CFile::Close() {
  name_.clear();
  if (IsOpen()) CheckOsCall(CloseHandle(std::move(handle_)));
}

void CFile::Abort() {
  name_.clear();
  handle_.reset();
}

uint32_t CFile::Read(std::span<uint8_t> buffer) {
  if (buffer.empty()) return 0;
  const std::optional<size_t> count =
      ReadFile(handle_, buffer.first(std::min<size_t>(buffer.size(), kMaxPosition)));
  CheckOsCall(count.has_value(), name_);
  return static_cast<uint32_t>(*count);
}

void CFile::Write(std::span<const uint8_t> bytes) {
  if (bytes.empty()) return;
  const std::optional<size_t> count = WriteFile(handle_, bytes);
  CheckOsCall(count.has_value(), name_);
  if (*count != bytes.size()) ThrowFileException(FileCause::kDiskFull, kNoOsError, name_);
}

void CFile::Flush() {
  if (IsOpen()) CheckOsCall(FlushFileBuffers(handle_), name_);
}

uint32_t CFile::Seek(int32_t offset, SeekOrigin origin) {
  const int64_t distance =
      origin == SeekOrigin::kBegin ? int64_t{static_cast<uint32_t>(offset)} : int64_t{offset};
  const std::optional<uint64_t> position = SetFilePointer(handle_, distance, origin);
  CheckOsCall(position.has_value());
  if (*position > kMaxPosition) ThrowOsError(ERROR_INVALID_PARAMETER);
  return static_cast<uint32_t>(*position);
}

uint32_t CFile::GetLength() {
  const uint32_t position = GetPosition();
  const uint32_t length = Seek(0, SeekOrigin::kEnd);
  SeekTo(position);
  return length;
}

void CFile::SetLength(uint32_t length) {
  SeekTo(length);
  CheckOsCall(SetEndOfFile(handle_));
}

namespace {

int64_t LastWriteTime(int64_t last_write) { return std::max<int64_t>(last_write, 0); }

}  // namespace

std::optional<FileStatus> CFile::GetStatusOfPath(std::u16string_view path) {
  std::optional<std::u16string> full_name = FullPathOfFile(path);
  if (!full_name) return std::nullopt;
  const std::optional<FileInfo> info = FindFirstFileW(path);
  if (!info) return std::nullopt;

  const int64_t last_write = LastWriteTime(info->times.last_write);
  const auto known = [last_write](int64_t time) { return time > 0 ? time : last_write; };
  return FileStatus{
      .times = {.creation = known(info->times.creation),
                .last_write = last_write,
                .last_access = known(info->times.last_access)},
      .size = static_cast<uint32_t>(info->size),
      .attribute = static_cast<uint8_t>(info->attributes & kStatusAttributeBits),
      .full_name = std::move(*full_name),
  };
}

std::optional<int64_t> CFile::GetLastWriteTimeOfPath(const FileStatusQuery& query) {
  const std::optional<int64_t> last_write = query.FindLastWriteTime();
  if (!last_write) return std::nullopt;
  return LastWriteTime(*last_write);
}

void CFile::SetStatusOfPath(std::u16string_view path, const FileStatus& status) {
  const std::optional<uint32_t> attributes = GetFileAttributesW(path);
  CheckOsCall(attributes.has_value());
  const bool differs = (*attributes & kStatusAttributeBits) != status.attribute;
  const bool was_read_only = *attributes & FILE_ATTRIBUTE_READONLY;

  // The times can be written only while the file is not read-only.
  if (differs && was_read_only) CheckOsCall(SetFileAttributesW(path, status.attribute));
  if (status.times.last_write != 0) {
    FileHandle file = CreateFileW(path, {.access = FileAccess::kReadWrite});
    CheckOsCall(file && SetFileTime(file, status.times) && CloseHandle(std::move(file)));
  }
  if (differs && !was_read_only) CheckOsCall(SetFileAttributesW(path, status.attribute));
}

std::optional<std::u16string> FullPathOfFile(std::u16string_view path) {
  std::optional<std::u16string> full = GetFullPathNameW(path);
  if (!full || full->size() >= MAX_PATH) return std::nullopt;
  const std::optional<VolumeInformation> volume = GetVolumeInformationW(GetPathRoot(*full));
  if (!volume) return std::nullopt;

  if (!volume->preserves_case) full = CaselessName(*full);
  if (!volume->stores_unicode) {
    if (const std::optional<FileInfo> info = FindFirstFileW(path)) {
      full->replace(full->size() - PathFindFileNameW(*full).size(), full->npos, info->name);
    }
  }
  return full;
}

std::u16string_view GetPathRoot(std::u16string_view path) {
  path = path.substr(0, MAX_PATH);
  const auto after_separator = [path](size_t from) {
    const size_t separator = path.find_first_of(u"\\/", from);
    return separator == path.npos ? path.size() : separator + 1;
  };
  for (size_t next = after_separator(0); next < path.size(); next = after_separator(next)) {
    const bool doubled = path[next] == u'\\' || path[next] == u'/';
    if (doubled) return path.substr(0, after_separator(after_separator(next + 1)));
  }
  return path.substr(0, after_separator(0));
}

}  // namespace jvx
