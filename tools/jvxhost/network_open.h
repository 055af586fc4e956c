// Opening a network of the program's folder. Of a network that does not open, the library says
// only that the operation failed. This names the network and its folder instead, and the file to
// blame where the folder shows it without reading the description as a network would: a file that
// the description names and that lies past the host's limit (which throws as CheckLength does), is
// missing or cannot be read, a level without its weights or
// with weights that cannot be read, a description that is no XML at all, or a live-traffic file
// beside it that gives no feed folder; and last a description whose tags do not nest or whose root
// is no network's. The names are the description's attributes as
// XML reads them, with its escapes and without its comments, in UTF-8 or, after its byte order
// mark, UTF-16.

#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/api/network_dataset.h"
#include "host/core/file_system_path.h"
#include "host/objects/workspace.h"

namespace jvxhost {

// The description by which the library opens the network of that name, as it finds a dataset's
// file: the name in the folder where it ends in ".rs", else with ".rs" appended where that is
// there, else with its extension set to ".rs" where that is there. So "town", "Town" and "town.rs"
// are one network.
FileSystemPath NetworkDescription(std::u16string_view folder, std::u16string_view name);

// The topology files of the levels that the network's description names, in its order; none where
// there is no description that can be read.
std::vector<FileSystemPath> TopologyFiles(const std::u16string& folder, std::u16string_view name);

// Sets the library's cache size to the one that the request names, else to the one that the
// network's levels need (ChooseCacheSize), and opens the network. Throws ComError with the
// library's code when the network does not open.
ComPtr<INetworkDataset> OpenNetwork(host::Workspace& workspace, std::u16string_view name,
                                    std::optional<uint32_t> cache_size = std::nullopt);

}  // namespace jvxhost
