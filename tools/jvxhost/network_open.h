// Opening a network of the program's folder. Of a network that does not open, the library says
// only that the operation failed. This names the network and its folder instead, and the file to
// blame where the folder shows it without reading the description as a network would: a file that
// the description names and that is missing or cannot be read, a level without its weights or
// with weights that cannot be read, a description that is no XML at all, or a live-traffic file
// beside it that gives no feed folder. The names are the description's attributes as XML reads
// them, with its escapes and without its comments.

#pragma once

#include <string_view>

#include "host/api/network_dataset.h"
#include "host/objects/workspace.h"

namespace jvxhost {

// Throws ComError with the library's code when the network does not open.
ComPtr<INetworkDataset> OpenNetwork(host::Workspace& workspace, std::u16string_view name);

}  // namespace jvxhost
