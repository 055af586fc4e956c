// The engine's exceptions. All are thrown by value, and each stands for one error code.
//
// A failed allocation is std::bad_alloc, which counts as CMemoryException. A handler that records
// any failure therefore catches std::exception and asks ErrorOf.

#pragma once

#include <cstdint>
#include <exception>
#include <optional>
#include <string>
#include <string_view>

#include "base/error.h"

namespace jvx {

class CException : public std::exception {
 public:
  // The meaning of the error code, for logs and debuggers.
  const char* what() const noexcept override;

  virtual CIMExceptionImpl ToError() const { return {}; }
  virtual std::optional<std::u16string_view> GetErrorMessage() const { return std::nullopt; }
};

// An exception that carries nothing but its kind.
template <ErrorCode kCode>
class CodedException : public CException {
 public:
  CIMExceptionImpl ToError() const override { return CIMExceptionImpl(kCode); }
};

using CMemoryException = CodedException<ErrorCode::kOutOfMemory>;
using CNotSupportedException = CodedException<ErrorCode::kNotSupported>;
using CResourceException = CodedException<ErrorCode::kResource>;
using CUserException = CodedException<ErrorCode::kCancelled>;
using CInternetException = CodedException<ErrorCode::kInternet>;

enum class ArchiveCause : int32_t {
  kEndOfFile = 3,
  kBadFormat = 5,  // a stored count, offset or directory entry is inconsistent
};

class CArchiveException : public CException {
 public:
  explicit CArchiveException(ArchiveCause cause = ArchiveCause::kBadFormat) : cause_(cause) {}

  ArchiveCause cause() const { return cause_; }
  CIMExceptionImpl ToError() const override;

 private:
  ArchiveCause cause_;
};

enum class FileCause : int32_t {
  kNone = 0,
  kUnspecified = 1,
  kFileNotFound = 2,
  kBadPath = 3,
  kTooManyOpenFiles = 4,
  kAccessDenied = 5,
  kInvalidFile = 6,
  kCannotRemoveFolder = 7,
  kFolderFull = 8,
  kBadSeek = 9,
  kDeviceError = 10,
  kSharingViolation = 11,
  kLockViolation = 12,
  kDiskFull = 13,
  kEndOfFile = 14,
};

// `os_error` is a Windows error number.
FileCause OsErrorToFileCause(uint32_t os_error);

class CFileException : public CException {
 public:
  explicit CFileException(FileCause cause, uint32_t os_error = 0,
                          std::u16string_view file_name = {})
      : cause_(cause), os_error_(os_error), file_name_(file_name) {}

  FileCause cause() const { return cause_; }
  uint32_t os_error() const { return os_error_; }
  const std::u16string& file_name() const { return file_name_; }
  CIMExceptionImpl ToError() const override;

 private:
  FileCause cause_;
  uint32_t os_error_;
  std::u16string file_name_;
};

// The engine exception: any code, with two texts.
class CIMExceptionEx : public CException, public CIMExceptionImpl {
 public:
  using CIMExceptionImpl::CIMExceptionImpl;
  explicit CIMExceptionEx(const CIMExceptionImpl& error) : CIMExceptionImpl(error) {}

  CIMExceptionImpl ToError() const override { return *this; }
  std::optional<std::u16string_view> GetErrorMessage() const override { return second_text(); }
};

// The code and texts of any exception.
CIMExceptionImpl ErrorOf(const std::exception& exception);
// The same into an error object. A null `error` is ignored.
void CopyExceptionToIMError(const std::exception& exception, CIMExceptionI* error);

// Passes on the exception being handled with `file` as its first text, so that its description
// names the file whose data failed: "inconsistent stored data (Z:\maps\a.jvi)". One that names a
// file already, and memory that ran out, pass on as they are. The code stays.
[[noreturn]] void RethrowNamingFile(std::u16string_view file);

// Out of line, so that a check costs its caller no more than a test and a call.
[[noreturn]] void ThrowException();
[[noreturn]] void ThrowMemoryException();
[[noreturn]] void ThrowNotSupportedException();
[[noreturn]] void ThrowArchiveException(ArchiveCause cause = ArchiveCause::kBadFormat);
[[noreturn]] void ThrowFileException(FileCause cause, uint32_t os_error = 0,
                                     std::u16string_view file_name = {});
[[noreturn]] void ThrowIMException(ErrorCode code, std::u16string_view first_text = {},
                                   std::u16string_view second_text = {});

inline void ThrowExceptionIfFalse(bool condition) {
  if (!condition) ThrowException();
}
inline void ThrowMemoryExceptionIfFalse(bool condition) {
  if (!condition) ThrowMemoryException();
}
inline void ThrowNotSupportedIfFalse(bool condition) {
  if (!condition) ThrowNotSupportedException();
}
// For a stored magic number, version or size: ErrorCode::kCheckFailed.
inline void ThrowIMExceptionIfFalse(bool condition) {
  if (!condition) ThrowIMException(ErrorCode::kCheckFailed);
}
// For a stored count, index or offset: ArchiveCause::kBadFormat.
inline void ThrowArchiveBadIndexIfFalse(bool condition) {
  if (!condition) ThrowArchiveException();
}

}  // namespace jvx
