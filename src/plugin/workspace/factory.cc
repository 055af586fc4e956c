/*
 * Presents folders to the host as workspaces: it recognizes them, creates them and opens a helper
 * object for each. On construction it takes over the host's locale and aggregates the host's own
 * workspace factory, which then answers the interfaces that this class lacks. Methods that can
 * throw run their work inside `Guard` or `Answer`, so that failures reach the host as result
 * codes.
 */
#include "plugin/workspace/factory.h"

#include <array>
#include <new>

#include "base/text/thread_locale.h"
#include "com/host_objects.h"
#include "com/module_state.h"
#include "host/core/locale.h"
#include "platform/file_system.h"
#include "platform/last_error.h"
#include "platform/path.h"
#include "plugin/file_names.h"
#include "plugin/workspace/helper.h"
#include "plugin/workspace/recognition.h"

namespace jvx {
namespace {

// `GetLocaleInfoW` returns 0 on failure, which becomes an empty text; otherwise the text ends at
// the terminator that the call writes.
std::u16string LocaleText(LCID locale, LCTYPE type) {
  std::array<char16_t, MAX_PATH> buffer = {};
  return GetLocaleInfoW(locale, type, buffer.data(), buffer.size()) > 0 ? buffer.data() : u"";
}

void AdoptHostLocale() {
  WEXOLocale::SetLocale(0);
  const LCID locale = WEXOLocale::GetLocale();
  // Language and country follow the host's locale, but the code page is that of the system: a
  // value of "1252" becomes "windows-1252", and a failed lookup leaves the name empty.
  const std::u16string code_page = LocaleText(LOCALE_SYSTEM_DEFAULT, LOCALE_IDEFAULTANSICODEPAGE);
  SetThreadLocaleNames(LocaleText(locale, LOCALE_SISO639LANGNAME),
                       LocaleText(locale, LOCALE_SISO3166CTRYNAME),
                       code_page.empty() ? u"" : u"windows-" + code_page);
}

// An empty result marks a type without a description, which `GetDatasetDescription` turns into a
// null string.
std::u16string_view DescriptionOf(DatasetType type) {
  switch (type) {
    case DatasetType::kFeatureDataset:
      return LoadResourceString(StringId::kFeatureDataset);
    case DatasetType::kFeatureClass:
      return LoadResourceString(StringId::kFeatureClass);
    case DatasetType::kTable:
      return LoadResourceString(StringId::kTable);
    case DatasetType::kNetworkDataset:
      return LoadResourceString(StringId::kNetworkDataset);
    default:
      return {};
  }
}

// Gives the answer twice, in `out` and as S_OK or S_FALSE. S_FALSE also counts as success, so a
// caller that tests only for failure must read `out`. `out` must not be null; the callers check it
// first.
HRESULT AnswerTest(VARIANT_BOOL* out, bool found) {
  *out = ToVariantBool(found);
  return found ? S_OK : S_FALSE;
}

}  // namespace

JVXWorkspaceFactory::JVXWorkspaceFactory(DatasetMakers makers)
    : Implements(kIdentity), makers_(std::move(makers)) {
  AdoptHostLocale();
  // Without the host's part the factory still works through its own interfaces; but memory that
  // runs out while it is made would leave a factory that answers less than it should.
  const HRESULT host_part = CatchComErrors([&] {
    // The host's object gets this factory's controlling unknown as its outer object, so that both
    // appear to the host as one COM object with one identity.
    aggregated_ = CreateHostObject(kPlugInWorkspaceFactoryClass, controlling_unknown());
    return S_OK;
  });
  // Any other failure is accepted and leaves `aggregated_` null, which `QueryOwnInterface` allows
  // for.
  if (host_part == E_OUTOFMEMORY) throw std::bad_alloc();
}

HRESULT JVXWorkspaceFactory::QueryOwnInterface(const GUID& iid, void** out) {
  const HRESULT result = Implements::QueryOwnInterface(iid, out);
  // The host's part is asked only after E_NOINTERFACE, so an interface that both implement is
  // answered by this class. Any other failure is passed on as it is.
  return result == E_NOINTERFACE && aggregated_ ? aggregated_->QueryInterface(iid, out) : result;
}

ComPtr<IWorkspace> JVXWorkspaceFactory::OpenHostWorkspace(std::u16string_view folder) {
  ComPtr<IWorkspace> workspace = Ask(ComPtr(this).As<IWorkspaceFactory>(),
                                     &IWorkspaceFactory::OpenFromFile, Bstr(folder).get(), 0);
  // A call that succeeds without giving a workspace counts as a failure too, so callers can use
  // the result without a null check.
  if (!workspace) ThrowComError(E_FAIL);
  return workspace;
}

HRESULT JVXWorkspaceFactory::GetDataSourceName(BSTR* out) { return HandOut(out, u"JVX"); }

HRESULT JVXWorkspaceFactory::GetDatasetDescription(DatasetType type, BSTR* out) {
  const std::u16string_view description = DescriptionOf(type);
  return description.empty() ? HandOutNull(out) : HandOut(out, description);
}

HRESULT JVXWorkspaceFactory::GetWorkspaceDescription(VARIANT_BOOL plural, BSTR* out) {
  return HandOut(
      out, LoadResourceString(plural ? StringId::kWorkspacePlural : StringId::kWorkspaceSingular));
}

HRESULT JVXWorkspaceFactory::GetFactoryIdentifier(IIdentifier** out) {
  return Answer(out, [] { return CreateIdentifier(kIdentity.clsid.value()); });
}

HRESULT JVXWorkspaceFactory::GetWorkspaceType(WorkspaceType* out) {
  return HandOut(out, WorkspaceType::kFileSystem);
}

HRESULT JVXWorkspaceFactory::SupportsWhereClauses(VARIANT_BOOL* out) { return HandOut(out, true); }

// A null `out` is refused before `Guard`, since `AnswerTest` writes through it unconditionally.
HRESULT JVXWorkspaceFactory::IsWorkspace(LPCOLESTR folder, VARIANT_BOOL* out) {
  if (!out) return E_POINTER;
  return Guard([&] { return AnswerTest(out, FolderHoldsWorkspace(TextOf(folder))); });
}

HRESULT JVXWorkspaceFactory::ListHoldsWorkspace(LPCOLESTR folder, IFileNameList* files,
                                                VARIANT_BOOL* out) {
  if (!folder || !out) return E_POINTER;
  // Without a list the folder itself is examined; with one, the list alone decides and the folder
  // is not looked at.
  if (!files) return IsWorkspace(folder, out);
  return Guard([&] { return AnswerTest(out, ListHoldsTable(*files)); });
}

HRESULT JVXWorkspaceFactory::ClaimWorkspace(LPCOLESTR folder, IFileNameList* files, BSTR* out) {
  if (!folder || !out) return E_POINTER;
  *out = nullptr;
  return Guard([&] {
    const bool found = files ? RemoveWorkspaceFiles(*files) : FolderHoldsWorkspace(folder);
    // On S_FALSE `out` stays null, as set above; only a folder that was found is handed back.
    return found ? HandOut(out, folder) : S_FALSE;
  });
}

HRESULT JVXWorkspaceFactory::OpenWorkspace(LPCOLESTR folder, IPlugInWorkspaceHelper** out) {
  return OpenWorkspaceWithProperties(folder, nullptr, out);
}

HRESULT JVXWorkspaceFactory::OpenWorkspaceWithProperties(LPCOLESTR folder, IPropertySet* properties,
                                                         IPlugInWorkspaceHelper** out) {
  // The helper receives a reference to this factory, the folder's text and the properties, which
  // are null when the call comes from `OpenWorkspace`.
  return Answer(out,
                [&] { return MakeCom<JVXWorkspaceHelper>(*this, TextOf(folder), properties); });
}

HRESULT JVXWorkspaceFactory::ComposeWorkspaceString(LPCOLESTR parent_folder, LPCOLESTR name,
                                                    IPropertySet*, BSTR* out) {
  if (TextOf(parent_folder).empty()) return E_POINTER;
  return Answer(out, [&]() -> std::u16string {
    // The name must be a single entry: "roads" is joined to the parent folder, while "roads\north"
    // ends in E_INVALIDARG and a null or empty name in E_POINTER. Nothing is created here.
    return FileSystemPath(parent_folder, CheckNewName(name)).text();
  });
}

HRESULT JVXWorkspaceFactory::CreateWorkspace(LPCOLESTR folder) {
  if (!folder) return E_POINTER;
  if (TextOf(folder).empty()) return E_INVALIDARG;
  return Guard([&] {
    const FileSystemPath path(folder);
    // A folder that already exists counts as created, so repeating the call does no harm; a file
    // of that name gives E_FAIL.
    if (path.Exists()) return path.IsDirectory() ? S_OK : E_FAIL;
    // Windows creates only the last folder of the path, so a missing parent is reported as an
    // error.
    return CreateDirectoryW(folder) ? S_OK : HRESULT_FROM_WIN32(GetLastError());
  });
}

}  // namespace jvx
