/*
 * Gives the host its view of one network: identity, lookups of attributes, sources and feature
 * classes, and copying, renaming and deleting of the description file with its data folder.
 * Construction enters the name in the workspace's registry and destruction takes it out. The
 * attribute and source lookups answer only while description_element_ is set, which Close ends;
 * the feature class lookups simply find an empty list then. File operations change the disk first
 * and the object's own state last, and put moved files back when a later move fails. Steps that
 * can throw run inside Guard, which gives the caller an HRESULT.
 */
#include "netdataset/network_dataset.h"

#include <utility>

#include "base/text/compare.h"
#include "com/enumerators.h"
#include "com/host_objects.h"
#include "host/api/errors.h"
#include "host/api/names.h"
#include "host/api/network_description.h"
#include "host/api/workspace.h"
#include "host/core/files.h"
#include "host/core/services.h"
#include "netdataset/attribute_names.h"
#include "netdataset/source_tables.h"
#include "network/description/directions_description.h"
#include "network/description/network_description.h"
#include "network/network.h"
#include "network/services/edge_source.h"
#include "network/services/junction_source.h"
#include "network/time/zones.h"
#include "network/turn/source.h"
#include "platform/file_system.h"
#include "plugin/dataset/file_set.h"
#include "plugin/file_names.h"
#include "plugin/workspace/factory.h"
#include "plugin/workspace/helper.h"

namespace jvx {
namespace {

// Takes the IID from the type of the out pointer, so the two cannot disagree behind the cast. On
// success QueryInterface has added a reference that the caller must release.
template <typename Interface>
HRESULT QueryInto(IUnknown* object, Interface** out) {
  return object->QueryInterface(Interface::kIid, reinterpret_cast<void**>(out));
}

// Hands out the first element of `array` that `matches`, else the error `missing`.
template <typename Element, typename Matches>
HRESULT HandOutMatch(const ComPtr<IArray>& array, Matches matches, HRESULT missing, Element** out) {
  // Duplicates are settled by array order. An empty array skips the loop and ends in `missing`,
  // with the out pointer left as the caller set it, so callers null it first.
  const int32_t count = Ask(array, &IArray::GetCount);
  for (int32_t i = 0; i < count; ++i) {
    const auto element = Ask(array, &IArray::GetElement, i).template As<Element>();
    if (matches(element)) return HandOut(out, element);
  }
  return HolCoreUtil::ChainError(missing, INetworkDataset::kIid);
}

}  // namespace

// workspace_ is a plain reference, while workspace_helper_ holds a COM reference on the same
// object. That keeps the workspace alive as long as this dataset, including for the destructor's
// call into its registry.
JVXNetworkDataset::JVXNetworkDataset(JVXWorkspaceHelper& workspace,
                                     std::u16string_view description_path, uint32_t container_index,
                                     NetworkDatasetServices services)
    : Implements(kIdentity),
      factory_(workspace.factory()),
      workspace_helper_(ComPtr<IPlugInWorkspaceHelper>(&workspace).As<IUnknown>()),
      workspace_(workspace),
      services_(std::move(services)),
      path_(description_path),
      dataset_id_(static_cast<int32_t>(container_index)) {
  const FileSystemPath path(path_);
  name_ = path.GetBaseName();
  display_name_ = name_;
  // Without a workspace the dataset answers E_UNEXPECTED where it needs one, and without the type's
  // description its category is empty; memory that runs out leaves neither out, but fails.
  try {
    host_workspace_ = factory_.OpenHostWorkspace(path.GetPath());
  } catch (const ComError& error) {
    if (error.result() == E_OUTOFMEMORY) throw;
  }
  Bstr description;
  // ThrowIfOutOfMemory lets the other results through, so SUCCEEDED still sees an ordinary failure
  // and type_description_ just stays empty.
  if (SUCCEEDED(ThrowIfOutOfMemory(
          factory_.GetDatasetDescription(DatasetType::kNetworkDataset, description.Put())))) {
    type_description_ = description.view();
  }
  // Registration comes last because C++ runs no destructor for an object whose constructor threw:
  // an entry made earlier would stay behind with a pointer to a dead object.
  workspace_.network_names().Register(name_, this);
}

// Removal goes by pointer and not by name, so it also works after Rename has changed the name.
JVXNetworkDataset::~JVXNetworkDataset() { workspace_.network_names().Remove(this); }

// The out pointer is nulled before anything can fail, so a caller never finds a stale pointer
// beside an error code. Without a stored reference the answer is E_UNEXPECTED.
HRESULT JVXNetworkDataset::GetSpatialReference(ISpatialReference** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  return spatial_reference_ ? QueryInto(spatial_reference_.get(), out) : E_UNEXPECTED;
}

HRESULT JVXNetworkDataset::GetExtent(IEnvelope** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  return extent_ ? QueryInto(extent_.get(), out) : E_UNEXPECTED;
}

HRESULT JVXNetworkDataset::GetName(BSTR* out) { return HandOut(out, name_); }

// Builds a new name object on each call, from the current name_ and category, so one handed out
// before a Rename is not updated by it.
HRESULT JVXNetworkDataset::GetNameObject(IName** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  return Guard([&] {
    const auto name = CreateHostInstance<IDatasetName>(kNetworkDatasetNameClass);
    ThrowIfFailed(name->SetName(name_.c_str()));
    ThrowIfFailed(name->SetCategory(type_description_.c_str()));
    if (host_workspace_) {
      ComPtr<IName> workspace_name;
      // A workspace that cannot give its name is tolerated, and the name object goes out without
      // one. Once the workspace name is there, failing to set it fails the call.
      if (SUCCEEDED(host_workspace_.As<IDataset>()->GetNameObject(workspace_name.Put()))) {
        ThrowIfFailed(name->SetWorkspaceName(workspace_name.As<IWorkspaceName>().get()));
      }
    }
    return QueryInto(name.get(), out);
  });
}

HRESULT JVXNetworkDataset::GetDisplayName(BSTR* out) { return HandOut(out, display_name_); }

// Changes the label alone: name_, the path and the registry entry stay. A later Rename replaces
// the label with the new name.
HRESULT JVXNetworkDataset::SetDisplayName(LPCOLESTR name) {
  if (TextOf(name).empty()) return E_POINTER;
  display_name_ = name;
  return S_OK;
}

HRESULT JVXNetworkDataset::GetDatasetType(DatasetType* out) {
  return HandOut(out, DatasetType::kNetworkDataset);
}

HRESULT JVXNetworkDataset::GetKindText(BSTR* out) { return HandOut(out, u""); }

// A dataset without children still hands out an enumerator, one with no elements, so the host can
// loop over it without a special case.
HRESULT JVXNetworkDataset::GetChildDatasets(IEnumDataset** out) {
  return Answer(out, [] { return MakeCom<EmptyEnum<IEnumDataset, IDataset>>(); });
}

HRESULT JVXNetworkDataset::GetWorkspace(IWorkspace** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  if (!host_workspace_) return E_UNEXPECTED;
  return HandOut(out, host_workspace_);
}

HRESULT JVXNetworkDataset::GetPropertyObject(IPropertySet** out) { return HandOutNull(out); }

HRESULT JVXNetworkDataset::CanCopy(VARIANT_BOOL* out) { return HandOut(out, true); }

// Works in a fixed order: the description file, its data folder, the tables beside it, and last
// the opening of the copy, which needs the others in place.
HRESULT JVXNetworkDataset::Copy(LPCOLESTR new_name, IWorkspace* target, IDataset** out) {
  // Cleared ahead of the argument checks, so that a bad name or target also leaves a null result.
  if (out) *out = nullptr;
  if (TextOf(new_name).empty() || !target || !out) return E_POINTER;
  if (!IsEntryName(new_name)) return E_INVALIDARG;
  return Guard([&]() -> HRESULT {
    WorkspaceType type{};
    ThrowIfFailed(target->GetWorkspaceType(&type));
    if (type != WorkspaceType::kFileSystem) {
      return HolCoreUtil::ChainError(kErrorWrongWorkspaceType, IDataset::kIid);
    }
    Bstr folder;
    const HRESULT asked = target->GetPath(folder.Put());
    // A target with an empty path ends the copy with GetPath's own success code and a null out, so
    // success alone does not prove that a copy was made.
    if (FAILED(asked) || folder.view().empty()) return asked;

    const FileSystemPath source(path_);
    FileSystemPath copy(folder.view(), new_name);
    copy.SetExtension(kNetworkDescriptionExtension);
    // Refuses a copy onto the source itself and onto any file already there, before anything is
    // written.
    if (FileSystemPath(copy).IsEqual(source) || copy.Exists()) {
      return HolCoreUtil::ChainError(kErrorFileAccess, IDataset::kIid);
    }
    // kFail repeats the test at the moment of copying, since a file may have appeared after the
    // check above.
    if (!CopyFileW(source.text(), copy.text(), IfExists::kFail)) {
      return HolCoreUtil::ChainError(kErrorFileAccess, IDataset::kIid);
    }
    // The data folder goes along only when it lies inside the description's folder; a network
    // whose files lie elsewhere keeps naming them where they are.
    const std::u16string data_folder = GetNetworkSourceFolder(path_, /*relative=*/true);
    // The absolute form serves only the test of where the folder lies; the relative one names the
    // folder to transfer and, through its last part, the old name that is passed on.
    const std::u16string absolute = GetNetworkSourceFolder(path_, /*relative=*/false);
    if (!data_folder.empty() && IsStrictlyBelow(absolute, source.GetPath())) {
      // The target folder is named after the new network plus kNetworkDataFolderExtension,
      // whatever the source folder was called.
      TransferCompanionFolder(
          FileSystemPath(source.GetPath(), data_folder),
          FileSystemPath(folder.view(),
                         std::u16string(new_name) + std::u16string(kNetworkDataFolderExtension)),
          copy, FileSystemPath(data_folder).GetFile(),
          std::u16string(new_name) + std::u16string(kNetworkDataFolderExtension), Transfer::kCopy);
    }
    CopyDescribedTables(*target, folder.view());
    // The copy opens in the workspace of its own folder.
    ComPtr<IPlugInNetworkDatasetContainer> container(&workspace_);
    // A copy beside the original uses this dataset's own workspace helper; any other folder needs
    // a helper opened for it.
    if (!FileSystemPath(folder.view()).IsEqual(FileSystemPath(source.GetPath()))) {
      ComPtr<IPlugInWorkspaceHelper> helper;
      ThrowIfFailed(factory_.OpenWorkspace(folder.get(), helper.Put()));
      container = helper.As<IPlugInNetworkDatasetContainer>();
    }
    ComPtr<INetworkDataset> network;
    ThrowIfFailed(container->GetNetworkDatasetByName(new_name, network.Put()));
    return QueryInto(network.get(), out);
  });
}

// The tables of the description's own folder go along, unless the target has them already. A
// table that cannot be copied is left out.
void JVXNetworkDataset::CopyDescribedTables(IWorkspace& target, std::u16string_view target_folder) {
  // Close drops description_, so a closed network has no table list to copy from.
  if (!description_ || !host_workspace_) return;
  const auto tables = host_workspace_.TryAs<ITableWorkspace>();
  if (!tables) return;
  const FileSystemPath description(path_);
  const std::u16string_view folder = description.GetPath();
  for (const auto& list : {description_->GetSources(), description_->GetTables()}) {
    for (const TableDefinition& definition : list) {
      // The size tells whether PathBelowFolder cut anything off. With the folder C:\net,
      // C:\net\a.dbf becomes a.dbf and is copied; C:\net\sub\a.dbf becomes sub\a.dbf and is
      // skipped for its separator; D:\a.dbf keeps its full length and is skipped too.
      const std::u16string_view file = PathBelowFolder(definition.href, folder);
      // Only a table beside the description: one elsewhere, or in a subfolder, stays where it is.
      if (file.size() == definition.href.size() ||
          file.find_first_of(u"\\/") != std::u16string_view::npos) {
        continue;
      }
      // This also covers a copy within the same folder, where the tables are already present, and
      // a table named in both lists, which the second round finds copied.
      if (FileSystemPath(target_folder, file).Exists()) continue;
      ComPtr<ITable> table;
      // A view promises no terminating zero, so the name is made a string before it goes to a COM
      // call.
      if (FAILED(tables->OpenTable(std::u16string(file).c_str(), table.Put()))) continue;
      const auto dataset = table.TryAs<IDataset>();
      ComPtr<IDataset> copy;
      if (dataset) dataset->Copy(std::u16string(file).c_str(), &target, copy.Put());
    }
  }
}

// The answer is in out, and the code that goes with it is S_FALSE, which SUCCEEDED accepts.
// CanRename relies on this exact value, so the two must change together.
HRESULT JVXNetworkDataset::CanDelete(VARIANT_BOOL* out) {
  if (!out) return E_POINTER;
  *out = ToVariantBool(!File::IsReadOnly(FileSystemPath(path_)));
  return S_FALSE;
}

// Drops this dataset's references only: an engine object that someone else still holds lives on
// with whatever it has open. The name, path, host workspace, spatial reference and extent stay, so
// their getters go on answering.
void JVXNetworkDataset::Close() {
  // Clearing this first makes IsOpen false, which turns the attribute and source lookups away with
  // E_UNEXPECTED before they reach the emptied members.
  description_element_ = nullptr;
  hierarchy_attribute_ = nullptr;
  attributes_array_ = nullptr;
  sources_array_ = nullptr;
  attributes_.clear();
  attribute_ids_.clear();
  feature_classes_.clear();
  levels_.clear();
  junction_source_ = {};
  turn_source_ = {};
  zone_converter_ = nullptr;
  time_zones_in_use_ = false;
  comparer_ = nullptr;
  live_traffic_.reset();
  network_ = nullptr;
  description_ = nullptr;
  directions_ = nullptr;
}

// Throws instead of returning a code, so callers need a Guard around it. The reference is borrowed
// from junction_source_ and must not be kept across Close.
CJunctionSourceI& JVXNetworkDataset::Junctions() const {
  if (!junction_source_.junctions) ThrowComError(E_UNEXPECTED);
  return *junction_source_.junctions;
}

// The same contract as Junctions: it throws without a source, and the reference ends with Close.
CTurnSourceI& JVXNetworkDataset::Turns() const {
  if (!turn_source_.turns) ThrowComError(E_UNEXPECTED);
  return *turn_source_.turns;
}

HRESULT JVXNetworkDataset::Delete() {
  return Guard([&] {
    const FileSystemPath description(path_);
    std::u16string data_folder;
    // The folder's name is read from the description, so this must come before the description is
    // moved. A failure here ends the call with no file touched.
    try {
      data_folder = GetNetworkSourceFolder(path_, /*relative=*/false);
    } catch (const std::exception&) {
      return HolCoreUtil::ChainError(E_FAIL, IDataset::kIid);
    }
    // Only a folder of the network's own, below the description's, goes with it: never the
    // workspace folder or one outside it.
    const FileSystemPath folder(data_folder);
    // A folder that is named but missing on disk leaves this false, and the description is then
    // removed alone.
    const bool with_folder =
        IsStrictlyBelow(data_folder, description.GetPath()) && folder.IsDirectory();
    // Both are moved aside first and only then removed, so that a failure on the way leaves the
    // network as it was. A read-only description would survive its folder.
    if (File::IsReadOnly(description))
      return HolCoreUtil::ChainError(kErrorFileAccess, IDataset::kIid);
    const FileSystemPath description_aside = File::GetTempName(description);
    if (!MoveFileW(description.text(), description_aside.text())) {
      return HolCoreUtil::ChainError(kErrorFileAccess, IDataset::kIid);
    }
    const FileSystemPath folder_aside = with_folder ? File::GetTempName(folder) : FileSystemPath();
    if (with_folder && !MoveFileW(folder.text(), folder_aside.text())) {
      // The folder did not move, so only the description has to get its name back.
      MoveFileW(description_aside.text(), description.text());
      return HolCoreUtil::ChainError(kErrorFileAccess, IDataset::kIid);
    }
    // A network without its description is of no further use, and its files cannot go while it
    // holds them.
    Close();
    if (with_folder && !File::DeleteDirectory(folder_aside)) {
      MoveFileW(folder_aside.text(), folder.text());
      MoveFileW(description_aside.text(), description.text());
      return HolCoreUtil::ChainError(kErrorFileAccess, IDataset::kIid);
    }
    if (!DeleteFileW(description_aside.text())) {
      return HolCoreUtil::ChainError(kErrorFileAccess, IDataset::kIid);
    }
    return S_OK;
  });
}

// Renaming needs the same thing as deleting, a description that is not read-only, so CanDelete
// gives the answer.
HRESULT JVXNetworkDataset::CanRename(VARIANT_BOOL* out) {
  const HRESULT result = CanDelete(out);
  // Only the code is translated: S_FALSE becomes S_OK, while E_POINTER for a null out passes
  // through.
  return result == S_FALSE ? S_OK : result;
}

// Moves the description, then its data folder, and only then changes the members, so a failed move
// leaves path_ and name_ as they were.
HRESULT JVXNetworkDataset::Rename(LPCOLESTR new_name) {
  if (TextOf(new_name).empty()) return E_POINTER;
  if (!IsEntryName(new_name)) return E_INVALIDARG;
  return Guard([&] {
    const FileSystemPath old_path(path_);
    FileSystemPath new_path(old_path.GetPath(), new_name);
    new_path.SetExtension(kNetworkDescriptionExtension);
    std::u16string data_folder;
    try {
      // Read while the description still lies at path_; after the move below there is nothing at
      // that path to read.
      data_folder = GetNetworkSourceFolder(path_, /*relative=*/true);
    } catch (const std::exception&) {
      return HolCoreUtil::ChainError(E_FAIL, IDataset::kIid);
    }
    // kFail keeps another network's description of the new name from being overwritten.
    if (!MoveFileW(old_path.text(), new_path.text(), IfExists::kFail)) {
      return HolCoreUtil::ChainError(kErrorFileAccess, IDataset::kIid);
    }
    const std::u16string new_folder =
        std::u16string(new_name) + std::u16string(kNetworkDataFolderExtension);
    // The description is already at its new path, so it is read there. Its folder has not changed,
    // so a relative data folder still resolves to the same place.
    const std::u16string absolute = GetNetworkSourceFolder(new_path.text(), /*relative=*/false);
    if (!data_folder.empty() && IsStrictlyBelow(absolute, old_path.GetPath())) {
      try {
        TransferCompanionFolder(FileSystemPath(old_path.GetPath(), data_folder),
                                FileSystemPath(old_path.GetPath(), new_folder), new_path,
                                FileSystemPath(data_folder).GetFile(), new_folder,
                                Transfer::kRename);
      } catch (const ComError& error) {
        // Gives the description its old name again, so that it matches the members, which have not
        // changed yet.
        MoveFileW(new_path.text(), old_path.text());
        return HolCoreUtil::ChainError(error.result(), IDataset::kIid);
      }
    }
    // The entry is taken out before the name changes and made again afterwards, so the registry
    // does not keep this dataset under its old name.
    workspace_.network_names().Remove(this);
    path_ = new_path.text();
    name_ = new_name;
    display_name_ = name_;
    workspace_.network_names().Register(name_, this);
    return S_OK;
  });
}

// These four answers are fixed. They do not ask IsOpen, so they are the same before the open and
// after Close.
HRESULT JVXNetworkDataset::GetReservedFlag(VARIANT_BOOL* out) { return HandOut(out, false); }
HRESULT JVXNetworkDataset::GetNetworkType(int32_t* out) { return HandOut(out, 3); }
HRESULT JVXNetworkDataset::GetSupportsTurns(VARIANT_BOOL* out) { return HandOut(out, true); }
HRESULT JVXNetworkDataset::GetBuildState(int32_t* out) { return HandOut(out, 1); }

HRESULT JVXNetworkDataset::GetAttributeByID(int32_t id, INetworkAttribute** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  if (!IsOpen()) return E_UNEXPECTED;
  // attribute_ids_ leads from an id to an index into attributes_, with -1 for an id not in use.
  // With {0, -1, 1}, id 2 gives attribute 1, while ids 1 and 3 give the error. The range tests
  // must stand before the element is read.
  if (id < 0 || id >= std::ssize(attribute_ids_) || attribute_ids_[id] < 0) {
    return HolCoreUtil::ChainError(kErrorAttributeIdNotMapped, INetworkDataset::kIid);
  }
  return GetAttribute(attribute_ids_[id], out);
}

HRESULT JVXNetworkDataset::GetAttributeByName(LPCOLESTR name, INetworkAttribute** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  if (!IsOpen()) return E_UNEXPECTED;
  return Guard([&] {
    // The name is asked of the attribute object at each search, so the comparison, which ignores
    // case, uses the name that the object has now.
    const auto named = [&](const ComPtr<INetworkAttribute>& attribute) {
      return EqualsNoCase(Ask(attribute, &INetworkAttribute::GetName), TextOf(name));
    };
    return HandOutMatch(attributes_array_, named, kErrorAttributeNameNotFound, out);
  });
}

// Count and index access use attributes_, while the search by name walks attributes_array_. Code
// that changes one must change the other, or the answers disagree.
HRESULT JVXNetworkDataset::GetAttributeCount(uint32_t* out) {
  if (!out) return E_POINTER;
  if (!IsOpen()) return E_UNEXPECTED;
  return HandOut(out, static_cast<uint32_t>(attributes_.size()));
}

HRESULT JVXNetworkDataset::GetAttribute(int32_t index, INetworkAttribute** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  if (!IsOpen()) return E_UNEXPECTED;
  // Valid indexes run from 0 to the count less one: with three attributes, 2 is the last and 3
  // gives the error. std::ssize keeps the comparison signed.
  if (index < 0 || index >= std::ssize(attributes_)) {
    return HolCoreUtil::ChainError(kErrorIndexOutOfRange, INetworkDataset::kIid);
  }
  return HandOut(out, attributes_[index].attribute);
}

HRESULT JVXNetworkDataset::GetSourceByID(uint32_t id, INetworkSource** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  if (!IsOpen()) return E_UNEXPECTED;
  return Guard([&] {
    // An id is no position in the array, so each source is asked for its own. The cast compares
    // both sides as unsigned 32-bit numbers.
    const auto with_id = [&](const ComPtr<INetworkSource>& source) {
      return static_cast<uint32_t>(Ask(source, &INetworkSource::GetID)) == id;
    };
    return HandOutMatch(sources_array_, with_id, kErrorBadSourceId, out);
  });
}

HRESULT JVXNetworkDataset::GetSourceByName(LPCOLESTR name, INetworkSource** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  if (!IsOpen()) return E_UNEXPECTED;
  return Guard([&] {
    const auto named = [&](const ComPtr<INetworkSource>& source) {
      return EqualsNoCase(Ask(source, &INetworkSource::GetName), TextOf(name));
    };
    return HandOutMatch(sources_array_, named, kErrorSourceNameNotFound, out);
  });
}

HRESULT JVXNetworkDataset::GetSourceCount(uint32_t* out) {
  if (!out) return E_POINTER;
  if (!IsOpen()) return E_UNEXPECTED;
  // Unlike the attribute count, this one asks a COM object, and Ask can throw, hence the Guard.
  return Guard(
      [&] { return HandOut(out, static_cast<uint32_t>(Ask(sources_array_, &IArray::GetCount))); });
}

HRESULT JVXNetworkDataset::GetSource(int32_t index, INetworkSource** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  if (!IsOpen()) return E_UNEXPECTED;
  return Guard([&] {
    if (index < 0 || index >= Ask(sources_array_, &IArray::GetCount)) {
      return HolCoreUtil::ChainError(kErrorIndexOutOfRange, INetworkDataset::kIid);
    }
    return QueryInto(Ask(sources_array_, &IArray::GetElement, index).get(), out);
  });
}

// The class lookups do not test IsOpen. Close empties feature_classes_, so afterwards each index
// is out of range and the count is 0. They report a null out as E_INVALIDARG, not as E_POINTER.
HRESULT JVXNetworkDataset::GetClass(int32_t index, IFeatureClass** out) {
  if (!out) return HolCoreUtil::ChainError(E_INVALIDARG, IFeatureClassContainer::kIid);
  *out = nullptr;
  if (index < 0 || index >= std::ssize(feature_classes_)) {
    return HolCoreUtil::ChainError(E_INVALIDARG, IFeatureClassContainer::kIid);
  }
  const HRESULT result = QueryInto(feature_classes_[index].second.get(), out);
  return FAILED(result) ? HolCoreUtil::ChainError(result, IFeatureClassContainer::kIid) : result;
}

// An id that no class has gives S_OK with a null out, so callers must test the pointer as well as
// the code.
HRESULT JVXNetworkDataset::GetClassByID(int32_t object_class_id, IFeatureClass** out) {
  if (!out) return HolCoreUtil::ChainError(E_INVALIDARG, IFeatureClassContainer::kIid);
  *out = nullptr;
  for (int32_t i = 0; i < std::ssize(feature_classes_); ++i) {
    int32_t id = 0;
    const HRESULT asked = feature_classes_[i].second->GetObjectClassID(&id);
    // A class that cannot tell its id ends the search with its error, even if a later class would
    // have matched.
    if (FAILED(asked)) return HolCoreUtil::ChainError(asked, IFeatureClassContainer::kIid);
    if (id == object_class_id) return GetClass(i, out);
  }
  return S_OK;
}

// Compares with the name stored beside each class and does not ask the class itself. As with ids,
// no match is S_OK with a null out.
HRESULT JVXNetworkDataset::GetClassByName(LPCOLESTR name, IFeatureClass** out) {
  if (!out) return HolCoreUtil::ChainError(E_INVALIDARG, IFeatureClassContainer::kIid);
  *out = nullptr;
  for (int32_t i = 0; i < std::ssize(feature_classes_); ++i) {
    if (EqualsNoCase(feature_classes_[i].first, TextOf(name))) return GetClass(i, out);
  }
  return S_OK;
}

HRESULT JVXNetworkDataset::GetClassCount(int32_t* out) {
  if (!out) return HolCoreUtil::ChainError(E_INVALIDARG, IFeatureClassContainer::kIid);
  return HandOut(out, static_cast<int32_t>(feature_classes_.size()));
}

// There is no enumerator to hand out: callers get null and walk the classes with GetClassCount and
// GetClass.
HRESULT JVXNetworkDataset::GetClassEnumerator(IUnknown** out) {
  if (!out) return HolCoreUtil::ChainError(E_INVALIDARG, IFeatureClassContainer::kIid);
  return HandOutNull(out);
}

HRESULT JVXNetworkDataset::GetDataElement(IUnknown** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  if (!description_element_) return E_UNEXPECTED;
  // Called directly and not through QueryInto, which would take the IID of IUnknown from the type
  // of out instead of the one wanted here.
  return description_element_->QueryInterface(kDataElementIid, reinterpret_cast<void**>(out));
}

HRESULT JVXNetworkDataset::GetParentDataset(IDataset** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  return host_workspace_ ? QueryInto(host_workspace_.get(), out) : E_UNEXPECTED;
}

HRESULT JVXNetworkDataset::GetDatasetID(int32_t* out) { return HandOut(out, dataset_id_); }

// S_FALSE stands both for no workspace and for one without native types. It counts as success, so
// callers must check out for null.
HRESULT JVXNetworkDataset::GetNativeType(INativeType** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  ComPtr<IWorkspace> workspace;
  if (FAILED(GetWorkspace(workspace.Put()))) return S_FALSE;
  const auto native_types = workspace.TryAs<IWorkspaceNativeTypes>();
  if (!native_types) return S_FALSE;
  return native_types->GetNativeType(DatasetType::kNetworkDataset, name_.c_str(), out);
}

// Hands out streets_path_, not the description's own path_. Neither Close nor Rename touches it.
HRESULT JVXNetworkDataset::GetDatasetPath(BSTR* out) { return HandOut(out, streets_path_); }

}  // namespace jvx
