#pragma once

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/file_interceptor.h"
#include "platform/last_error.h"

// While it lives, counts the platform's file operations of one kind, or of all, and can make one of
// them fail.
class FileSpy final : FileInterceptor {
 public:
  explicit FileSpy(std::optional<FileOperation> watched = std::nullopt)
      : watched_(watched), previous_(SetFileInterceptor(this)) {}
  FileSpy(const FileSpy&) = delete;
  FileSpy& operator=(const FileSpy&) = delete;
  ~FileSpy() { SetFileInterceptor(previous_); }

  // 1 is the next one.
  void FailNth(int n, uint32_t error = ERROR_CRC) {
    failing_ = count_ + n;
    error_ = error;
  }

  int count() const { return count_; }
  bool has_failed() const { return failing_ > 0 && count_ >= failing_; }
  // Of the operation made to fail; empty before it.
  const std::u16string& failed_path() const { return failed_path_; }

 private:
  uint32_t Before(FileOperation operation, std::u16string_view path) override {
    if (watched_.value_or(operation) == operation && ++count_ == failing_) {
      failed_path_ = path;
      return error_;
    }
    return previous_ ? previous_->Before(operation, path) : ERROR_SUCCESS;
  }

  std::optional<FileOperation> watched_;
  std::atomic<int> count_ = 0;
  int failing_ = 0;
  uint32_t error_ = ERROR_SUCCESS;
  std::u16string failed_path_;
  FileInterceptor* previous_;
};
