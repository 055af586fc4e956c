/*
 * Sets up registry values for the length of a scope: both setters end in creating the key and
 * writing a value under it, below the local machine root unless another is given, and the
 * destructor undoes it all.
 */
#pragma once

#include <string_view>

#include "platform/registry.h"

// Leaves the registry empty, and the installation key unset, when it ends.
class ScopedRegistry {
 public:
  ScopedRegistry() = default;
  // Copying is deleted because the end of one copy would clear the registry while another is still
  // in use.
  ScopedRegistry(const ScopedRegistry&) = delete;
  ScopedRegistry& operator=(const ScopedRegistry&) = delete;
  ~ScopedRegistry() {
    ClearRegistry();
    SetInstallationKey(kHostVendorKey);
  }

  void Set(std::u16string_view key, std::u16string_view name, const RegistryValue& value,
           RegistryRoot root = RegistryRoot::kLocalMachine) const {
    RegistryKey(root).Create(key)->SetValue(name, value);
  }
  void Set(std::u16string_view key, std::u16string_view name, std::u16string_view text,
           RegistryRoot root = RegistryRoot::kLocalMachine) const {
    Set(key, name, RegistryValue::String(text), root);
  }
};
