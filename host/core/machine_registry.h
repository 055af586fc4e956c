// The machine's settings, as the host reads them. A key closes itself.

#pragma once

#include <optional>
#include <string_view>

#include "platform/registry.h"

namespace WEXO_HKLM {

// Opens a key below HKEY_LOCAL_MACHINE for RegistryKey::QueryValue.
inline std::optional<RegistryKey> XMLRegOpenKeyExW(std::u16string_view path) {
  return RegistryKey(RegistryRoot::kLocalMachine).Open(path);
}

}  // namespace WEXO_HKLM
