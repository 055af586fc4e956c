// Open files. A call that fails answers false or nothing, and GetLastError tells why.
//
// Share modes hold between the handles of this process: an open fails when it and an earlier handle
// do not allow each other's access, and an open file can be neither deleted nor renamed.

#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string_view>

#include "platform/last_error.h"

enum class FileAccess : uint8_t { kNone = 0, kRead = 1, kWrite = 2, kReadWrite = 3 };

enum class FileDisposition : uint8_t {
  kCreateNew = 1,     // fails when the file exists
  kCreateAlways = 2,  // empties a file that exists
  kOpenExisting = 3,
  kOpenAlways = 4,  // creates a file that is missing
};

enum class SeekOrigin : uint32_t { kBegin = 0, kCurrent = 1, kEnd = 2 };

struct FileOpenMode {
  FileAccess access = FileAccess::kRead;
  FileAccess share = FileAccess::kRead;  // what other handles may do meanwhile
  FileDisposition disposition = FileDisposition::kOpenExisting;
  bool inherit = false;  // by child processes
};

// An open file with its position. Used by one thread at a time.
struct OpenFileState;
struct FileCloser {
  void operator()(OpenFileState* file) const;
};
using FileHandle = std::unique_ptr<OpenFileState, FileCloser>;

// Opens regular files only. On success the last error is ERROR_ALREADY_EXISTS when the file might
// have been created but was there, else ERROR_SUCCESS.
FileHandle CreateFileW(std::u16string_view path, const FileOpenMode& mode);
// For a caller that must know whether closing worked. The file is closed either way.
bool CloseHandle(FileHandle file);

// The number of bytes moved. A read is short only at the end of the file.
std::optional<size_t> ReadFile(const FileHandle& file, std::span<uint8_t> buffer);
std::optional<size_t> WriteFile(const FileHandle& file, std::span<const uint8_t> bytes);

// The new position, which may lie past the end. Only SeekOrigin::kEnd costs a system call.
std::optional<uint64_t> SetFilePointer(const FileHandle& file, int64_t offset, SeekOrigin origin);
// Makes the file end at its position.
bool SetEndOfFile(const FileHandle& file);
bool FlushFileBuffers(const FileHandle& file);

// Seconds since 1970-01-01 00:00 UTC; 0 for unknown.
struct FileTimes {
  int64_t creation = 0;
  int64_t last_write = 0;
  int64_t last_access = 0;
};

// Leaves a time of 0 as it is, and also the creation time, which POSIX lets nobody set.
bool SetFileTime(const FileHandle& file, const FileTimes& times);
