// The machine settings through which a host program sizes what the library keeps of a network.
// The library reads them as a network opens, so a setting holds for the networks opened after it.

#pragma once

#include <cstdint>
#include <optional>

namespace host {

// The caches' size, in decoded blocks, that the library takes while "CacheSize" is not set.
inline constexpr uint32_t kDefaultNetworkCacheSize = 65536;

// Sets the library's "CacheSize"; none removes it. Throws ComError when the registry refuses.
void SetNetworkCacheSize(std::optional<uint32_t> size);

}  // namespace host
