/*
 * Writes and removes the registry entries through which COM finds the library's classes. Register
 * writes an entry's keys by way of a KeySet, which remembers them, and then prunes what else lies
 * under the same keys. Unregister withdraws the categories and then deletes the class's keys. Both
 * depend on reading the registered ProgID before they change the keys that it is read from. Walk
 * applies either one to the map, entry by entry.
 */
#include <algorithm>
#include <optional>
#include <set>
#include <string>
#include <utility>

#include "com/class_map.h"
#include "host/core/services.h"
#include "platform/com/activation.h"
#include "platform/com/categories.h"
#include "platform/locale.h"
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

// An empty `name` stands for the key's default value. The path goes through MapRegistryRoot, as it
// does when deleting and pruning, so that all of them reach the same key.
bool WriteValue(std::u16string_view path, std::u16string_view text, std::u16string_view name = {}) {
  const auto key = RegistryKey(RegistryRoot::kClassesRoot).Create(MapRegistryRoot(path).path);
  return key && key->SetValue(name, RegistryValue::String(text));
}

bool DeleteKeyTree(std::u16string_view path) {
  return RegistryKey(RegistryRoot::kClassesRoot).DeleteTree(MapRegistryRoot(path).path);
}

// Registry names ignore case, so the sets compare folded forms: "CLSID" and "clsid" are one key.
// Only ASCII letters are folded.
std::u16string Folded(std::u16string_view text) {
  std::u16string folded(text);
  std::transform(folded.begin(), folded.end(), folded.begin(), AsciiLower);
  return folded;
}

// The keys and values that one registration writes. Once they are all in place, whatever an
// earlier registration left beside them is pruned, so that a class already registered stays
// registered while another thread registers it again.
class KeySet {
 public:
  // The key and value are recorded even if the write fails. That does no harm, because Register
  // then returns before it prunes.
  bool Write(std::u16string_view path, std::u16string_view text, std::u16string_view name = {}) {
    Keep(path);
    values_.emplace(Folded(path), Folded(name));
    return WriteValue(path, text, name);
  }

  // Keeps the key and those on its path.
  void Keep(std::u16string_view path) {
    // For "CLSID\{id}\Implemented Categories\{category}" this keeps "CLSID", "CLSID\{id}" and
    // "CLSID\{id}\Implemented Categories". No value is written to the last of these, so without
    // this loop Prune would delete it with all its subkeys.
    for (size_t end = path.find(u'\\'); end != std::u16string_view::npos;
         end = path.find(u'\\', end + 1)) {
      keys_.insert(Folded(path.substr(0, end)));
    }
    keys_.insert(Folded(path));
  }

  // Deletes what lies under the key and was not written, values and subkeys alike.
  bool Prune(const std::u16string& path) const {
    const auto key = RegistryKey(RegistryRoot::kClassesRoot)
                         .Open(MapRegistryRoot(path).path, RegistryAccess::kReadWrite);
    // A key that does not open, such as one that does not exist, counts as pruned.
    if (!key) return true;
    const std::u16string folded = Folded(path);
    bool pruned = true;
    for (const std::u16string& name : key->ValueNames()) {
      // The deletion stands before `&& pruned`, so that one failure is remembered but does not
      // keep the remaining values from being deleted.
      if (!values_.contains({folded, Folded(name)})) pruned = key->DeleteValue(name) && pruned;
    }
    for (const std::u16string& name : key->SubKeyNames()) {
      const std::u16string subkey = path + u'\\' + name;
      // A kept subkey is searched in turn, since it may hold leftovers of its own; any other goes
      // with its whole tree.
      pruned = (keys_.contains(Folded(subkey)) ? Prune(subkey) : key->DeleteTree(name)) && pruned;
    }
    return pruned;
  }

 private:
  std::set<std::u16string> keys_;
  std::set<std::pair<std::u16string, std::u16string>> values_;
};

// Makes a manager for each call. If that fails, its error is returned and the operation does not
// run.
template <typename Operation, typename... Arguments>
HRESULT CallCategoriesManager(Operation operation, const Arguments&... arguments) {
  ComPtr<ICatRegister> manager;
  const HRESULT result = QmCreateInstance(CLSID_StdComponentCategoriesMgr, nullptr, CLSCTX_ALL,
                                          ICatRegister::kIid, manager.PutVoid());
  return FAILED(result) ? result : ((*manager).*operation)(arguments...);
}

// Makes one call per category and stops at the first that fails. An empty list succeeds without a
// call.
template <typename Operation>
bool ChangeCategories(Operation operation, const GUID& clsid, std::span<const GUID> categories) {
  return std::ranges::all_of(categories, [&](const GUID& category) {
    return SUCCEEDED(CallCategoriesManager(operation, clsid, 1u, &category));
  });
}

bool ImplementCategories(KeySet& keys, const GUID& clsid, std::span<const GUID> categories) {
  // The categories manager writes these keys itself, so KeySet has to be told of them, or Prune
  // would delete them again.
  for (const GUID& category : categories) {
    keys.Keep(ClassKey(clsid) + u"\\Implemented Categories\\" + FormatGuid(category));
  }
  return ChangeCategories(&ICatRegister::RegisterClassImplCategories, clsid, categories);
}

// The class may have been registered under another library's name.
std::optional<std::u16string> RegisteredProgId(const ClassMapEntry& entry) {
  const std::optional<std::u16string> registered = ProgIDFromCLSID(entry.clsid);
  if (!registered) return std::nullopt;
  // Takes the library's part, up to the first dot, and adds the entry's own name: a registered
  // "Other.Thing.1" gives "Other.Thing" for an entry named "Thing".
  return ProgId(registered->substr(0, registered->find(u'.')), entry);
}

bool RemoveProgIdKeys(std::u16string_view prog_id) {
  return DeleteKeyTree(prog_id) && DeleteKeyTree(std::u16string(prog_id) + kVersionSuffix);
}

bool RemoveClassKeys(const ClassMapEntry& entry) {
  // Has to be read before the class key goes, because the lookup starts from that key. Without a
  // ProgID the class counts as not registered, and nothing is deleted.
  const std::optional<std::u16string> prog_id = RegisteredProgId(entry);
  return !prog_id || (DeleteKeyTree(ClassKey(entry.clsid)) && RemoveProgIdKeys(*prog_id));
}

// Gives up before the first write if the library's own path is unknown. The path becomes the
// default value of InprocServer32, from which COM loads the library.
bool RegisterInprocServer(KeySet& keys, const ClassMapEntry& entry, std::u16string_view prog_id) {
  const std::optional<std::u16string> library = GetModuleFileNameW(ModuleHandle());
  const std::u16string server = ClassKey(entry.clsid) + u"\\InprocServer32";
  return library && keys.Write(ClassKey(entry.clsid), prog_id) && keys.Write(server, *library) &&
         keys.Write(server, NameOf(entry.threading_model), u"ThreadingModel");
}

// Links the class and its names both ways: each ProgID key leads to the class identifier, and the
// class key leads back to both names. The chain stops at the first write that fails, and leaves
// the earlier ones in place. CATID_Programmable is part of it, so a failure there is reported as
// SELFREG_E_CLASS and not as E_FAIL.
bool RegisterProgId(KeySet& keys, const ClassMapEntry& entry) {
  const std::u16string prog_id = ProgId(kLibraryName, entry);
  const std::u16string versioned = prog_id + kVersionSuffix;
  const std::u16string clsid = FormatGuid(entry.clsid);
  const std::u16string key = ClassKey(entry.clsid);
  return RegisterInprocServer(keys, entry, prog_id) && keys.Write(prog_id, prog_id) &&
         keys.Write(prog_id + u"\\CLSID", clsid) && keys.Write(prog_id + u"\\CurVer", versioned) &&
         keys.Write(versioned, prog_id) && keys.Write(versioned + u"\\CLSID", clsid) &&
         keys.Write(key + u"\\VersionIndependentProgID", prog_id) &&
         keys.Write(key + u"\\ProgID", versioned) &&
         keys.Write(key + u"\\TypeLib", FormatGuid(kTypeLibrary)) &&
         ImplementCategories(keys, entry.clsid, {&CATID_Programmable, 1});
}

bool RegisterExtendedErrors(KeySet& keys, const GUID& clsid, const GUID& service) {
  return keys.Write(ClassKey(clsid) + u"\\ExtendedErrors\\" + FormatGuid(service),
                    ProgIDFromCLSID(service).value_or(u"Error Lookup Service"));
}

// Drops what an earlier registration left: keys beside the new ones, and those of a name given by
// another library.
bool PruneEarlierKeys(const KeySet& keys, const ClassMapEntry& entry,
                      const std::optional<std::u16string>& earlier) {
  const std::u16string prog_id = ProgId(kLibraryName, entry);
  // Names that differ only in case are the same registry key. Treating them as renamed would
  // delete the keys just written.
  const bool renamed = earlier && Folded(*earlier) != Folded(prog_id);
  return keys.Prune(ClassKey(entry.clsid)) && keys.Prune(prog_id) &&
         keys.Prune(prog_id + kVersionSuffix) && (!renamed || RemoveProgIdKeys(*earlier));
}

HRESULT Register(const ClassMapEntry& entry) {
  if (entry.category_only) {
    CATEGORYINFO category = {entry.categories.at(0), kCategoryLocale};
    // Copies at most one unit less than the array holds. The rest of the array is zero from the
    // initialization above, so a longer name is cut short but still terminated.
    entry.name.copy(category.szDescription.data(), category.szDescription.size() - 1);
    return CallCategoriesManager(&ICatRegister::RegisterCategories, 1u, &category);
  }
  // Read before anything is written: afterwards the lookup would find the new name, and the keys
  // under the old one would stay behind.
  const std::optional<std::u16string> earlier = RegisteredProgId(entry);
  KeySet keys;
  if (!RegisterProgId(keys, entry)) return SELFREG_E_CLASS;
  const bool registered =
      ImplementCategories(keys, entry.clsid, entry.categories) &&
      (!entry.extended_errors || RegisterExtendedErrors(keys, entry.clsid, *entry.extended_errors));
  if (!registered) return E_FAIL;
  return PruneEarlierKeys(keys, entry, earlier) ? S_OK : SELFREG_E_CLASS;
}

HRESULT Unregister(const ClassMapEntry& entry) {
  if (entry.category_only) {
    return CallCategoriesManager(&ICatRegister::UnRegisterCategories, 1u, &entry.categories.at(0));
  }
  // A failure here returns before any of the class's keys are deleted.
  if (!ChangeCategories(&ICatRegister::UnRegisterClassImplCategories, entry.clsid,
                        entry.categories)) {
    return E_FAIL;
  }
  return RemoveClassKeys(entry) ? S_OK : SELFREG_E_CLASS;
}

HRESULT Walk(ClassMap map, HRESULT (*step)(const ClassMapEntry&)) {
  return CatchComErrors([&] {
    // The throw ends the walk at the first failure; entries already handled are not rolled back.
    for (const ClassMapEntry& entry : map) ThrowIfFailed(step(entry));
    return S_OK;
  });
}

}  // namespace

HRESULT RegisterClassMap(ClassMap map) noexcept { return Walk(map, Register); }
HRESULT UnregisterClassMap(ClassMap map) noexcept { return Walk(map, Unregister); }

}  // namespace jvx
