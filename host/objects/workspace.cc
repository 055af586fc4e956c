/*
 * Presents a folder of a plug-in data source as a workspace. The factory passes itself and the
 * folder to Workspace, whose constructor checks the folder, records it in a name object and then
 * has the plug-in open it. Listing and opening go through the helper that comes back, while the
 * path and the factory are answered from the name object and the kind texts from the plug-in's
 * factory. Methods outside the interfaces throw, so the interface methods that use them run inside
 * Answer.
 */
#include "host/objects/workspace.h"

#include "host/core/file_system_path.h"
#include "host/objects/classes.h"
#include "host/objects/names.h"
#include "host/objects/table.h"
#include "platform/last_error.h"

namespace host {
namespace {

// Lives inside a plug-in's workspace factory, whose interfaces it reaches as its own.
class PlugInWorkspaceFactory final : public Implements<ComObject, IWorkspaceFactory> {
 public:
  // The folder is read out of the property set, yet the whole set travels on, so the plug-in gets
  // the other properties as well.
  HRESULT Open(IPropertySet* properties, intptr_t, IWorkspace** out) override {
    if (!properties) return HandOutNull(out, E_POINTER);
    return Answer(out, [&] {
      const Variant folder = Ask(properties, &IPropertySet::GetProperty, kDatabaseProperty);
      return MakeCom<Workspace>(ComPtr(this), folder.text(), properties);
    });
  }

  HRESULT OpenFromFile(LPCOLESTR folder, intptr_t, IWorkspace** out) override {
    return Answer(out, [&] { return MakeCom<Workspace>(ComPtr(this), TextOf(folder), nullptr); });
  }
};

}  // namespace

// `factory` must also offer the plug-in's helper interface, which both opens the folder and words
// the kinds of dataset.
Workspace::Workspace(const ComPtr<IWorkspaceFactory>& factory, std::u16string_view folder,
                     IPropertySet* properties)
    : Implements(FileSystemPath(folder).GetFile()),
      source_(factory.As<IPlugInWorkspaceFactoryHelper2>()) {
  const FileSystemPath path(folder);
  // A path that names a plain file ends here too, before the plug-in is asked for anything.
  if (!path.IsDirectory()) {
    throw ComError(HRESULT_FROM_WIN32(ERROR_PATH_NOT_FOUND), u"There is no such folder.");
  }
  const auto name = MakeCom<WorkspaceName>();
  // `folder` is a view and need not end in a null, so this call and the plug-in's both take the
  // text of `path`.
  ThrowIfFailed(name->SetWorkspace(path.text().c_str(), properties, factory.get()));
  name_object_ = name;
  helper_ = Ask(source_, &IPlugInWorkspaceFactoryHelper2::OpenWorkspaceWithProperties,
                path.text().c_str(), properties);
}

ComPtr<Workspace> Workspace::From(const ComPtr<IUnknown>& object) {
  // An IWorkspace of another class gives null here. The pointer that As returns is gone after this
  // line; `object` is what keeps the workspace alive until the return takes a reference.
  auto* workspace = dynamic_cast<Workspace*>(object.As<IWorkspace>().get());
  if (!workspace) ThrowComError(E_NOINTERFACE);
  return ComPtr(workspace);
}

std::vector<DatasetSummary> Workspace::ListDatasets(DatasetType type) const {
  std::vector<DatasetSummary> summaries;
  const ComPtr<IArray> datasets = Ask(helper_, &IPlugInWorkspaceHelper::ListDatasets, type);
  for (int32_t i = 0, count = Ask(datasets, &IArray::GetCount); i < count; ++i) {
    const auto info = Ask(datasets, &IArray::GetElement, i).As<IPlugInDatasetInfo>();
    const DatasetType found = Ask(info, &IPlugInDatasetInfo::GetDatasetType);
    // The kind is worded for the type found, since the type asked for may be kAny.
    summaries.push_back({Ask(info, &IPlugInDatasetInfo::GetLocalName), found, KindText(found)});
    // Size is optional: without this interface `bytes` stays empty, which is not the same as 0.
    if (const auto files = info.TryAs<IPlugInFileSystemDataset>()) {
      summaries.back().bytes = Ask(files, &IPlugInFileSystemDataset::GetFileSize);
    }
  }

  // Networks come from a second interface that a plug-in may lack; the list then simply has none.
  const auto networks = helper_.TryAs<IDatasetContainer2>();
  if (networks && (type == DatasetType::kAny || type == DatasetType::kNetworkDataset)) {
    for (const auto& name : Drain(*Ask(networks, &IDatasetContainer2::GetDatasetNames, type))) {
      summaries.push_back({Ask(name, &IDatasetName::GetName), DatasetType::kNetworkDataset,
                           Ask(name, &IDatasetName::GetCategory)});
    }
  }
  return summaries;
}

ComPtr<IPlugInDatasetHelper> Workspace::OpenDataset(std::u16string_view name) const {
  // The temporary Bstr gives the view a terminated copy that lasts until the call returns.
  return Ask(helper_, &IPlugInWorkspaceHelper::OpenDataset, Bstr(name).get());
}

std::vector<std::u16string> Workspace::ClassNames(std::u16string_view name) const {
  const ComPtr<IPlugInDatasetHelper> dataset = OpenDataset(name);
  std::vector<std::u16string> names;
  for (int32_t i = 0, count = Ask(dataset, &IPlugInDatasetHelper::GetClassCount); i < count; ++i) {
    names.push_back(Ask(dataset, &IPlugInDatasetHelper::GetClassName, i));
  }
  return names;
}

ComPtr<Table> Workspace::OpenClass(std::u16string_view dataset, int32_t class_index) {
  return MakeCom<Table>(*this, OpenDataset(dataset), class_index);
}

// Uses As where ListDatasets uses TryAs: a network asked for by name needs the container, so its
// absence is an error here.
ComPtr<IDataset> Workspace::OpenNetwork(std::u16string_view name) const {
  return Ask(helper_.As<IDatasetContainer2>(), &IDatasetContainer2::GetDatasetByName,
             DatasetType::kNetworkDataset, Bstr(name).get());
}

std::u16string Workspace::KindText(DatasetType type) const {
  return Ask(source_, &IPlugInWorkspaceFactoryHelper::GetDatasetDescription, type);
}

// Every name gets the workspace's one name object, which ties it to the folder and factory.
ComPtr<IDatasetName> Workspace::MakeName(DatasetType type, std::u16string_view name,
                                         std::u16string_view container) const {
  ComPtr<IDatasetName> object = MakeCom<DatasetName>(type, container);
  ThrowIfFailed(object->SetName(Bstr(name).get()));
  ThrowIfFailed(object->SetCategory(KindText(type).c_str()));
  ThrowIfFailed(object->SetWorkspaceName(name_object_.get()));
  return object;
}

HRESULT Workspace::GetNameObject(IName** out) { return HandOut(out, name_object_.TryAs<IName>()); }

HRESULT Workspace::GetDatasetType(DatasetType* out) {
  return HandOut(out, DatasetType::kContainer);
}

HRESULT Workspace::GetKindText(BSTR* out) {
  return source_->GetWorkspaceDescription(VARIANT_FALSE, out);
}

HRESULT Workspace::GetWorkspace(IWorkspace** out) { return HandOut(out, ComPtr(this)); }

HRESULT Workspace::GetPath(BSTR* out) { return name_object_->GetPath(out); }

HRESULT Workspace::GetWorkspaceType(WorkspaceType* out) { return source_->GetWorkspaceType(out); }

HRESULT Workspace::GetWorkspaceFactory(IWorkspaceFactory** out) {
  return name_object_->GetWorkspaceFactory(out);
}

HRESULT Workspace::GetDatasetNames(DatasetType type, IEnumDatasetName** out) {
  return Answer(out, [&] {
    std::vector<ComPtr<IDatasetName>> names;
    for (const DatasetSummary& dataset : ListDatasets(type)) {
      // Takes the type found, never kAny. No container is passed, and MakeName words the kind
      // anew.
      names.push_back(MakeName(dataset.type, dataset.name));
    }
    return MakeCom<DatasetNameEnumerator>(std::move(names));
  });
}

// Accepts "dataset" or "dataset:class", split at the last colon. "roads:arcs" has its colon at 5,
// so "roads" is opened and the class index is asked for "arcs", at name + 6. Without a colon,
// substr up to npos keeps the whole text. A dataset without classes is opened at index 0.
HRESULT Workspace::OpenTable(LPCOLESTR name, ITable** out) {
  return Answer(out, [&] {
    const std::u16string_view text = TextOf(name);
    const size_t colon = text.rfind(u':');
    const ComPtr<IPlugInDatasetHelper> dataset = OpenDataset(text.substr(0, colon));
    const bool names_class =
        colon != text.npos && Ask(dataset, &IPlugInDatasetHelper::GetClassCount) > 0;
    const int32_t class_index =
        names_class ? Ask(dataset, &IPlugInDatasetHelper::GetClassIndex, name + colon + 1) : 0;
    return MakeCom<Table>(*this, dataset, class_index);
  });
}

HRESULT Workspace::GetNativeType(DatasetType type, LPCOLESTR dataset, INativeType** out) {
  // Checked here because the next line writes through it, so that a plug-in that fails without
  // touching `out` leaves null.
  if (!out) return E_POINTER;
  *out = nullptr;
  return helper_->GetNativeType(type, dataset, out);
}

// Once aggregated, the part's interfaces count on the workspace, so its creation reference moves
// by Detach and Adopt to the inner unknown, which counts the part itself. A later call lets go of
// the earlier part: do not keep the reference returned for it.
WorkspaceMetadata& Workspace::OfferMetadataServices(uint32_t services) {
  ComPtr<WorkspaceMetadata> part = MakeCom<WorkspaceMetadata>(services);
  part->AggregateInto(controlling_unknown());
  metadata_ = part.get();
  metadata_part_ = ComPtr<IUnknown>::Adopt(part.Detach()->inner_unknown());
  return *metadata_;
}

// Withdrawn native types are refused first, so the metadata part is not asked for them either. The
// workspace's own interfaces come next, and only E_NOINTERFACE passes the question on.
HRESULT Workspace::QueryOwnInterface(const GUID& iid, void** out) {
  if (iid == IWorkspaceNativeTypes::kIid && !offers_native_types_) {
    *out = nullptr;
    return E_NOINTERFACE;
  }
  const HRESULT result =
      Implements<Dataset, IWorkspace, ITableWorkspace, IWorkspaceNativeTypes>::QueryOwnInterface(
          iid, out);
  if (result != E_NOINTERFACE || !metadata_part_) return result;
  // Goes to the inner unknown; an aggregated interface of the part would send the query back to
  // the workspace.
  return metadata_part_->QueryInterface(iid, out);
}

// Only the factory is listed, as a Workspace cannot be made without a factory and a folder.
std::vector<HostClass> WorkspaceClasses() {
  return {{kPlugInWorkspaceFactoryClass, CreateComObject<PlugInWorkspaceFactory>}};
}

}  // namespace host
