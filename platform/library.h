// Shared libraries and their string resources.

#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

// Keeps a shared library loaded.
class Library {
 public:
  // Throws ComError with CO_E_DLLNOTFOUND and the loader's message.
  explicit Library(std::u16string_view path);

  // Throws ComError with CO_E_ERRORINDLL when the library does not export the function.
  template <typename Function>
  Function* Export(const char* name) const {
    return reinterpret_cast<Function*>(FindExport(name));
  }

  static bool IsLoaded(std::u16string_view path);

 private:
  void* FindExport(const char* name) const;

  std::shared_ptr<void> handle_;
};

struct StringResource {
  uint32_t id;
  std::u16string_view text;
};

// A module is known by the address of its resources, which GetModuleFileNameW accepts too.
struct ModuleResources {
  std::span<const StringResource> strings;
};
using HMODULE = const ModuleResources*;

// Empty when the module has no such string.
std::u16string_view LoadStringW(HMODULE module, uint32_t id);
