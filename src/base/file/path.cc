#include "base/file/path.h"

#include <algorithm>

#include "base/exception.h"
#include "platform/file_system.h"

namespace jvx {
namespace {

constexpr size_t kNone = std::u16string_view::npos;

std::optional<std::u16string> IfShorterThan(size_t size, std::u16string path) {
  if (path.size() >= size) return std::nullopt;
  return path;
}

// The length of the root with its closing '\', or 0 when there is none.
size_t RootLength(std::u16string_view path) {
  if (const size_t colon = path.find(u':'); colon != kNone) {
    return path.substr(colon + 1).starts_with(u'\\') ? colon + 2 : 0;
  }
  if (!path.starts_with(u"\\\\")) return 0;
  const size_t server_end = path.find(u'\\', 2);
  const size_t share_end = server_end == kNone ? kNone : path.find(u'\\', server_end + 1);
  return share_end == kNone ? 0 : share_end + 1;
}

}  // namespace

std::u16string_view RemoveFileName(std::u16string_view path) {
  return path.substr(0, path.size() - PathFindFileNameW(path).size());
}

std::u16string_view FindPathExtension(std::u16string_view path) {
  const std::u16string_view name = PathFindFileNameW(path);
  return name.substr(std::min(name.rfind(u'.'), name.size()));
}

std::optional<std::u16string_view> GetFileBaseName(std::u16string_view path) {
  const std::u16string_view name = PathFindFileNameW(path);
  const std::u16string_view base = name.substr(0, name.rfind(u'.'));
  if (name.size() > MAX_PATH || base.size() >= MAX_PATH) return std::nullopt;
  return base;
}

std::optional<std::u16string> GetPathFolder(std::u16string_view path) {
  return IfShorterThan(kPathBufferSize, WithTrailingBackslash(RemoveFileName(path)));
}

std::optional<std::u16string_view> GetPathDriveRoot(std::u16string_view path) {
  const size_t length = RootLength(path);
  if (length == 0 || length > MAX_PATH) return std::nullopt;
  return path.substr(0, length);
}

std::u16string WithTrailingBackslash(std::u16string_view path) {
  return std::u16string(WithoutTrailingBackslash(path)) + u'\\';
}

std::u16string_view WithoutTrailingBackslash(std::u16string_view path) {
  if (path.ends_with(u'\\')) path.remove_suffix(1);
  return path;
}

std::u16string ToBackslashPath(std::u16string_view path) {
  std::u16string result(path);
  std::replace(result.begin(), result.end(), u'/', u'\\');
  return result;
}

std::u16string CombinePath(std::u16string_view folder, std::u16string_view name) {
  return WithTrailingBackslash(folder).append(name);
}

std::optional<std::u16string> CombinePathBuffer(std::u16string_view folder,
                                                std::u16string_view name, size_t size) {
  return IfShorterThan(size, CombinePath(folder, name));
}

std::optional<std::u16string> AppendRelativePath(std::u16string_view folder,
                                                 std::u16string_view relative, size_t size) {
  constexpr std::u16string_view kStepUp = u"..\\";
  if (folder.size() >= size) return std::nullopt;
  while (relative.starts_with(kStepUp) && folder.find(u'\\') != kNone) {
    folder = folder.substr(0, folder.rfind(u'\\'));
    relative.remove_prefix(kStepUp.size());
  }
  return IfShorterThan(size, (std::u16string(folder) + u'\\').append(relative));
}

std::optional<PathKind> ClassifyPath(std::u16string_view path) {
  const bool has_colon = path.find(u':') != kNone;
  if (!has_colon && !path.starts_with(u'\\')) return PathKind::kRelative;
  if (RootLength(path) == 0) return std::nullopt;
  return has_colon ? PathKind::kDrive : PathKind::kUnc;
}

std::u16string ResolveRelativePath(std::u16string_view relative, std::u16string_view base_file) {
  ThrowMemoryExceptionIfFalse(base_file.size() < kPathBufferSize);
  const std::u16string_view folder = RemoveFileName(base_file);
  std::optional<std::u16string> path =
      folder.empty() ? IfShorterThan(kPathBufferSize, std::u16string(relative))
                     : AppendRelativePath(WithoutTrailingBackslash(folder), relative);
  ThrowMemoryExceptionIfFalse(path.has_value());
  return std::move(*path);
}

std::u16string ResolvePathChecked(std::u16string_view path, std::u16string_view base_file) {
  const std::optional<PathKind> kind = ClassifyPath(path);
  ThrowNotSupportedIfFalse(kind.has_value());
  std::u16string resolved =
      kind == PathKind::kRelative ? ResolveRelativePath(path, base_file) : std::u16string(path);
  if (!PathFileExistsW(resolved)) ThrowIMException(ErrorCode::kNotFound, resolved);
  return resolved;
}

std::u16string CopyPathWithBackslashes(std::u16string_view path, std::u16string_view base_file) {
  return ResolvePathChecked(ToBackslashPath(path), base_file);
}

}  // namespace jvx
