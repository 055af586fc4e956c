// The library's entry points. Loading it starts the XML library and builds the class map;
// unloading it destroys the map, with the library's other statics every thread's data, and stops
// the XML library once no parser is left.

#include "base/config/xml.h"
#include "module/class_object_map.h"

namespace {

const jvx::XmlLibrary kXmlLibrary;
const std::vector<jvx::ClassMapEntry> kClassObjectMap = jvx::MakeClassObjectMap();

}  // namespace

#pragma GCC visibility push(default)
extern "C" {

HRESULT DllGetClassObject(const GUID& clsid, const GUID& iid, void** out) {
  return jvx::GetClassObject(kClassObjectMap, clsid, iid, out);
}

HRESULT DllCanUnloadNow() { return jvx::CanUnloadNow(kClassObjectMap); }

HRESULT wexoDllRegisterServer() { return jvx::RegisterClassMap(kClassObjectMap); }
HRESULT wexoDllUnregisterServer() { return jvx::UnregisterClassMap(kClassObjectMap); }

// Only the host's installer registers the library, through the two above.
HRESULT DllRegisterServer() { return S_OK; }
HRESULT DllUnregisterServer() { return S_OK; }

}  // extern "C"
#pragma GCC visibility pop
