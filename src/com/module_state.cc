/*
 * Holds the library's built-in strings and its count of live objects. The address of the string
 * table doubles as the module handle, so it stays the same for as long as the library is loaded.
 */
#include "com/module_state.h"

#include <atomic>

#include "host/core/locale.h"

namespace jvx {
namespace {

constexpr StringResource Resource(StringId id, std::u16string_view text) {
  return {static_cast<uint32_t>(id), text};
}

constexpr StringResource kStrings[] = {
    Resource(StringId::kOpenFailed, u"Failed to open jvx file (%s)."),
    Resource(StringId::kFeatureDatabase, u"JVX Feature Database"),
    Resource(StringId::kNativeTable, u"JVX Table"),
    Resource(StringId::kFeatureClass, u"JVX Feature Class"),
    Resource(StringId::kFeatureDataset, u"JVX Feature Dataset"),
    Resource(StringId::kWorkspacePlural, u"JVX Data"),
    Resource(StringId::kWorkspaceSingular, u"JVX Data"),
    Resource(StringId::kNetworkDataset, u"JVX Network Dataset"),
    Resource(StringId::kTable, u"JVX Table"),
};
constexpr ModuleResources kResources = {kStrings};

// Atomic, because objects on different threads may come and go at once.
std::atomic<int32_t> live_objects = 0;

}  // namespace

HMODULE ModuleHandle() { return &kResources; }

std::u16string_view LoadResourceString(StringId id) {
  // Looked up once, at the first call, and kept from then on. If it is null, the built-in strings
  // serve instead.
  static const HMODULE kTranslation = WEXOLocale::LoadLocalizedRes(ModuleHandle());
  return LoadStringW(kTranslation ? kTranslation : ModuleHandle(), static_cast<uint32_t>(id));
}

void LockModule() { ++live_objects; }
void UnlockModule() { --live_objects; }
int32_t LiveObjectCount() { return live_objects; }

}  // namespace jvx
