/*
 * Splits, joins and compares paths as text, and asks the file system only for existence,
 * attributes and absolute paths. The parts build on one another: GetFile finds the last separator,
 * GetBaseName and GetPath cut at what it gives, and GetExtension is what GetBaseName leaves, so a
 * change to GetFile reaches them all.
 */
#include "host/core/file_system_path.h"

#include "platform/file_system.h"
#include "platform/path.h"

namespace {

constexpr std::u16string_view kSeparators = u"\\/";

std::u16string Normalized(std::u16string_view path) {
  return CaselessName(GetFullPathNameW(path).value_or(u""));
}

}  // namespace

std::u16string_view FileSystemPath::GetPath() const {
  std::u16string_view folder =
      std::u16string_view(path_).substr(0, path_.size() - GetFile().size());
  // Here `folder` still ends in its separator. "Z:\" and "\" keep it, since "Z:" would mean the
  // drive's current folder; an empty folder must skip remove_suffix, which is undefined on an
  // empty view.
  const bool is_root = folder.size() <= 1 || (folder.size() == 3 && folder[1] == u':');
  if (!is_root) folder.remove_suffix(1);
  return folder;
}

std::u16string_view FileSystemPath::GetFile() const {
  // Without a separator find_last_of gives npos, and npos + 1 wraps to 0, so the whole path is the
  // file.
  return std::u16string_view(path_).substr(path_.find_last_of(kSeparators) + 1);
}

std::u16string_view FileSystemPath::GetBaseName() const {
  const std::u16string_view file = GetFile();
  // Without a full stop rfind gives npos and the whole name is kept, which leaves GetExtension
  // empty.
  return file.substr(0, file.rfind(u'.'));
}

std::u16string_view FileSystemPath::GetExtension() const {
  return GetFile().substr(GetBaseName().size());
}

FileSystemPath& FileSystemPath::AppendFile(std::u16string_view file) {
  // An empty path gets no separator, as that would turn a relative name into one at the root.
  const bool separated = path_.empty() || kSeparators.find(path_.back()) != kSeparators.npos;
  path_ += std::u16string(separated ? u"" : u"\\").append(file);
  return *this;
}

FileSystemPath& FileSystemPath::SetExtension(std::u16string_view extension) {
  // Without an extension this replaces nothing at the end of the path, and so appends.
  path_.replace(path_.size() - GetExtension().size(), path_.npos, extension);
  return *this;
}

bool FileSystemPath::IsEqual(const FileSystemPath& other) const {
  return Normalized(path_) == Normalized(other.path_);
}

bool FileSystemPath::Exists() const { return PathFileExistsW(path_); }

bool FileSystemPath::IsFile() const {
  const auto attributes = GetFileAttributesW(path_);
  return attributes && !(*attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool FileSystemPath::IsDirectory() const {
  return GetFileAttributesW(path_).value_or(0) & FILE_ATTRIBUTE_DIRECTORY;
}
