// The way into the host for a program or a test. Paths are POSIX paths; failures are ComError, for
// DescribeFailure to word.
//
//   const auto workspace = OpenWorkspace(LoadDataSource("bin/libjvx.so"), "maps/town");
//   const auto roads = workspace->OpenClass(u"roads");
//   for (Cursor cursor(*roads); cursor.Next();) ...

#pragma once

#include <string_view>

#include "host/objects/cursor.h"
#include "host/objects/text.h"
#include "host/objects/workspace.h"

namespace host {

// Registers the host's classes and the plug-in library's, and makes the calling thread's workspace
// factory. The library stays loaded until CoFreeUnusedLibraries finds it unused.
ComPtr<IWorkspaceFactory> LoadDataSource(std::string_view library_path);

// `default_spatial_reference` is the code for the datasets that have no projection file.
ComPtr<Workspace> OpenWorkspace(const ComPtr<IWorkspaceFactory>& factory, std::string_view folder,
                                std::optional<int32_t> default_spatial_reference = std::nullopt);

}  // namespace host
