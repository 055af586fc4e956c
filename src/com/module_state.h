// What the library knows of itself. Any thread may use it.

#pragma once

#include <cstdint>
#include <string_view>

#include "platform/library.h"

namespace jvx {

HMODULE ModuleHandle();

enum class StringId : uint32_t {
  kOpenFailed = 3001,  // a format that takes the path
  kFeatureDatabase = 3004,
  kNativeTable = 3005,
  kFeatureClass = 3006,
  kFeatureDataset = 3007,
  kWorkspacePlural = 3010,
  kWorkspaceSingular = 3011,
  kNetworkDataset = 3015,
  kTable = 3016,
};

// From the host's translation of the library's resources, if it has one.
std::u16string_view LoadResourceString(StringId id);

// Counts the objects and server locks that keep the library loaded.
void LockModule();
void UnlockModule();
int32_t LiveObjectCount();

}  // namespace jvx
