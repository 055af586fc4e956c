// The one seam through which every file call of the platform passes, so that a test can watch
// the calls or make them fail.

#pragma once

#include <cstdint>
#include <string_view>

enum class FileOperation : uint8_t {
  kOpen,
  kClose,  // by CloseHandle
  kRead,
  kWrite,
  kQuerySize,
  kResize,
  kFlush,
  kQueryStatus,
  kSetStatus,
  kList,
  kDelete,
  kCreateFolder,
  kRemoveFolder,
  kMove,
};

class FileInterceptor {
 public:
  // Called on the thread that is about to do `operation`. Answers ERROR_SUCCESS to let it go on, or
  // the error with which it is to fail.
  virtual uint32_t Before(FileOperation operation, std::u16string_view path) = 0;

 protected:
  ~FileInterceptor() = default;
};

// For the whole process; null for none. Returns the one before.
FileInterceptor* SetFileInterceptor(FileInterceptor* interceptor);
