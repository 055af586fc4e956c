#include "tools/jvxhost/folder_checks.h"

#include <string>
#include <vector>

#include "host/core/file_system_path.h"
#include "host/objects/text.h"
#include "platform/com/com_error.h"
#include "platform/file.h"
#include "platform/file_system.h"
#include "platform/last_error.h"
#include "platform/path.h"

namespace jvxhost {
namespace {

constexpr std::u16string_view kTableExtension = u".jvx";
// A network's description, as XML or as a profile.
constexpr std::u16string_view kNetworkExtensions[] = {u".rs", u".rni"};

void CheckLength(const FileSystemPath& path) {
  const size_t length = path.text().size();
  if (length <= kLongestPath) return;
  throw ComError(HRESULT_FROM_WIN32(ERROR_FILENAME_EXCED_RANGE),
                 u"The path " + path.text() + u" is " + host::FromUtf8(std::to_string(length)) +
                     u" units long as a Windows path, past the host's limit of " +
                     host::FromUtf8(std::to_string(kLongestPath)) + u".");
}

// Only a refusal is said here: a table that opens for anything else is the library's to read.
void CheckReadable(const FileSystemPath& table) {
  if (CreateFileW(table.text(), {}) || GetLastError() != ERROR_ACCESS_DENIED) return;
  throw ComError(HRESULT_FROM_WIN32(ERROR_ACCESS_DENIED),
                 u"The file " + table.text() + u" cannot be read.");
}

bool IsTableName(std::u16string_view name) {
  const FileSystemPath path(name);
  return host::SameName(path.GetExtension(), kTableExtension);
}

// The table file by which the folder may hold the dataset: the name itself, or with ".jvx".
FileSystemPath TablePath(std::u16string_view folder, std::u16string_view dataset) {
  const FileSystemPath named(folder, dataset);
  return IsTableName(dataset) ? named
                              : FileSystemPath(named.text() + std::u16string(kTableExtension));
}

}  // namespace

void CheckFolderListing(std::u16string_view folder) {
  const std::optional<std::vector<FileInfo>> entries = ListFolder(folder);
  if (!entries) {
    throw ComError(HRESULT_FROM_WIN32(GetLastError()), u"The folder cannot be read.");
  }
  for (const FileInfo& entry : *entries) {
    if (!entry.is_folder() && IsTableName(entry.name)) {
      const FileSystemPath table(folder, entry.name);
      CheckLength(table);
      CheckReadable(table);
    }
  }
}

void CheckDatasetPath(std::u16string_view folder, std::u16string_view dataset) {
  const FileSystemPath table = TablePath(folder, dataset);
  if (!table.IsFile()) return;
  CheckLength(table);
  CheckReadable(table);
}

void ExplainFailedRead(std::u16string_view folder, std::u16string_view dataset) {
  for (const std::u16string_view extension : kNetworkExtensions) {
    const FileSystemPath description(folder, std::u16string(dataset) + std::u16string(extension));
    if (!description.IsFile()) continue;
    CheckLength(description);
    // Its tables lie beside it.
    CheckFolderListing(folder);
    return;
  }
  CheckLength(TablePath(folder, dataset));
}

}  // namespace jvxhost
