// A path map is a registry key that lets data move without a change to the files that name it. Each
// subkey is a node, which names a folder or, by one of these values, redirects:
//
//   MapTo                  the node to go on with
//   MapToFile:<file>       "<node>:<file>", to go on with for that one file
//   ExcludeFileMap:<file>  for that file, neither of the two is followed
//
// A walk gives nothing when a node or the folder is missing, or after 1024 redirections.

#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "base/config/registry_key.h"

namespace jvx {

// A value that needs more units, with its terminator, counts as absent.
inline constexpr size_t kPathMapTextSize = 256;

// The value `folder_value` of the node at which the walk ends.
std::optional<std::u16string> FollowMapToChain(const CVdRegKeyI& map, std::u16string_view start,
                                               std::u16string_view folder_value);
// That folder, joined with the name that the file has by then.
std::optional<std::u16string> FollowFileMapChain(const CVdRegKeyI& map, std::u16string_view start,
                                                 std::u16string_view folder_value,
                                                 std::u16string_view file);

}  // namespace jvx
