// Telling a workspace from other folders. These throw ComError when the host's list fails.

#pragma once

#include <string_view>

#include "host/api/collections.h"
#include "host/core/files.h"

namespace jvx {

DirectoryCursor ListByExtension(std::u16string_view folder, std::u16string_view extension);

// Whether it holds a table, a network description or time-dependent data.
bool FolderHoldsWorkspace(std::u16string_view folder);
bool ListHoldsTable(IFileNameList& files);

// Removes tables, network descriptions and their companions, so that the host does not show these
// as datasets of their own. False when there is no table or description.
bool RemoveWorkspaceFiles(IFileNameList& files);

}  // namespace jvx
