#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "base/file/core_file.h"
#include "platform/file.h"

class FileStatusQuery;

namespace jvx {

struct FileStatus {
  FileTimes times;
  uint32_t size = 0;      // the low 32 bits
  uint8_t attribute = 0;  // FILE_ATTRIBUTE_... below 0x80
  std::u16string full_name;
};

// A plain, unbuffered file, closed when the object ends. Every failure is thrown as CFileException.
// Used by one thread at a time.
class CFile {
 public:
  CFile() = default;
  CFile(std::u16string_view name, OpenFlags flags) { Open(name, flags); }

  // Closes what was open before. After a failure the object is closed.
  void Open(std::u16string_view name, OpenFlags flags);
  // The object is closed even when this throws.
  void Close();
  // Closes without reporting a failure.
  void Abort();

  bool IsOpen() const { return handle_ != nullptr; }
  // As it was given to Open; empty while closed.
  const std::u16string& name() const { return name_; }
  // Whether Open made the file, rather than finding it.
  bool was_created() const { return was_created_; }

  // The number of bytes read, which is short only at the end of the file.
  uint32_t Read(std::span<uint8_t> buffer);
  void Write(std::span<const uint8_t> bytes);
  void Flush();

  // The new position. An offset from the beginning counts as unsigned. Costs no system call,
  // unless it is from the end.
  uint32_t Seek(int32_t offset, SeekOrigin origin);
  void SeekTo(uint32_t position) { Seek(static_cast<int32_t>(position), SeekOrigin::kBegin); }
  uint32_t GetPosition() { return Seek(0, SeekOrigin::kCurrent); }
  uint32_t GetLength();
  // Leaves the position at the new end.
  void SetLength(uint32_t length);

  // Empty when the path is not found. A time that is unknown is reported as the last-write time.
  static std::optional<FileStatus> GetStatusOfPath(std::u16string_view path);
  // GetStatusOfPath(query.path())->times.last_write, with one query of the file, for an absolute
  // path that GetStatusOfPath has found before: its full name, which does not change, is not
  // tested again.
  static std::optional<int64_t> GetLastWriteTimeOfPath(const FileStatusQuery& query);
  // Sets the attribute and, unless the last-write time is 0, those times that are not 0.
  static void SetStatusOfPath(std::u16string_view path, const FileStatus& status);

 private:
  FileHandle handle_;
  std::u16string name_;
  bool was_created_ = false;
};

// The file under a compressed stream, and a data file of a network. Neither adds anything.
using CPlatFile = CFile;
using CXFile = CFile;

inline constexpr uint32_t kOpenAccessBits = 0x03;
inline constexpr uint32_t kOpenShareBits = 0x70;

FileOpenMode ToFileOpenMode(OpenFlags flags);

// The absolute path. Empty when it has MAX_PATH units or more, or lies on no known volume.
std::optional<std::u16string> FullPathOfFile(std::u16string_view path);
// "C:\" or "\\server\share\", with either separator. The whole path when it has no such start.
std::u16string_view GetPathRoot(std::u16string_view path);

}  // namespace jvx
