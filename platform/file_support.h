// What the platform's file calls share. Not for use outside platform/.

#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_interceptor.h"

namespace platform_internal {

// These set the last error and answer false.
bool Fail(uint32_t error);
bool FailWithErrno();
// Tells a missing file from a missing folder on the way to `posix_path`.
bool FailWithErrno(const std::string& posix_path);

// Asks the interceptor. False, with the last error set, when the operation is to fail.
bool Admit(FileOperation operation, std::u16string_view path);
// The same, answering with the POSIX path.
std::optional<std::string> AdmitPath(FileOperation operation, std::u16string_view path);

// Unsorted, without "." and "..". Fails for a folder that may be read but not searched, whose
// names lead to nothing. Sets errno when it fails.
std::optional<std::vector<std::string>> NamesInFolder(const std::string& posix_path);
// True when NamesInFolder would answer, without keeping a name. Sets errno when it fails.
bool FolderReads(const std::string& posix_path);

// By the mode alone, so that the answer is the same for the superuser.
inline bool IsReadOnly(const struct stat& status) { return (status.st_mode & 0222) == 0; }
bool IsOpenInThisProcess(const struct stat& status);

}  // namespace platform_internal
