#include "platform/file_system.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <utility>

#include "platform/file_support.h"
#include "platform/path.h"

using platform_internal::AdmitPath;
using platform_internal::Fail;
using platform_internal::FailWithErrno;

namespace {

size_t NameStart(const std::string& posix_path) { return posix_path.rfind('/') + 1; }

enum class Missing : uint8_t { kFails, kIsQuiet };

// Of a symbolic link, its target's status; is_link tells that it was a link.
struct Status {
  struct statx fields = {};
  bool is_link = false;
};

std::optional<Status> Query(const std::string& posix_path, Missing missing) {
  const auto query = [&](int flags, struct statx& fields) {
    return statx(AT_FDCWD, posix_path.c_str(), flags, STATX_BASIC_STATS | STATX_BTIME, &fields) ==
           0;
  };
  Status status;
  const bool found = query(AT_SYMLINK_NOFOLLOW, status.fields);
  status.is_link = found && S_ISLNK(status.fields.stx_mode);
  if (!found || (status.is_link && !query(0, status.fields))) {
    if (missing == Missing::kFails) FailWithErrno(posix_path);
    return std::nullopt;
  }
  return status;
}

FileInfo Describe(const std::string& posix_path, const Status& status) {
  const struct statx& fields = status.fields;
  const uint32_t attributes = (S_ISDIR(fields.stx_mode) ? FILE_ATTRIBUTE_DIRECTORY : 0) |
                              (fields.stx_mode & 0222 ? 0 : FILE_ATTRIBUTE_READONLY) |
                              (status.is_link ? FILE_ATTRIBUTE_REPARSE_POINT : 0);
  return FileInfo{
      .name = ToWindowsName(posix_path.substr(NameStart(posix_path))),
      .attributes = attributes ? attributes : FILE_ATTRIBUTE_NORMAL,
      .size = fields.stx_size,
      .times = {.creation = fields.stx_mask & STATX_BTIME ? fields.stx_btime.tv_sec : 0,
                .last_write = fields.stx_mtime.tv_sec,
                .last_access = fields.stx_atime.tv_sec},
  };
}

std::optional<FileInfo> Describe(const std::string& posix_path, Missing missing = Missing::kFails) {
  const std::optional<Status> status = Query(posix_path, missing);
  if (!status) return std::nullopt;
  return Describe(posix_path, *status);
}

// The status of a path, given its plain spelling if it has one: a path spelled as on disk is
// asked at once, as resolving it first would ask the disk twice. `resolved` gets the POSIX path
// where the general road found it, and stays empty where the plain spelling served.
std::optional<Status> FindStatus(std::u16string_view path, const std::optional<std::string>& plain,
                                 std::optional<std::string>& resolved) {
  if (!platform_internal::Admit(FileOperation::kQueryStatus, path)) return std::nullopt;
  if (plain) {
    if (std::optional<Status> status = Query(*plain, Missing::kIsQuiet)) return status;
  }
  resolved = ToPosixPath(path);
  return resolved ? Query(*resolved, Missing::kFails) : std::nullopt;
}

std::optional<FileInfo> FindInfo(std::u16string_view path,
                                 const std::optional<std::string>& plain) {
  std::optional<std::string> resolved;
  const std::optional<Status> status = FindStatus(path, plain, resolved);
  if (!status) return std::nullopt;
  return Describe(resolved ? *resolved : *plain, *status);
}

bool CanDelete(const struct stat& status) {
  if (S_ISDIR(status.st_mode) || platform_internal::IsReadOnly(status)) {
    return Fail(ERROR_ACCESS_DENIED);
  }
  return !platform_internal::IsOpenInThisProcess(status) || Fail(ERROR_SHARING_VIOLATION);
}

bool RenameWithoutReplacing(const std::string& from, const std::string& to) {
  if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
  // Some file systems do not know the flag. The caller has seen that the name is free.
  return (errno == EINVAL || errno == ENOSYS) && rename(from.c_str(), to.c_str()) == 0;
}

// Sets the last error for a folder whose names could not be read; false.
bool FailToList() { return errno == ENOENT ? Fail(ERROR_PATH_NOT_FOUND) : FailWithErrno(); }

// The names in a folder that may be listed, in its own order, and its POSIX path in `folder`;
// when not, the last error is set.
std::optional<std::vector<std::string>> AdmittedNames(std::u16string_view path,
                                                      std::string* folder) {
  std::optional<std::string> admitted = AdmitPath(FileOperation::kList, path);
  if (!admitted) return std::nullopt;
  *folder = std::move(*admitted);
  std::optional<std::vector<std::string>> names = platform_internal::NamesInFolder(*folder);
  if (!names) FailToList();
  return names;
}

bool CopyContent(const FileHandle& from, const FileHandle& to) {
  std::vector<uint8_t> buffer(64 * 1024);
  for (;;) {
    const std::optional<size_t> read = ReadFile(from, buffer);
    if (!read) return false;
    if (*read == 0) return true;
    const std::optional<size_t> written = WriteFile(to, std::span(buffer).first(*read));
    if (!written) return false;
    if (*written != *read) return Fail(ERROR_DISK_FULL);
  }
}

}  // namespace

std::optional<FileInfo> FindFirstFileW(std::u16string_view path) {
  return FindInfo(path, PlainPosixPath(path));
}

FileStatusQuery::FileStatusQuery(std::u16string_view path)
    : path_(path), plain_(PlainPosixPath(path)) {}

std::optional<FileInfo> FileStatusQuery::Find() const { return FindInfo(path_, plain_); }

std::optional<int64_t> FileStatusQuery::FindLastWriteTime() const {
  std::optional<std::string> resolved;
  const std::optional<Status> status = FindStatus(path_, plain_, resolved);
  if (!status) return std::nullopt;
  return status->fields.stx_mtime.tv_sec;
}

std::optional<std::vector<FileInfo>> ListFolder(std::u16string_view path) {
  std::string folder;
  const auto names = AdmittedNames(path, &folder);
  if (!names) return std::nullopt;

  std::vector<std::pair<std::u16string, std::string>> sorted;
  for (const std::string& name : *names) {
    sorted.emplace_back(CaselessName(ToWindowsName(name)), name);
  }
  std::sort(sorted.begin(), sorted.end());

  std::vector<FileInfo> entries;
  for (const auto& [key, name] : sorted) {
    // Leaves out a link to nothing, and a file that has gone meanwhile.
    if (auto info = Describe(folder + '/' + name)) entries.push_back(std::move(*info));
  }
  return entries;
}

std::optional<std::vector<std::u16string>> ListFolderNames(std::u16string_view path) {
  std::string folder;
  const auto names = AdmittedNames(path, &folder);
  if (!names) return std::nullopt;
  std::vector<std::u16string> windows_names;
  for (const std::string& name : *names) windows_names.push_back(ToWindowsName(name));
  return windows_names;
}

bool CanListFolder(std::u16string_view path) {
  const auto folder = AdmitPath(FileOperation::kList, path);
  if (!folder) return false;
  return platform_internal::FolderReads(*folder) || FailToList();
}

bool PathFileExistsW(std::u16string_view path) { return FindFirstFileW(path).has_value(); }

std::optional<uint32_t> GetFileAttributesW(std::u16string_view path) {
  const std::optional<FileInfo> info = FindFirstFileW(path);
  if (!info) return std::nullopt;
  return info->attributes;
}

bool SetFileAttributesW(std::u16string_view path, uint32_t attributes) {
  const auto posix_path = AdmitPath(FileOperation::kSetStatus, path);
  if (!posix_path) return false;
  struct stat status;
  if (stat(posix_path->c_str(), &status) != 0) return FailWithErrno(*posix_path);
  const bool read_only = attributes & FILE_ATTRIBUTE_READONLY;
  if (read_only == platform_internal::IsReadOnly(status)) return true;
  const mode_t mode = read_only ? status.st_mode & 07555 : (status.st_mode & 07777) | S_IWUSR;
  return chmod(posix_path->c_str(), mode) == 0 || FailWithErrno();
}

bool DeleteFileW(std::u16string_view path) {
  const auto posix_path = AdmitPath(FileOperation::kDelete, path);
  if (!posix_path) return false;
  struct stat status;
  if (lstat(posix_path->c_str(), &status) != 0) return FailWithErrno(*posix_path);
  return CanDelete(status) && (unlink(posix_path->c_str()) == 0 || FailWithErrno());
}

bool CreateDirectoryW(std::u16string_view path) {
  const auto posix_path = AdmitPath(FileOperation::kCreateFolder, path);
  return posix_path && (mkdir(posix_path->c_str(), 0777) == 0 || FailWithErrno(*posix_path));
}

bool RemoveDirectoryW(std::u16string_view path) {
  const auto posix_path = AdmitPath(FileOperation::kRemoveFolder, path);
  if (!posix_path) return false;
  const std::optional<FileInfo> info = Describe(*posix_path);
  if (!info) return false;
  const auto remove = info->is_link() && info->is_folder() ? unlink : rmdir;
  return remove(posix_path->c_str()) == 0 || FailWithErrno();
}

bool CopyFileW(std::u16string_view from, std::u16string_view to, IfExists if_exists) {
  const std::optional<FileInfo> info = FindFirstFileW(from);
  if (!info) return false;
  // The source's share mode is what refuses a copy onto itself, under whatever name.
  const FileHandle source = CreateFileW(from, {});
  if (!source) return false;
  FileHandle target = CreateFileW(
      to, {.access = FileAccess::kWrite,
           .share = FileAccess::kNone,
           .disposition = if_exists == IfExists::kFail ? FileDisposition::kCreateNew
                                                       : FileDisposition::kCreateAlways});
  if (!target) return false;
  const bool created = GetLastError() != ERROR_ALREADY_EXISTS;

  if (CopyContent(source, target) && SetFileTime(target, {.last_write = info->times.last_write}) &&
      CloseHandle(std::exchange(target, nullptr)) && SetFileAttributesW(to, info->attributes)) {
    return true;
  }
  const uint32_t error = GetLastError();
  target.reset();
  if (created) DeleteFileW(to);
  return Fail(error);
}

bool MoveFileW(std::u16string_view from, std::u16string_view to, IfExists if_exists) {
  const auto source = AdmitPath(FileOperation::kMove, from);
  if (!source) return false;
  struct stat status;
  if (lstat(source->c_str(), &status) != 0) return FailWithErrno(*source);
  if (platform_internal::IsOpenInThisProcess(status)) return Fail(ERROR_SHARING_VIOLATION);

  std::optional<std::string> target = ToPosixPath(to);
  if (!target) return false;
  if (*target == *source) {
    // The caseless match has found the source itself, so take the new name as it is spelled.
    const std::u16string full = *GetFullPathNameW(to);
    std::u16string_view name = PathFindFileNameW(full);
    if (name.ends_with(u'\\')) name.remove_suffix(1);
    target = source->substr(0, NameStart(*source)) + ToPosixName(name);
    return rename(source->c_str(), target->c_str()) == 0 || FailWithErrno();
  }

  if (lstat(target->c_str(), &status) != 0) {
    return RenameWithoutReplacing(*source, *target) || FailWithErrno(*target);
  }
  if (if_exists == IfExists::kFail) return Fail(ERROR_ALREADY_EXISTS);
  return CanDelete(status) && (rename(source->c_str(), target->c_str()) == 0 || FailWithErrno());
}

std::optional<VolumeInformation> GetVolumeInformationW(std::u16string_view root) {
  if (!ToPosixPath(root)) return std::nullopt;
  return VolumeInformation{};
}
