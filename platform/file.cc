#include "platform/file.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "platform/file_support.h"

using platform_internal::Admit;
using platform_internal::Fail;
using platform_internal::FailWithErrno;

struct OpenFileState {
  std::u16string path;
  FileOpenMode mode;
  int descriptor = -1;
  std::pair<dev_t, ino_t> identity = {};
  uint64_t position = 0;
};

namespace {

bool Includes(FileAccess granted, FileAccess wanted) {
  return (static_cast<uint8_t>(wanted) & ~static_cast<uint8_t>(granted)) == 0;
}

// The open files of the process, for the share modes.
class ShareTable {
 public:
  // Never destroyed, because a static object may hold a file.
  static ShareTable& Get() {
    static auto& table = *new ShareTable;
    return table;
  }

  bool Add(const OpenFileState* file) {
    const std::lock_guard lock(mutex_);
    const auto conflicts = [file](const OpenFileState* other) {
      if (other->identity != file->identity) return false;
      const FileOpenMode& a = file->mode;
      const FileOpenMode& b = other->mode;
      if (a.access == FileAccess::kNone || b.access == FileAccess::kNone) return false;
      return !Includes(a.share, b.access) || !Includes(b.share, a.access);
    };
    if (std::any_of(files_.begin(), files_.end(), conflicts)) return false;
    files_.push_back(file);
    return true;
  }

  void Remove(const OpenFileState* file) {
    const std::lock_guard lock(mutex_);
    std::erase(files_, file);
  }

  bool Contains(std::pair<dev_t, ino_t> identity) {
    const std::lock_guard lock(mutex_);
    return std::any_of(files_.begin(), files_.end(),
                       [&](const OpenFileState* file) { return file->identity == identity; });
  }

 private:
  std::mutex mutex_;
  std::vector<const OpenFileState*> files_;
};

bool OpenDescriptor(OpenFileState& file, const std::string& path, bool& created) {
  const FileOpenMode& mode = file.mode;
  // Without O_NONBLOCK, opening a named pipe would wait for ever. Regular files ignore it.
  int flags = O_NONBLOCK | O_NOCTTY | (mode.inherit ? 0 : O_CLOEXEC);
  if (Includes(mode.access, FileAccess::kWrite)) {
    flags |= mode.access == FileAccess::kWrite ? O_WRONLY : O_RDWR;
  } else {
    flags |= mode.disposition == FileDisposition::kCreateAlways ? O_RDWR : O_RDONLY;
  }

  if (mode.disposition != FileDisposition::kOpenExisting) {
    file.descriptor = open(path.c_str(), flags | O_CREAT | O_EXCL, 0666);
    created = file.descriptor >= 0;
    if (created) return true;
    if (errno != EEXIST) return FailWithErrno(path);
    if (mode.disposition == FileDisposition::kCreateNew) return Fail(ERROR_FILE_EXISTS);
  }
  file.descriptor = open(path.c_str(), flags);
  return file.descriptor >= 0 || FailWithErrno(path);
}

bool Open(OpenFileState& file, const std::string& path) {
  bool created = false;
  if (!OpenDescriptor(file, path, created)) return false;

  struct stat status;
  if (fstat(file.descriptor, &status) != 0) return FailWithErrno();
  const bool truncates = !created && file.mode.disposition == FileDisposition::kCreateAlways;
  const bool changes = truncates || Includes(file.mode.access, FileAccess::kWrite);
  if (!S_ISREG(status.st_mode) || (changes && platform_internal::IsReadOnly(status))) {
    return Fail(ERROR_ACCESS_DENIED);
  }

  // The content goes only once the open is known to be allowed.
  file.identity = {status.st_dev, status.st_ino};
  if (!ShareTable::Get().Add(&file)) return Fail(ERROR_SHARING_VIOLATION);
  if (truncates && ftruncate(file.descriptor, 0) != 0) return FailWithErrno();

  const bool found = !created && file.mode.disposition != FileDisposition::kOpenExisting;
  SetLastError(found ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
  return true;
}

bool Begin(const FileHandle& file, FileOperation operation, FileAccess needed) {
  if (!file) return Fail(ERROR_INVALID_HANDLE);
  if (!Includes(file->mode.access, needed)) return Fail(ERROR_ACCESS_DENIED);
  return Admit(operation, file->path);
}

// Repeats pread or pwrite until all bytes have moved or no more will.
template <typename Byte, typename Call>
std::optional<size_t> Transfer(OpenFileState& file, std::span<Byte> bytes, Call call) {
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t count = call(file.descriptor, bytes.data() + done, bytes.size() - done,
                               static_cast<off_t>(file.position + done));
    if (count == 0) break;
    if (count > 0) {
      done += static_cast<size_t>(count);
    } else if (errno != EINTR) {
      FailWithErrno();
      return std::nullopt;
    }
  }
  file.position += done;
  return done;
}

std::optional<uint64_t> OriginOffset(const FileHandle& file, SeekOrigin origin) {
  if (!file) {
    SetLastError(ERROR_INVALID_HANDLE);
  } else if (origin == SeekOrigin::kBegin) {
    return 0;
  } else if (origin == SeekOrigin::kCurrent) {
    return file->position;
  } else if (origin != SeekOrigin::kEnd) {
    SetLastError(ERROR_INVALID_PARAMETER);
  } else if (Admit(FileOperation::kQuerySize, file->path)) {
    struct stat status;
    if (fstat(file->descriptor, &status) == 0) return status.st_size;
    FailWithErrno();
  }
  return std::nullopt;
}

}  // namespace

bool platform_internal::IsOpenInThisProcess(const struct stat& status) {
  return ShareTable::Get().Contains({status.st_dev, status.st_ino});
}

void FileCloser::operator()(OpenFileState* file) const {
  const std::unique_ptr<OpenFileState> owned(file);
  ShareTable::Get().Remove(file);
  if (file->descriptor >= 0) close(file->descriptor);
}

FileHandle CreateFileW(std::u16string_view path, const FileOpenMode& mode) {
  const auto posix_path = platform_internal::AdmitPath(FileOperation::kOpen, path);
  if (!posix_path) return nullptr;
  FileHandle file(new OpenFileState{.path = std::u16string(path), .mode = mode});
  if (!Open(*file, *posix_path)) return nullptr;
  return file;
}

bool CloseHandle(FileHandle file) {
  if (!Begin(file, FileOperation::kClose, FileAccess::kNone)) return false;
  ShareTable::Get().Remove(file.get());  // before the inode is free to be used again
  return close(std::exchange(file->descriptor, -1)) == 0 || FailWithErrno();
}

std::optional<size_t> ReadFile(const FileHandle& file, std::span<uint8_t> buffer) {
  if (!Begin(file, FileOperation::kRead, FileAccess::kRead)) return std::nullopt;
  return Transfer(*file, buffer, pread);
}

std::optional<size_t> WriteFile(const FileHandle& file, std::span<const uint8_t> bytes) {
  if (!Begin(file, FileOperation::kWrite, FileAccess::kWrite)) return std::nullopt;
  return Transfer(*file, bytes, pwrite);
}

std::optional<uint64_t> SetFilePointer(const FileHandle& file, int64_t offset, SeekOrigin origin) {
  const std::optional<uint64_t> base = OriginOffset(file, origin);
  if (!base) return std::nullopt;
  int64_t position;
  if (__builtin_add_overflow(*base, offset, &position) || position < 0) {
    SetLastError(ERROR_NEGATIVE_SEEK);
    return std::nullopt;
  }
  return file->position = static_cast<uint64_t>(position);
}

bool SetEndOfFile(const FileHandle& file) {
  return Begin(file, FileOperation::kResize, FileAccess::kWrite) &&
         (ftruncate(file->descriptor, static_cast<off_t>(file->position)) == 0 || FailWithErrno());
}

bool FlushFileBuffers(const FileHandle& file) {
  return Begin(file, FileOperation::kFlush, FileAccess::kNone) &&
         (fsync(file->descriptor) == 0 || FailWithErrno());
}

bool SetFileTime(const FileHandle& file, const FileTimes& times) {
  const auto stamp = [](int64_t seconds) { return timespec{seconds, seconds ? 0 : UTIME_OMIT}; };
  const timespec stamps[] = {stamp(times.last_access), stamp(times.last_write)};
  return Begin(file, FileOperation::kSetStatus, FileAccess::kWrite) &&
         (futimens(file->descriptor, stamps) == 0 || FailWithErrno());
}
