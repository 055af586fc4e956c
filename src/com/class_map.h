// The classes that a library serves, and the work behind its exported functions.

#pragma once

#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "com/class_factory.h"

namespace jvx {

enum class ThreadingModel { kApartment, kFree, kBoth };

struct ClassMapEntry {
  GUID clsid;
  std::u16string_view name;
  ComPtr<IClassFactory> class_object = nullptr;
  std::vector<GUID> categories = {};
  std::optional<GUID> extended_errors = std::nullopt;
  ThreadingModel threading_model = ThreadingModel::kApartment;
  // The entry is no class: it stands for its first category, which `name` describes.
  bool category_only = false;
};

using ClassMap = std::span<const ClassMapEntry>;

template <typename T>
ClassMapEntry MakeClassMapEntry(std::vector<GUID> categories = {},
                                ComPtr<IClassFactory> class_object = MakeCom<ClassFactory<T>>()) {
  return {T::kIdentity.clsid.value(), T::kIdentity.name, std::move(class_object),
          std::move(categories)};
}

// CLASS_E_CLASSNOTAVAILABLE, with `out` untouched, for a class that is not in the map.
HRESULT GetClassObject(ClassMap map, const GUID& clsid, const GUID& iid, void** out);
// Drops the calling thread's unused singletons, then answers S_OK if no object is left.
HRESULT CanUnloadNow(ClassMap map);

inline constexpr HRESULT SELFREG_E_CLASS = MakeHResult(0x80040201);

// Both stop at the first entry that fails: with SELFREG_E_CLASS for its keys, and with E_FAIL for
// its categories or extended errors. Removing a class that is not registered succeeds.
HRESULT RegisterClassMap(ClassMap map) noexcept;
HRESULT UnregisterClassMap(ClassMap map) noexcept;

}  // namespace jvx
