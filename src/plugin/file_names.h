// The names of a dataset's files.

#pragma once

#include <array>
#include <span>
#include <string_view>

#include "host/core/file_system_path.h"
#include "platform/com/bstr.h"

namespace jvx {

inline constexpr std::u16string_view kTableExtension = u".jvx";
inline constexpr std::u16string_view kSpatialIndexExtension = u".jvi";
// A companion of the table that the library does not read.
inline constexpr std::u16string_view kTableDataExtension = u".jvd";
// The index folder, and the file that describes it.
inline constexpr std::u16string_view kIndexFolderExtension = u".idx";
inline constexpr std::u16string_view kIndexDescriptionExtension = u".idi";
inline constexpr std::u16string_view kProjectionContainerExtension = u".mpa";
inline constexpr std::u16string_view kNetworkExtension = u".rs";
inline constexpr std::u16string_view kNetworkFolderExtension = u".rsx";
inline constexpr std::u16string_view kTimedDataExtension = u".rdc";
inline constexpr std::u16string_view kProjectionExtension = u".prj";
inline constexpr std::u16string_view kMetadataExtension = u".xml";

// Beside roads.jvx: files such as roads.jvi, files such as roads.jvx.xml, and folders.
inline constexpr auto kCompanionExtensions = std::to_array<std::u16string_view>(
    {kSpatialIndexExtension, kTableDataExtension, kIndexDescriptionExtension, kNetworkExtension,
     kProjectionContainerExtension, kProjectionExtension, kTimedDataExtension});
inline constexpr std::array kCompanionSuffixes = {kMetadataExtension, kProjectionExtension};
inline constexpr std::array kCompanionFolderExtensions = {kIndexFolderExtension,
                                                          kNetworkFolderExtension};

// Extensions are compared without regard to case.
bool HasExtension(std::u16string_view name, std::u16string_view extension);
bool HasAnyExtension(std::u16string_view name, std::span<const std::u16string_view> extensions);
// Whether it names a table file or a time-dependent data file.
bool IsDatasetFileName(std::u16string_view name);

// The file of the dataset `name`. The extension is appended unless the name has it, so that
// "city.v2" is city.v2.rs; city.rs serves only when that file does not exist and this one does.
FileSystemPath LocateDatasetFile(std::u16string_view folder, std::u16string_view name,
                                 std::u16string_view extension);

// Whether `name` leads from a folder to an entry inside it, or inside one of its subfolders: names
// separated by '\' or '/', none of them empty, "." or "..", and none with a colon, which makes a
// drive of what stands before it. So nothing that starts at a root, a drive or a share, and no step
// up, also where it would come back. The empty name counts as within: what stands for it, such as
// the file ".jvx", lies in the folder; callers that take no empty name refuse it first.
bool IsNameWithinFolder(std::u16string_view name);
// Whether `name` names an entry of the folder itself: a name within it that leads into no
// subfolder.
bool IsEntryName(std::u16string_view name);

// For a name that the host chooses for a new file or folder. Throws ComError: E_POINTER when it is
// null or empty, E_INVALIDARG when it is more or other than one entry name.
std::u16string_view CheckNewName(LPCOLESTR name);

}  // namespace jvx
