/*
 * Turns names into open objects in two steps: a dataset name opens its workspace name, then asks
 * the resulting workspace for the table or network. WorkspaceName caches nothing, so each opening
 * makes a new Workspace. The factory and the dataset's workspace name therefore have to be set
 * before anything is opened.
 */
#include "host/objects/names.h"

#include "host/objects/classes.h"
#include "host/objects/workspace.h"

namespace host {
namespace {

template <DatasetType kType>
class NameOfType final : public DatasetName {
 public:
  // CreateComObject passes no arguments, so the type is fixed here and the container stays empty.
  NameOfType() : DatasetName(kType) {}
};

}  // namespace

HRESULT WorkspaceName::Open(IUnknown** out) {
  if (!factory_) return HandOutNull(out, E_UNEXPECTED);
  return Answer(
      out, [&] { return MakeCom<Workspace>(factory_, folder_, properties_.get()).As<IUnknown>(); });
}

HRESULT WorkspaceName::SetWorkspace(LPCOLESTR folder, IPropertySet* properties,
                                    IWorkspaceFactory* factory) {
  properties_ = ComPtr(properties);
  factory_ = ComPtr(factory);
  return Store(folder_, TextOf(folder));
}

ComPtr<Workspace> DatasetName::OpenWorkspace() const {
  return Workspace::From(Ask(workspace_.As<IName>(), &IName::Open));
}

HRESULT DatasetName::Open(IUnknown** out) {
  return Answer(out, [&] {
    const ComPtr<Workspace> workspace = OpenWorkspace();
    if (type_ == DatasetType::kNetworkDataset) return workspace->OpenNetwork(name_).As<IUnknown>();
    // A class inside a feature dataset is looked up by both names: container "city" and name
    // "roads" give "city:roads". Without a container the name goes alone.
    const std::u16string table = container_.empty() ? name_ : container_ + u':' + name_;
    return Ask(workspace, &ITableWorkspace::OpenTable, table.c_str()).As<IUnknown>();
  });
}

HRESULT DatasetName::GetContainedNames(IEnumDatasetName** out) {
  return Answer(out, [&] {
    std::vector<ComPtr<IDatasetName>> names;
    // Other types answer with an empty enumerator and S_OK, without opening the workspace.
    if (type_ == DatasetType::kFeatureDataset) {
      const ComPtr<Workspace> workspace = OpenWorkspace();
      for (const std::u16string& name : workspace->ClassNames(name_)) {
        names.push_back(workspace->MakeName(DatasetType::kFeatureClass, name, name_));
      }
    }
    return MakeCom<DatasetNameEnumerator>(std::move(names));
  });
}

std::vector<HostClass> NameClasses() {
  return {{kWorkspaceNameClass, CreateComObject<WorkspaceName>},
          {kTableNameClass, CreateComObject<NameOfType<DatasetType::kTable>>},
          {kFeatureDatasetNameClass, CreateComObject<NameOfType<DatasetType::kFeatureDataset>>},
          {kNetworkDatasetNameClass, CreateComObject<NameOfType<DatasetType::kNetworkDataset>>}};
}

}  // namespace host
