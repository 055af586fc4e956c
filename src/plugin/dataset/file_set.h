// The files that belong to a dataset beside its table or description, and the helpers that move
// them. Table datasets and network datasets use these alike.

#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "host/core/file_system_path.h"
#include "platform/hresult.h"
#include "plugin/file_names.h"

namespace jvx {

// Beside roads.jvx: the table and its companions, each named by replacing the extension.
inline constexpr std::array kTableFileExtensions = {kTableExtension,
                                                    kSpatialIndexExtension,
                                                    kTableDataExtension,
                                                    kIndexDescriptionExtension,
                                                    kProjectionContainerExtension,
                                                    kProjectionExtension};

enum class Transfer : bool { kRename, kCopy };

// The attributes of the file or folder at `path`; none when nothing is there. A file system that
// cannot tell throws ComError with 0x80040211, lest an operation pass over a file that is there.
std::optional<uint32_t> AttributesOfPresent(const FileSystemPath& path);

// Copies or renames the folder `source` with `folder_extension` to `target` with it, and names the
// new folder in the description of `target` with `description_extension`. A missing source folder
// is no failure. Throws ComError with 0x80040211 after undoing what it did.
void TransferCompanion(const FileSystemPath& source, const FileSystemPath& target,
                       std::u16string_view folder_extension,
                       std::u16string_view description_extension, Transfer transfer);

// The same, with the paths given whole.
void TransferCompanionFolder(const FileSystemPath& source_folder,
                             const FileSystemPath& target_folder,
                             const FileSystemPath& target_description,
                             std::u16string_view old_folder_name,
                             std::u16string_view new_folder_name, Transfer transfer);

// Replaces, on each line, the first place that names `old_name` as a whole file or folder name by
// `new_name`, and leaves every other byte as it is. The file is replaced in one step or not at
// all. Nothing happens when the names differ only in case. Throws ComError with 0x80040211.
void RewriteDescriptionFile(const FileSystemPath& file, std::u16string_view old_name,
                            std::u16string_view new_name);

// The folder of the first level's table of the network description at `description_path`: the
// table's path up to its last separator, or all of it without one. With `relative`, a folder
// inside the description's own folder is given relative to it, and that folder itself as the
// empty text. Throws the engine's exceptions for a description that cannot be read.
std::u16string GetNetworkSourceFolder(std::u16string_view description_path, bool relative);

// Whether `folder` lies inside `base`, and is not `base` itself. Either separator, case ignored;
// a "." or ".." in what follows `base` answers false.
bool IsStrictlyBelow(std::u16string_view folder, std::u16string_view base);

}  // namespace jvx
