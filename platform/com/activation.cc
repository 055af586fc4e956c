#include "platform/com/activation.h"

#include <cstdio>
#include <map>
#include <mutex>
#include <vector>

#include "platform/com/categories.h"
#include "platform/library.h"
#include "platform/registry.h"

namespace {

class FunctionClassObject final : public Implements<ComObject, IClassFactory> {
 public:
  explicit FunctionClassObject(CreateInstanceFunction create) : create_(create) {}

  HRESULT CreateInstance(IUnknown* outer, const GUID& iid, void** out) override {
    return create_(outer, iid, out);
  }
  HRESULT LockServer(int32_t) override { return S_OK; }

 private:
  CreateInstanceFunction create_;
};

struct ClassTable {
  std::recursive_mutex mutex;  // a library may ask for classes while it loads or unloads
  std::vector<const ClassRegistration*> registrations;
  std::map<std::u16string, Library> libraries;
};

// Never destroyed: objects of a loaded library may still be released while the process ends.
ClassTable& TheClassTable() {
  static ClassTable& table = *new ClassTable;
  return table;
}

std::optional<std::u16string> ClassSetting(const GUID& clsid, const std::u16string& subkey) {
  const auto key =
      RegistryKey(RegistryRoot::kClassesRoot).Open(u"CLSID\\" + FormatGuid(clsid) + u'\\' + subkey);
  const auto value = key ? key->QueryValue(u"") : std::nullopt;
  return value ? value->AsString() : std::nullopt;
}

}  // namespace

ClassRegistration::ClassRegistration(const GUID& clsid, ComPtr<IClassFactory> class_object)
    : clsid_(clsid), class_object_(std::move(class_object)) {
  const std::lock_guard lock(TheClassTable().mutex);
  TheClassTable().registrations.insert(TheClassTable().registrations.begin(), this);
}

ClassRegistration::~ClassRegistration() {
  const std::lock_guard lock(TheClassTable().mutex);
  std::erase(TheClassTable().registrations, this);
}

ComPtr<IClassFactory> MakeClassObject(CreateInstanceFunction create) {
  return MakeCom<FunctionClassObject>(create);
}

HRESULT CoGetClassObject(const GUID& clsid, uint32_t context, const GUID& iid, void** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  if (!(context & CLSCTX_INPROC_SERVER)) return REGDB_E_CLASSNOTREG;

  return CatchComErrors([&] {
    ClassTable& table = TheClassTable();
    const std::lock_guard lock(table.mutex);
    for (const ClassRegistration* entry : table.registrations) {
      if (entry->clsid_ == clsid) return entry->class_object_->QueryInterface(iid, out);
    }
    if (clsid == CLSID_StdComponentCategoriesMgr) {
      return MakeClassObject(CreateCategoriesManager)->QueryInterface(iid, out);
    }
    const std::optional<std::u16string> path = ClassSetting(clsid, u"InprocServer32");
    if (!path) return REGDB_E_CLASSNOTREG;
    const Library& server = table.libraries.try_emplace(*path, *path).first->second;
    return server.Export<HRESULT(const GUID&, const GUID&, void**)>("DllGetClassObject")(clsid, iid,
                                                                                         out);
  });
}

HRESULT CoCreateInstance(const GUID& clsid, IUnknown* outer, uint32_t context, const GUID& iid,
                         void** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  ComPtr<IClassFactory> factory;
  const HRESULT result = CoGetClassObject(clsid, context, IClassFactory::kIid, factory.PutVoid());
  return FAILED(result) ? result : factory->CreateInstance(outer, iid, out);
}

void CoFreeUnusedLibraries() {
  const std::lock_guard lock(TheClassTable().mutex);
  std::erase_if(
      TheClassTable().libraries, [](const std::pair<const std::u16string, Library>& entry) {
        return CatchComErrors(
                   [&] { return entry.second.Export<HRESULT()>("DllCanUnloadNow")(); }) == S_OK;
      });
}

std::u16string FormatGuid(const GUID& guid) {
  const auto& tail = guid.Data4;
  std::array<char, 40> text = {};
  const int length =
      std::snprintf(text.data(), text.size(), "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}",
                    guid.Data1, guid.Data2, guid.Data3, tail[0], tail[1], tail[2], tail[3], tail[4],
                    tail[5], tail[6], tail[7]);
  return {text.begin(), text.begin() + length};
}

std::optional<std::u16string> ProgIDFromCLSID(const GUID& clsid) {
  return ClassSetting(clsid, u"ProgID");
}
