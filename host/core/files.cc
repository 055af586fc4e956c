/*
 * Lists a folder by name ending, and copies, deletes and names files through the platform's file
 * functions. Failures come back as false or as an empty list.
 */
#include "host/core/files.h"

#include <cassert>

#include "platform/file_system.h"
#include "platform/path.h"

DirectoryCursor::DirectoryCursor(std::u16string_view folder, std::u16string_view pattern) {
  assert(pattern.starts_with(u'*'));
  // Only the leading star is a wildcard; the rest is compared literally and without regard to
  // case. "*.jvx" takes names that end in ".jvx", and "*" takes every name.
  const std::u16string ending = CaselessName(pattern.substr(1));
  for (FileInfo& entry : ListFolder(folder).value_or(std::vector<FileInfo>())) {
    if (CaselessName(entry.name).ends_with(ending)) names_.push_back(std::move(entry.name));
  }
}

bool File::Copy(const FileSystemPath& from, const FileSystemPath& to) {
  return CopyFileW(from.text(), to.text(), IfExists::kReplace);
}

bool File::IsReadOnly(const FileSystemPath& file) {
  return GetFileAttributesW(file.text()).value_or(0) & FILE_ATTRIBUTE_READONLY;
}

bool File::DeleteDirectory(const FileSystemPath& folder) {
  const std::optional<FileInfo> info = FindFirstFileW(folder.text());
  // A link to a folder is not entered: only the link itself is removed below, and the files it
  // leads to stay.
  if (info && info->is_folder() && !info->is_link()) {
    for (const FileInfo& entry : ListFolder(folder.text()).value_or(std::vector<FileInfo>())) {
      const FileSystemPath path(folder.text(), entry.name);
      // Contents go first, because RemoveDirectoryW refuses a folder that is not empty. The first
      // failure ends the work, and what was deleted by then stays deleted.
      if (!(entry.is_folder() ? DeleteDirectory(path) : DeleteFileW(path.text()))) return false;
    }
  }
  return RemoveDirectoryW(folder.text());
}

FileSystemPath File::GetTempName(const FileSystemPath& file) {
  // Tries "roads.jvx~0.tmp", then "roads.jvx~1.tmp" and so on, beside the file itself. The name is
  // only found here; no file is created.
  for (uint32_t attempt = 0;; ++attempt) {
    const std::string name = "~" + std::to_string(attempt) + ".tmp";
    FileSystemPath candidate(file.text() + ToWindowsName(name));
    if (!candidate.Exists()) return candidate;
  }
}
