#include "platform/library.h"

#include <dlfcn.h>

#include <algorithm>

#include "platform/com/activation.h"
#include "platform/path.h"

namespace {

void* OpenLibrary(std::u16string_view path, int flags) {
  const std::optional<std::string> file = ToPosixPath(path);
  return file ? dlopen(file->c_str(), RTLD_NOW | RTLD_LOCAL | flags) : nullptr;
}

[[noreturn]] void ThrowLoaderError(HRESULT result) {
  const char* message = dlerror();
  throw ComError(result, ToWindowsName(message ? message : ""));
}

}  // namespace

Library::Library(std::u16string_view path) {
  void* handle = OpenLibrary(path, 0);
  if (!handle) ThrowLoaderError(CO_E_DLLNOTFOUND);
  handle_.reset(handle, dlclose);
}

bool Library::IsLoaded(std::u16string_view path) {
  void* handle = OpenLibrary(path, RTLD_NOLOAD);
  if (handle) dlclose(handle);
  return handle != nullptr;
}

void* Library::FindExport(const char* name) const {
  void* function = dlsym(handle_.get(), name);
  if (!function) ThrowLoaderError(CO_E_ERRORINDLL);
  return function;
}

std::u16string_view LoadStringW(HMODULE module, uint32_t id) {
  const auto found = std::ranges::find(module->strings, id, &StringResource::id);
  return found == module->strings.end() ? u"" : found->text;
}
