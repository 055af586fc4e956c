// Windows paths as texts. PathFindFileNameW and MAX_PATH come from the platform.
//
// No path is ever cut to fit. Where a function takes a `size`, its result must be shorter than
// that, as if it had to fit a buffer of `size` units together with a terminator.

#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/path.h"

namespace jvx {

inline constexpr size_t kPathBufferSize = MAX_PATH + 1;

// The folder with its trailing separator; empty for a bare name.
std::u16string_view RemoveFileName(std::u16string_view path);
// From the last '.' of the file name on; empty when the name has none.
std::u16string_view FindPathExtension(std::u16string_view path);
// The file name without its extension. Nothing when the name is too long.
std::optional<std::u16string_view> GetFileBaseName(std::u16string_view path);
// The folder, always with a trailing '\'. Nothing when it is too long.
std::optional<std::u16string> GetPathFolder(std::u16string_view path);
// "C:\" or "\\server\share\".
std::optional<std::u16string_view> GetPathDriveRoot(std::u16string_view path);

// For these, '/' is no separator. One '\' is added where there is none, or taken off.
std::u16string WithTrailingBackslash(std::u16string_view path);
std::u16string_view WithoutTrailingBackslash(std::u16string_view path);

std::u16string ToBackslashPath(std::u16string_view path);

// The folder, one '\' and the name.
std::u16string CombinePath(std::u16string_view folder, std::u16string_view name);
std::optional<std::u16string> CombinePathBuffer(std::u16string_view folder,
                                                std::u16string_view name,
                                                size_t size = kPathBufferSize);
// Each leading "..\" of `relative` takes one component off `folder`, which has no trailing '\'.
std::optional<std::u16string> AppendRelativePath(std::u16string_view folder,
                                                 std::u16string_view relative,
                                                 size_t size = kPathBufferSize);

enum class PathKind : uint8_t { kDrive = 0, kRelative = 1, kUnc = 2 };

// Nothing for such forms as "\a" and "C:a".
std::optional<PathKind> ClassifyPath(std::u16string_view path);

// Resolves against the folder of `base_file`. Throws CMemoryException for a path that is too long.
std::u16string ResolveRelativePath(std::u16string_view relative, std::u16string_view base_file);
// The same for a path of any kind, which must exist. Throws CNotSupportedException for a path of no
// kind, and ErrorCode::kNotFound with the resolved path.
std::u16string ResolvePathChecked(std::u16string_view path, std::u16string_view base_file);
// The same for a path from a description file, which may use '/'.
std::u16string CopyPathWithBackslashes(std::u16string_view path, std::u16string_view base_file);

}  // namespace jvx
