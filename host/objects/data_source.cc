#include "host/objects/data_source.h"

#include <mutex>

#include "host/objects/classes.h"
#include "platform/library.h"
#include "platform/path.h"
#include "platform/registry.h"

namespace host {
namespace {

template <typename Interface>
ComPtr<Interface> Create(const GUID& clsid) {
  ComPtr<Interface> object;
  ThrowIfFailed(CoCreateInstance(clsid, nullptr, CLSCTX_ALL, Interface::kIid, object.PutVoid()));
  return object;
}

GUID FindRegisteredClass(const GUID& category) {
  const std::u16string mark = u"\\Implemented Categories\\" + FormatGuid(category);
  if (const auto classes = RegistryKey(RegistryRoot::kClassesRoot).Open(u"CLSID")) {
    for (const std::u16string& name : classes->SubKeyNames()) {
      const std::optional<GUID> clsid = ParseGuid<char16_t>(name);
      if (clsid && classes->Open(name + mark)) return *clsid;
    }
  }
  throw ComError(REGDB_E_CLASSNOTREG, u"The library registers no workspace factory.");
}

}  // namespace

ComPtr<IWorkspaceFactory> LoadDataSource(std::string_view library_path) {
  RegisterHostClasses();
  // Registration removes a class's keys before it writes them again, so a thread that registers
  // while another registers or looks the factory up takes that thread's keys away.
  static std::mutex loading;
  const std::lock_guard lock(loading);
  // Held until the class table has its own hold, so that the library is loaded only once.
  const Library library(ToWindowsPath(library_path));
  ThrowIfFailed(library.Export<HRESULT()>("wexoDllRegisterServer")());
  return Create<IWorkspaceFactory>(FindRegisteredClass(kWorkspaceFactoryCategory));
}

ComPtr<Workspace> OpenWorkspace(const ComPtr<IWorkspaceFactory>& factory, std::string_view folder,
                                std::optional<int32_t> default_spatial_reference) {
  const auto properties = Create<IPropertySet>(kPropertySetClass);
  ThrowIfFailed(properties->SetProperty(kDatabaseProperty, Variant(ToWindowsPath(folder))));
  if (default_spatial_reference) {
    ThrowIfFailed(properties->SetProperty(kDefaultSpatialReferenceProperty,
                                          Variant(*default_spatial_reference)));
  }
  return Workspace::From(Ask(factory, &IWorkspaceFactory::Open, properties.get(), 0));
}

}  // namespace host
