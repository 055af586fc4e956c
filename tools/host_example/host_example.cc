// The least a host does to read JVX tables: load libjvx.so, register it, take its workspace factory
// from DllGetClassObject, open a folder and walk the rows of one class.
//
//   host_example LIBRARY FOLDER DATASET [WHERE]
//
// Prints each dataset of the folder, then the object id and the text fields of each row of DATASET
// that meets WHERE.

#include <iostream>
#include <string>

#include "host/objects/classes.h"
#include "host/objects/data_source.h"
#include "platform/library.h"
#include "platform/path.h"
#include "platform/registry.h"

namespace {

// The workspace factory as the library registers it, under its version-independent name.
constexpr std::u16string_view kFactoryClassKey = u"wexoDataSourcesFile.JVXWorkspaceFactory\\CLSID";

GUID RegisteredFactoryClass() {
  const auto key = RegistryKey(RegistryRoot::kClassesRoot).Open(kFactoryClassKey);
  const auto value = key ? key->QueryValue(u"") : std::nullopt;
  const auto text = value ? value->AsString() : std::nullopt;
  const auto clsid = text ? ParseGuid<char16_t>(*text) : std::nullopt;
  if (!clsid) throw ComError(REGDB_E_CLASSNOTREG, u"The library registers no workspace factory.");
  return *clsid;
}

void PrintRows(const std::string& library_path, const std::string& folder,
               const std::string& dataset, const std::string& where) {
  host::RegisterHostClasses();  // the property sets, names and geometries that the library asks for
  const Library library(ToWindowsPath(library_path));
  ThrowIfFailed(library.Export<HRESULT()>("wexoDllRegisterServer")());

  using GetClassObject = HRESULT(const GUID&, const GUID&, void**);
  ComPtr<IClassFactory> class_object;
  ThrowIfFailed(library.Export<GetClassObject>("DllGetClassObject")(
      RegisteredFactoryClass(), IClassFactory::kIid, class_object.PutVoid()));
  ComPtr<IWorkspaceFactory> factory;
  ThrowIfFailed(class_object->CreateInstance(nullptr, IWorkspaceFactory::kIid, factory.PutVoid()));

  const ComPtr<host::Workspace> workspace = host::OpenWorkspace(factory, folder);
  for (const host::DatasetSummary& summary : workspace->ListDatasets()) {
    std::cout << host::ToUtf8(summary.name) << "  " << host::ToUtf8(summary.kind) << '\n';
  }

  const ComPtr<host::Table> table = workspace->OpenClass(host::FromUtf8(dataset));
  for (host::Cursor cursor(*table, {.where = host::FromUtf8(where)}); cursor.Next();) {
    std::cout << cursor.object_id();
    for (const host::FieldInfo& field : cursor.fields()) {
      const VARIANT& value = cursor.value(field);
      if (value.vt != VT_BSTR) continue;
      std::cout << "  " << host::ToUtf8({value.bstrVal, SysStringLen(value.bstrVal)});
    }
    std::cout << '\n';
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4 || argc > 5) {
    std::cerr << "Usage: host_example LIBRARY FOLDER DATASET [WHERE]\n";
    return 2;
  }
  try {
    PrintRows(argv[1], argv[2], argv[3], argc == 5 ? argv[4] : "");
    return 0;
  } catch (const ComError& error) {
    std::cerr << "host_example: " << host::DescribeFailure(error) << '\n';
    return 1;
  }
}
