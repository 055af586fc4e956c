// The library's entry points. Loading it starts the XML library and builds the class map;
// unloading it destroys the map, with the library's other statics every thread's data. The XML
// library stops once no parser is left, when the host asks whether this library can go or as it
// unloads.

#include "base/config/xml_library.h"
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

// Only once no object lives does the XML library stop; where it goes on running on the memory that
// this library gave it, for a host that reads XML too, this library stays.
HRESULT DllCanUnloadNow() {
  const HRESULT answer = jvx::CanUnloadNow(kClassObjectMap);
  return answer == S_OK && !kXmlLibrary.EndForUnload() ? S_FALSE : answer;
}

HRESULT wexoDllRegisterServer() { return jvx::RegisterClassMap(kClassObjectMap); }
HRESULT wexoDllUnregisterServer() { return jvx::UnregisterClassMap(kClassObjectMap); }

// Only the host's installer registers the library, through the two above.
HRESULT DllRegisterServer() { return S_OK; }
HRESULT DllUnregisterServer() { return S_OK; }

}  // extern "C"
#pragma GCC visibility pop
