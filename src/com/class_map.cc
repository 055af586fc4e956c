/*
 * Serves class lookups and the unload query by walking the map from its front, so the first entry
 * with a matching identifier wins.
 */
#include "com/class_map.h"

namespace jvx {

HRESULT GetClassObject(ClassMap map, const GUID& clsid, const GUID& iid, void** out) {
  for (const ClassMapEntry& entry : map) {
    if (entry.clsid == clsid && !entry.category_only) {
      return entry.class_object->QueryInterface(iid, out);
    }
  }
  return CLASS_E_CLASSNOTAVAILABLE;
}

HRESULT CanUnloadNow(ClassMap map) {
  for (const ClassMapEntry& entry : map) {
    // The drop comes before the count, which it can lower.
    if (const auto singleton = entry.class_object.TryAs<ISingleton>()) {
      singleton->DropThreadInstance();
    }
  }
  return LiveObjectCount() > 0 ? S_FALSE : S_OK;
}

}  // namespace jvx
