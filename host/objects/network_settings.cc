/*
 * Makes one registry change for the whole machine and reduces its steps to a single outcome.
 */
#include "host/objects/network_settings.h"

#include <string_view>

#include "platform/com/com_error.h"
#include "platform/registry.h"

namespace host {
namespace {

constexpr std::u16string_view kNetworkSettingsKey = u"SOFTWARE\\WEXO\\JVX\\Network";
constexpr std::u16string_view kCacheSizeValue = u"CacheSize";

}  // namespace

void SetNetworkCacheSize(std::optional<uint32_t> size) {
  const std::optional<RegistryKey> settings =
      RegistryKey(RegistryRoot::kLocalMachine).Create(kNetworkSettingsKey);
  // Without the key nothing else is tried. A failed delete still counts as done when the value
  // cannot be queried afterwards, so removing an absent setting succeeds.
  const bool done =
      settings &&
      (size ? settings->SetValue(kCacheSizeValue, RegistryValue::Dword(*size))
            : settings->DeleteValue(kCacheSizeValue) || !settings->QueryValue(kCacheSizeValue));
  if (!done) throw ComError(E_FAIL, u"The network's cache size cannot be set.");
}

}  // namespace host
