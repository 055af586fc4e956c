/*
 * Recognises workspace files by extension alone, without opening them. FolderHoldsWorkspace reads
 * the disk, while the other checks walk the host's file list through NextEntry. That list has a
 * single position, so each walk starts with Reset, and both IsDirectory and Remove concern the
 * entry fetched last.
 */
#include "plugin/workspace/recognition.h"

#include <optional>
#include <set>
#include <string>

#include "platform/com/calls.h"
#include "plugin/file_names.h"

namespace jvx {
namespace {

struct ListEntry {
  FileSystemPath path;
  bool is_folder;

  // A folder does not count, even if its name ends in the extension.
  bool IsFileWith(std::u16string_view extension) const {
    return !is_folder && HasExtension(path.text(), extension);
  }
};

std::optional<ListEntry> NextEntry(IFileNameList& files) {
  Bstr name;
  if (files.Next(name.Put()) != S_OK) return std::nullopt;
  return ListEntry{FileSystemPath(name.view()), Ask(&files, &IFileNameList::IsDirectory)};
}

// Compared with regard to case.
using BaseNames = std::set<std::u16string, std::less<>>;

bool IsCompanion(const ListEntry& entry, const BaseNames& datasets) {
  std::u16string_view base = entry.path.GetBaseName();
  std::span<const std::u16string_view> extensions = kCompanionExtensions;
  // Handles companions named after the full table file. For table `roads`, a file named `roads`,
  // table extension, suffix has the base name `roads` plus table extension; cutting that off
  // leaves `roads` to look up.
  if (HasExtension(base, kTableExtension)) {
    base.remove_suffix(kTableExtension.size());
    extensions = kCompanionSuffixes;
  } else if (entry.is_folder) {
    extensions = kCompanionFolderExtensions;
  }
  return datasets.contains(base) && HasAnyExtension(entry.path.text(), extensions);
}

}  // namespace

DirectoryCursor ListByExtension(std::u16string_view folder, std::u16string_view extension) {
  return {folder, std::u16string(u"*").append(extension)};
}

bool FolderHoldsWorkspace(std::u16string_view folder) {
  return !ListByExtension(folder, kTableExtension).empty() ||
         !ListByExtension(folder, kNetworkExtension).empty() ||
         !ListByExtension(folder, kTimedDataExtension).empty();
}

bool ListHoldsTable(IFileNameList& files) {
  ThrowIfFailed(files.Reset());
  while (const auto entry = NextEntry(files)) {
    if (entry->IsFileWith(kTableExtension)) return true;
  }
  return false;
}

bool RemoveWorkspaceFiles(IFileNameList& files) {
  BaseNames datasets;
  ThrowIfFailed(files.Reset());
  // The first pass collects the dataset names and the second removes companions, since a companion
  // may stand in the list before its dataset.
  while (const auto entry = NextEntry(files)) {
    if (!entry->IsFileWith(kTableExtension) && !entry->IsFileWith(kNetworkExtension)) continue;
    datasets.emplace(entry->path.GetBaseName());
    ThrowIfFailed(files.Remove());
  }
  if (datasets.empty()) return false;

  ThrowIfFailed(files.Reset());
  while (const auto entry = NextEntry(files)) {
    if (IsCompanion(*entry, datasets)) ThrowIfFailed(files.Remove());
  }
  return true;
}

}  // namespace jvx
