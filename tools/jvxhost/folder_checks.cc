#include "tools/jvxhost/folder_checks.h"

#include <filesystem>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "host/api/errors.h"
#include "host/core/file_system_path.h"
#include "host/objects/text.h"
#include "platform/com/com_error.h"
#include "platform/file.h"
#include "platform/file_system.h"
#include "platform/last_error.h"
#include "platform/path.h"

namespace jvxhost {

void CheckLength(const FileSystemPath& path) {
  const size_t length = path.text().size();
  if (length <= kLongestPath) return;
  throw ComError(HRESULT_FROM_WIN32(ERROR_FILENAME_EXCED_RANGE),
                 u"The path " + path.text() + u" is " + host::FromUtf8(std::to_string(length)) +
                     u" units long as a Windows path, past the host's limit of " +
                     host::FromUtf8(std::to_string(kLongestPath)) + u".");
}

namespace {

constexpr std::u16string_view kSpatialIndexExtension = u".jvi";
// A network's description, as XML or as a profile.
constexpr std::u16string_view kNetworkExtensions[] = {u".rs", u".rni"};

// Only a refusal is said here: a table that opens for anything else is the library's to read.
void CheckReadable(const FileSystemPath& table) {
  if (CreateFileW(table.text(), {}) || GetLastError() != ERROR_ACCESS_DENIED) return;
  throw ComError(HRESULT_FROM_WIN32(ERROR_ACCESS_DENIED),
                 u"The file " + table.text() + u" cannot be read.");
}

// The library's text may end a path that is near the limit short: "(Z:\maps\nosuch.j)".
std::u16string WithWholePath(std::u16string_view text, const FileSystemPath& path) {
  const std::u16string_view whole = path.text();
  const size_t folder = whole.size() - path.GetFile().size();
  for (size_t at = text.find(whole.substr(0, folder)); at != std::u16string_view::npos;
       at = text.find(whole.substr(0, folder), at + 1)) {
    size_t length = folder;
    while (length < whole.size() && at + length < text.size() &&
           text[at + length] == whole[length]) {
      ++length;
    }
    if (length < whole.size() && at + length < text.size() && text[at + length] == u')') {
      return std::u16string(text.substr(0, at)) + std::u16string(whole) +
             std::u16string(text.substr(at + length));
    }
  }
  return std::u16string(text);
}

bool IsLinkToNothing(const FileSystemPath& path) {
  const std::optional<std::string> posix_path = ToPosixPath(path.text());
  if (!posix_path) return false;
  const std::filesystem::path file(*posix_path);
  std::error_code failed;
  return std::filesystem::is_symlink(std::filesystem::symlink_status(file, failed)) &&
         !std::filesystem::exists(file, failed);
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

std::vector<std::u16string> TableFiles(std::u16string_view folder) {
  std::vector<std::u16string> tables;
  for (const FileInfo& entry : ListFolder(folder).value_or(std::vector<FileInfo>())) {
    if (IsTableName(entry.name)) tables.push_back(entry.name);
  }
  // The platform's listing passes over a link to nothing, as a file that is not there. (The
  // standard library's folder iterator would end the process where memory runs out.)
  for (const std::u16string& name :
       ListFolderNames(folder).value_or(std::vector<std::u16string>())) {
    if (IsTableName(name) && IsLinkToNothing(FileSystemPath(folder, name))) tables.push_back(name);
  }
  return tables;
}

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

void CheckFolderOpen(std::u16string_view folder) {
  if (CanListFolder(folder) || GetLastError() != ERROR_ACCESS_DENIED) return;
  throw ComError(HRESULT_FROM_WIN32(ERROR_ACCESS_DENIED), u"The folder cannot be read.");
}

void CheckDatasetPath(std::u16string_view folder, std::u16string_view dataset) {
  if (!CanListFolder(folder)) {
    throw ComError(HRESULT_FROM_WIN32(GetLastError()), u"The folder cannot be read.");
  }
  const FileSystemPath table = TablePath(folder, dataset);
  if (!table.IsFile()) return;
  CheckLength(table);
  CheckReadable(table);
}

ComError ExplainFailedRead(std::u16string_view folder, std::u16string_view dataset,
                           const ComError& failure, const ReadAsked& read) {
  for (const std::u16string_view extension : kNetworkExtensions) {
    const FileSystemPath description(folder, std::u16string(dataset) + std::u16string(extension));
    if (!description.IsFile()) continue;
    CheckLength(description);
    // Its tables lie beside it.
    CheckFolderListing(folder);
    return failure;
  }
  const FileSystemPath table = TablePath(folder, dataset);
  CheckLength(table);
  if (!table.IsFile()) {
    return ComError(failure.result(), WithWholePath(failure.description(), table));
  }
  FileSystemPath index = table;
  index.SetExtension(kSpatialIndexExtension);
  // A table of the first format with shapes does not open without its spatial index, and says
  // which file it looked for; one of the second opens, and a box then fails with no word of its
  // own. Any other table that does not open fails for its own file.
  const bool index_needed =
      (failure.result() == kErrorFileAccess &&
       failure.description().find(u"(" + index.text() + u")") != std::u16string::npos) ||
      (read.box && failure.result() == E_FAIL && failure.description().empty());
  if (!index_needed) return failure;
  const std::u16string_view problem = index.IsDirectory()             ? u" is a folder."
                                      : !index.IsFile()               ? u" is missing."
                                      : CreateFileW(index.text(), {}) ? u""
                                                                      : u" cannot be read.";
  if (problem.empty()) return failure;
  const std::u16string said = host::FailureMessage(failure);
  return ComError(failure.result(), said + (said.ends_with(u'.') ? u" " : u". ") +
                                        u"Its spatial index " + index.text() +
                                        std::u16string(problem));
}

}  // namespace jvxhost
