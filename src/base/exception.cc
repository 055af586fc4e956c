/*
 * Reduces any standard exception to one error value, a code with two texts, and offers the
 * out-of-line throwers. The engine's own exceptions describe themselves through ToError; ErrorOf
 * calls it and also sorts foreign exceptions into codes. Copying into an error object and adding a
 * file name both build on ErrorOf, so a change there reaches them too.
 */
#include "base/exception.h"

#include <algorithm>
#include <initializer_list>
#include <new>
#include <stdexcept>

namespace jvx {

// Asks the virtual ToError, so derived classes need no text of their own. The results are literals
// and stay valid after the exception is gone.
const char* CException::what() const noexcept {
  switch (ToError().code()) {
    case ErrorCode::kOutOfMemory:
      return "out of memory";
    case ErrorCode::kNotSupported:
      return "not supported";
    case ErrorCode::kEndOfInput:
      return "unexpected end of input";
    case ErrorCode::kBadValue:
      return "bad value or argument";
    case ErrorCode::kArchive:
      return "inconsistent stored data";
    case ErrorCode::kFile:
      return "file error";
    case ErrorCode::kResource:
      return "resource error";
    case ErrorCode::kCancelled:
      return "cancelled";
    case ErrorCode::kNotFound:
      return "file or path not found";
    case ErrorCode::kDiskFull:
      return "disk full";
    case ErrorCode::kCheckFailed:
      return "stored data failed a check";
    case ErrorCode::kInternet:
      return "internet error";
    case ErrorCode::kXml:
      return "malformed XML description";
    case ErrorCode::kUnspecified:
      break;
  }
  return "unspecified failure";
}

CIMExceptionImpl CArchiveException::ToError() const {
  return CIMExceptionImpl(cause_ == ArchiveCause::kEndOfFile ? ErrorCode::kEndOfInput
                                                             : ErrorCode::kArchive);
}

// Groups system error numbers by the cause a caller can act on. 2 gives kFileNotFound, 32 gives
// kSharingViolation, and a number in no list falls through to kUnspecified.
FileCause OsErrorToFileCause(uint32_t os_error) {
  const auto among = [os_error](std::initializer_list<uint32_t> errors) {
    return std::find(errors.begin(), errors.end(), os_error) != errors.end();
  };
  if (among({0})) return FileCause::kNone;
  if (among({2, 6, 18, 107})) return FileCause::kFileNotFound;
  if (among({3,   15,  17,  34,  52,  53,  55,  67,  70,  85,
             111, 123, 124, 125, 144, 154, 161, 206, 208, 267})) {
    return FileCause::kBadPath;
  }
  if (among({4, 36, 68, 113})) return FileCause::kTooManyOpenFiles;
  if (among({5, 12, 19, 29, 54, 58, 64, 65, 71, 80, 82, 86, 170, 183, 999})) {
    return FileCause::kAccessDenied;
  }
  if (among({11, 26, 60, 66, 114, 182, 191, 193})) return FileCause::kInvalidFile;
  if (among({16, 145})) return FileCause::kCannotRemoveFolder;
  if (among({62})) return FileCause::kFolderFull;
  if (among({24, 25, 27, 30, 131, 132})) return FileCause::kBadSeek;
  if (among({20, 21, 22, 23, 57, 59, 88, 117, 995, 996, 997})) return FileCause::kDeviceError;
  if (among({32})) return FileCause::kSharingViolation;
  if (among({33, 108, 167})) return FileCause::kLockViolation;
  if (among({39, 112})) return FileCause::kDiskFull;
  if (among({38})) return FileCause::kEndOfFile;
  return FileCause::kUnspecified;
}

// Only a missing file or path passes its name on. A sharing violation, for instance, becomes a
// bare kFile, and both its cause and its system error number are dropped.
CIMExceptionImpl CFileException::ToError() const {
  switch (cause_) {
    case FileCause::kFileNotFound:
    case FileCause::kBadPath:
      return CIMExceptionImpl(ErrorCode::kNotFound, file_name_);
    case FileCause::kDiskFull:
      return CIMExceptionImpl(ErrorCode::kDiskFull);
    case FileCause::kEndOfFile:
      return CIMExceptionImpl(ErrorCode::kEndOfInput);
    default:
      return CIMExceptionImpl(ErrorCode::kFile);
  }
}

CIMExceptionImpl ErrorOf(const std::exception& exception) {
  if (const auto* own = dynamic_cast<const CException*>(&exception)) return own->ToError();
  // A container asked for more than its max_size throws std::length_error, which is treated as
  // memory running out, just like std::bad_alloc.
  const bool out_of_memory = dynamic_cast<const std::bad_alloc*>(&exception) ||
                             dynamic_cast<const std::length_error*>(&exception);
  return CIMExceptionImpl(out_of_memory ? ErrorCode::kOutOfMemory : ErrorCode::kUnspecified);
}

void CopyExceptionToIMError(const std::exception& exception, CIMExceptionI* error) {
  if (!error) return;
  const CIMExceptionImpl source = ErrorOf(exception);
  error->SetCode(source.code());
  error->SetFirstText(source.first_text());
  error->SetSecondText(source.second_text());
}

// Must be called inside a handler, for a bare throw with no exception in flight ends the program.
// An exception not derived from std::exception passes through unchanged.
void RethrowNamingFile(std::u16string_view file) {
  try {
    throw;
  } catch (const std::exception& exception) {
    const CIMExceptionImpl error = ErrorOf(exception);
    if (file.empty() || !error.first_text().empty() || error.code() == ErrorCode::kOutOfMemory) {
      // Keeps the original object and its type.
      throw;
    }
    // The type changes here: a CArchiveException for a bad format leaves as a CIMExceptionEx with
    // kArchive, the file as first text and an empty second one. An outer handler for
    // CArchiveException no longer matches it, so callers should go by the code.
    throw CIMExceptionEx(error.code(), file, error.second_text());
  }
}

void ThrowException() { throw CException(); }

void ThrowMemoryException() { throw CMemoryException(); }

void ThrowNotSupportedException() { throw CNotSupportedException(); }

void ThrowArchiveException(ArchiveCause cause) { throw CArchiveException(cause); }

void ThrowFileException(FileCause cause, uint32_t os_error, std::u16string_view file_name) {
  throw CFileException(cause, os_error, file_name);
}

void ThrowIMException(ErrorCode code, std::u16string_view first_text,
                      std::u16string_view second_text) {
  throw CIMExceptionEx(code, first_text, second_text);
}

}  // namespace jvx
