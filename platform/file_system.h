// Files and folders by name. A call that fails answers false or nothing, and GetLastError tells
// why.

#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file.h"

inline constexpr uint32_t FILE_ATTRIBUTE_READONLY = 0x01;
inline constexpr uint32_t FILE_ATTRIBUTE_DIRECTORY = 0x10;
inline constexpr uint32_t FILE_ATTRIBUTE_NORMAL = 0x80;          // none of the others
inline constexpr uint32_t FILE_ATTRIBUTE_REPARSE_POINT = 0x400;  // a symbolic link

// Of a symbolic link, all but the name and FILE_ATTRIBUTE_REPARSE_POINT describes its target.
struct FileInfo {
  std::u16string name;  // without its folder, as it is spelled on disk
  uint32_t attributes = 0;
  uint64_t size = 0;
  FileTimes times;

  bool is_folder() const { return attributes & FILE_ATTRIBUTE_DIRECTORY; }
  bool is_read_only() const { return attributes & FILE_ATTRIBUTE_READONLY; }
  bool is_link() const { return attributes & FILE_ATTRIBUTE_REPARSE_POINT; }
};

// The file or folder of that path. There are no wildcards.
std::optional<FileInfo> FindFirstFileW(std::u16string_view path);
// One path whose status is asked again and again, as a cache asks whether a file it holds has
// changed. Each query answers as FindFirstFileW(path) would, and sets the last error as it does.
// Only the path's plain POSIX spelling is kept: where no file has it, the file is looked for
// without regard to case again at each query.
class FileStatusQuery {
 public:
  explicit FileStatusQuery(std::u16string_view path);

  const std::u16string& path() const { return path_; }
  std::optional<FileInfo> Find() const;
  // Find()->times.last_write, without the name.
  std::optional<int64_t> FindLastWriteTime() const;

 private:
  std::u16string path_;
  std::optional<std::string> plain_;  // PlainPosixPath(path_)
};

// What a folder holds, without "." and "..", sorted by name without regard to case.
std::optional<std::vector<FileInfo>> ListFolder(std::u16string_view path);
// The names that a folder holds, without "." and "..", in the folder's own order: links to nothing
// among them, which ListFolder passes over.
std::optional<std::vector<std::u16string>> ListFolderNames(std::u16string_view path);
// Whether ListFolder(path) would answer, without the cost of the listing; when not, the last error
// is set as it sets it.
bool CanListFolder(std::u16string_view path);

// True for a folder too.
bool PathFileExistsW(std::u16string_view path);
std::optional<uint32_t> GetFileAttributesW(std::u16string_view path);
// Only FILE_ATTRIBUTE_READONLY is stored.
bool SetFileAttributesW(std::u16string_view path, uint32_t attributes);

// Refuses a file that is read-only or open.
bool DeleteFileW(std::u16string_view path);
// Refuses a name that exists. The parent must exist.
bool CreateDirectoryW(std::u16string_view path);
// Refuses a folder that is not empty. Of a link to a folder, removes the link.
bool RemoveDirectoryW(std::u16string_view path);

enum class IfExists : uint8_t { kFail, kReplace };

// Keeps the last-write time and the read-only attribute. A file is never copied onto itself, and a
// new target that could not be completed is removed.
bool CopyFileW(std::u16string_view from, std::u16string_view to, IfExists if_exists);
// Renames a file or folder in one step. The new name may differ from the old in case alone.
bool MoveFileW(std::u16string_view from, std::u16string_view to,
               IfExists if_exists = IfExists::kFail);

struct VolumeInformation {
  bool preserves_case = true;
  bool stores_unicode = true;
};

// `root` is a text such as "Z:\".
std::optional<VolumeInformation> GetVolumeInformationW(std::u16string_view root);
