#include "platform/file_support.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <memory>

#include "platform/last_error.h"
#include "platform/path.h"

namespace {

std::atomic<FileInterceptor*> current_interceptor = nullptr;

uint32_t ToWindowsError(int error) {
  switch (error) {
    case ENOENT:
      return ERROR_FILE_NOT_FOUND;
    case ENOTDIR:
    case ELOOP:
      return ERROR_PATH_NOT_FOUND;
    case EMFILE:
    case ENFILE:
      return ERROR_TOO_MANY_OPEN_FILES;
    case EACCES:
    case EPERM:
    case EISDIR:
    case EBADF:  // a descriptor that was opened without this access
      return ERROR_ACCESS_DENIED;
    case ENOMEM:
      return ERROR_NOT_ENOUGH_MEMORY;
    case EXDEV:
      return ERROR_NOT_SAME_DEVICE;
    case EROFS:
      return ERROR_WRITE_PROTECT;
    case EIO:
      return ERROR_CRC;
    case EBUSY:
    case ETXTBSY:
      return ERROR_SHARING_VIOLATION;
    case EINVAL:
      return ERROR_INVALID_PARAMETER;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      return ERROR_DISK_FULL;
    case ENOTEMPTY:
      return ERROR_DIR_NOT_EMPTY;
    case EEXIST:
      return ERROR_ALREADY_EXISTS;
    case ENAMETOOLONG:
      return ERROR_FILENAME_EXCED_RANGE;
    default:
      return ERROR_GEN_FAILURE;
  }
}

}  // namespace

FileInterceptor* SetFileInterceptor(FileInterceptor* interceptor) {
  return current_interceptor.exchange(interceptor);
}

namespace platform_internal {

bool Fail(uint32_t error) {
  SetLastError(error);
  return false;
}

bool FailWithErrno() { return Fail(ToWindowsError(errno)); }

bool FailWithErrno(const std::string& posix_path) {
  if (errno != ENOENT) return FailWithErrno();
  const std::string folder = posix_path.substr(0, posix_path.rfind('/') + 1);
  return Fail(access(folder.c_str(), F_OK) == 0 ? ERROR_FILE_NOT_FOUND : ERROR_PATH_NOT_FOUND);
}

bool Admit(FileOperation operation, std::u16string_view path) {
  FileInterceptor* interceptor = current_interceptor.load(std::memory_order_acquire);
  if (!interceptor) return true;
  const uint32_t error = interceptor->Before(operation, path);
  return error == ERROR_SUCCESS || Fail(error);
}

std::optional<std::string> AdmitPath(FileOperation operation, std::u16string_view path) {
  return Admit(operation, path) ? ToPosixPath(path) : std::nullopt;
}

namespace {

// Reads the folder to its end, handing each name but "." and ".." to `names` where there is one.
bool ReadFolder(const std::string& posix_path, std::vector<std::string>* names) {
  const std::unique_ptr<DIR, int (*)(DIR*)> folder(opendir(posix_path.c_str()), closedir);
  if (!folder) return false;
  // Of a folder that may be read but not searched, the names show and nothing of their files
  // does: to the caller it is a folder that cannot be listed.
  if (faccessat(dirfd(folder.get()), ".", X_OK, AT_EACCESS) != 0) return false;
  for (;;) {
    errno = 0;
    const dirent* entry = readdir(folder.get());
    if (!entry) break;
    const std::string_view name = entry->d_name;
    if (names && name != "." && name != "..") names->emplace_back(name);
  }
  return errno == 0;
}

}  // namespace

std::optional<std::vector<std::string>> NamesInFolder(const std::string& posix_path) {
  std::vector<std::string> names;
  if (!ReadFolder(posix_path, &names)) return std::nullopt;
  return names;
}

bool FolderReads(const std::string& posix_path) { return ReadFolder(posix_path, nullptr); }

}  // namespace platform_internal
