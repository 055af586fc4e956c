#include <algorithm>
#include <string>

#include "com/class_map.h"
#include "host/core/services.h"
#include "platform/com/activation.h"
#include "platform/com/categories.h"
#include "platform/path.h"
#include "platform/registry.h"

namespace jvx {
namespace {

constexpr std::u16string_view kLibraryName = u"wexoDataSourcesFile";
constexpr char16_t kVersionSuffix[] = u".1";
constexpr GUID kTypeLibrary = MakeGuid("1CE6AC65-43F5-4529-8FC0-D7ED298E4F1A");
constexpr uint32_t kCategoryLocale = 1033;

std::u16string_view NameOf(ThreadingModel model) {
  if (model == ThreadingModel::kFree) return u"Free";
  return model == ThreadingModel::kBoth ? u"Both" : u"Apartment";
}

std::u16string ClassKey(const GUID& clsid) { return u"CLSID\\" + FormatGuid(clsid); }

std::u16string ProgId(std::u16string_view library, const ClassMapEntry& entry) {
  return std::u16string(library).append(u".").append(entry.name);
}

bool WriteValue(std::u16string_view path, std::u16string_view text, std::u16string_view name = {}) {
  const auto key = RegistryKey(RegistryRoot::kClassesRoot).Create(MapRegistryRoot(path).path);
  return key && key->SetValue(name, RegistryValue::String(text));
}

bool DeleteKeyTree(std::u16string_view path) {
  return RegistryKey(RegistryRoot::kClassesRoot).DeleteTree(MapRegistryRoot(path).path);
}

template <typename Operation, typename... Arguments>
HRESULT CallCategoriesManager(Operation operation, const Arguments&... arguments) {
  ComPtr<ICatRegister> manager;
  const HRESULT result = QmCreateInstance(CLSID_StdComponentCategoriesMgr, nullptr, CLSCTX_ALL,
                                          ICatRegister::kIid, manager.PutVoid());
  return FAILED(result) ? result : ((*manager).*operation)(arguments...);
}

template <typename Operation>
bool ChangeCategories(Operation operation, const GUID& clsid, std::span<const GUID> categories) {
  return std::ranges::all_of(categories, [&](const GUID& category) {
    return SUCCEEDED(CallCategoriesManager(operation, clsid, 1u, &category));
  });
}

// The class may have been registered under another library's name.
bool RemoveClassKeys(const ClassMapEntry& entry) {
  const std::optional<std::u16string> registered = ProgIDFromCLSID(entry.clsid);
  if (!registered) return true;
  const std::u16string prog_id = ProgId(registered->substr(0, registered->find(u'.')), entry);
  return DeleteKeyTree(ClassKey(entry.clsid)) && DeleteKeyTree(prog_id) &&
         DeleteKeyTree(prog_id + kVersionSuffix);
}

bool RegisterInprocServer(const ClassMapEntry& entry, std::u16string_view prog_id) {
  RemoveClassKeys(entry);
  const std::optional<std::u16string> library = GetModuleFileNameW(ModuleHandle());
  const std::u16string server = ClassKey(entry.clsid) + u"\\InprocServer32";
  return library && WriteValue(ClassKey(entry.clsid), prog_id) && WriteValue(server, *library) &&
         WriteValue(server, NameOf(entry.threading_model), u"ThreadingModel");
}

bool RegisterProgId(const ClassMapEntry& entry) {
  const std::u16string prog_id = ProgId(kLibraryName, entry);
  const std::u16string versioned = prog_id + kVersionSuffix;
  const std::u16string clsid = FormatGuid(entry.clsid);
  const std::u16string key = ClassKey(entry.clsid);
  return RegisterInprocServer(entry, prog_id) && WriteValue(prog_id, prog_id) &&
         WriteValue(prog_id + u"\\CLSID", clsid) && WriteValue(prog_id + u"\\CurVer", versioned) &&
         WriteValue(versioned, prog_id) && WriteValue(versioned + u"\\CLSID", clsid) &&
         WriteValue(key + u"\\VersionIndependentProgID", prog_id) &&
         WriteValue(key + u"\\ProgID", versioned) &&
         WriteValue(key + u"\\TypeLib", FormatGuid(kTypeLibrary)) &&
         ChangeCategories(&ICatRegister::RegisterClassImplCategories, entry.clsid,
                          {&CATID_Programmable, 1});
}

bool RegisterExtendedErrors(const GUID& clsid, const GUID& service) {
  return WriteValue(ClassKey(clsid) + u"\\ExtendedErrors\\" + FormatGuid(service),
                    ProgIDFromCLSID(service).value_or(u"Error Lookup Service"));
}

HRESULT Register(const ClassMapEntry& entry) {
  if (entry.category_only) {
    CATEGORYINFO category = {entry.categories.at(0), kCategoryLocale};
    entry.name.copy(category.szDescription.data(), category.szDescription.size() - 1);
    return CallCategoriesManager(&ICatRegister::RegisterCategories, 1u, &category);
  }
  if (!RegisterProgId(entry)) return SELFREG_E_CLASS;
  const bool registered =
      ChangeCategories(&ICatRegister::RegisterClassImplCategories, entry.clsid, entry.categories) &&
      (!entry.extended_errors || RegisterExtendedErrors(entry.clsid, *entry.extended_errors));
  return registered ? S_OK : E_FAIL;
}

HRESULT Unregister(const ClassMapEntry& entry) {
  if (entry.category_only) {
    return CallCategoriesManager(&ICatRegister::UnRegisterCategories, 1u, &entry.categories.at(0));
  }
  if (!ChangeCategories(&ICatRegister::UnRegisterClassImplCategories, entry.clsid,
                        entry.categories)) {
    return E_FAIL;
  }
  return RemoveClassKeys(entry) ? S_OK : SELFREG_E_CLASS;
}

HRESULT Walk(ClassMap map, HRESULT (*step)(const ClassMapEntry&)) {
  return CatchComErrors([&] {
    for (const ClassMapEntry& entry : map) ThrowIfFailed(step(entry));
    return S_OK;
  });
}

}  // namespace

HRESULT RegisterClassMap(ClassMap map) noexcept { return Walk(map, Register); }
HRESULT UnregisterClassMap(ClassMap map) noexcept { return Walk(map, Unregister); }

}  // namespace jvx
