// The workspace factory's dealings with the host's name objects.

#include "base/text/compare.h"
#include "com/host_objects.h"
#include "host/core/enumerator.h"
#include "plugin/dataset_interfaces.h"
#include "plugin/file_names.h"
#include "plugin/workspace/factory.h"

namespace jvx {
namespace {

// Every type except network dataset and table gets the feature dataset name class, so
// kFeatureClass and kAny end there too.
const GUID& NameClassOf(DatasetType type) {
  if (type == DatasetType::kNetworkDataset) return kNetworkDatasetNameClass;
  return type == DatasetType::kTable ? kTableNameClass : kFeatureDatasetNameClass;
}

ComPtr<IWorkspaceName> MakeWorkspaceName(std::u16string_view folder, IWorkspaceFactory* factory) {
  const auto name = CreateHostInstance<IWorkspaceNameSetup>(kWorkspaceNameClass);
  ThrowIfFailed(name->SetWorkspace(Bstr(folder).get(), nullptr, factory));
  return name.As<IWorkspaceName>();
}

// Gives the first name equal to `wanted` without regard to case, and null when the enumerator is
// null or nothing matches.
ComPtr<IDatasetName> FindName(const ComPtr<IEnumDatasetName>& names, std::u16string_view wanted) {
  if (!names) return nullptr;
  for (const ComPtr<IDatasetName>& name : Drain(*names)) {
    if (EqualsNoCase(Ask(name, &IDatasetName::GetName), wanted)) return name;
  }
  return nullptr;
}

// Whatever goes wrong in `step` counts as E_FAIL.
auto AsPlainFailure(auto step) {
  try {
    return step();
  } catch (const ComError& error) {
    // Only the code is replaced; the description of the first error is kept for the caller.
    throw ComError(E_FAIL, error.description());
  }
}

}  // namespace

ComPtr<IDatasetName> JVXWorkspaceFactory::MakeDatasetName(std::u16string_view folder,
                                                          DatasetType type,
                                                          std::u16string_view name) {
  const std::u16string category = Ask(this, &JVXWorkspaceFactory::GetDatasetDescription, type);
  // TryAs lets the name be made without a factory when the aggregated host object does not offer
  // IWorkspaceFactory. FindNetworkName uses As instead, because it goes on to open the workspace.
  const auto workspace = MakeWorkspaceName(folder, ComPtr(this).TryAs<IWorkspaceFactory>().get());
  ComPtr<IDatasetName> dataset = CreateHostInstance<IDatasetName>(NameClassOf(type));
  ThrowIfFailed(dataset->SetName(Bstr(name).get()));
  ThrowIfFailed(dataset->SetCategory(category.c_str()));
  ThrowIfFailed(dataset->SetWorkspaceName(workspace.get()));
  return dataset;
}

// Looks at names and at what exists on disk, but opens nothing. Parse opens the table or
// workspace, so it can still fail on a path accepted here.
HRESULT JVXWorkspaceFactory::CanParse(LPCOLESTR text, VARIANT_BOOL* out) {
  return Answer(out, [&] {
    FileSystemPath path(TextOf(text));
    if (IsDatasetFileName(path.text())) return path.IsFile();
    if (IsDatasetFileName(path.GetPath())) return FileSystemPath(path.GetPath()).IsFile();
    // A folder is refused even when a network description with the same base name lies beside it.
    // The folder test comes first because SetExtension changes `path`.
    return !path.IsDirectory() && path.SetExtension(kNetworkExtension).Exists();
  });
}

HRESULT JVXWorkspaceFactory::Parse(LPCOLESTR text, IName** out) {
  return Answer(out, [&] {
    const FileSystemPath path(TextOf(text));
    ComPtr<IDatasetName> name;
    if (IsDatasetFileName(path.text())) {
      name = FindTableName(path.text());
    } else if (IsDatasetFileName(path.GetPath())) {
      name = FindTableName(path.GetPath());
      // With a trailing separator there is no last part, and the name of the dataset itself is the
      // answer. Otherwise the last part is looked up among the names the dataset contains.
      if (!path.GetFile().empty()) {
        name = FindName(Ask(name, &IDatasetName::GetContainedNames), path.GetFile());
      }
    } else {
      name = FindNetworkName(path.text());
    }
    return name.TryAs<IName>();
  });
}

// The name object comes from the dataset, so the parent folder is opened as a workspace and the
// table is opened in it.
ComPtr<IDatasetName> JVXWorkspaceFactory::FindTableName(std::u16string_view file) {
  const FileSystemPath path(file);
  const auto workspace = Ask(this, &JVXWorkspaceFactory::OpenWorkspace, Bstr(path.GetPath()).get());
  const auto dataset =
      Ask(workspace, &IPlugInWorkspaceHelper::OpenDataset, Bstr(path.GetFile()).get());
  return Ask(dataset.As<IJVXDatasetNameInfo>(), &IJVXDatasetNameInfo::GetDatasetName);
}

ComPtr<IDatasetName> JVXWorkspaceFactory::FindNetworkName(std::u16string_view text) {
  const FileSystemPath path(text);
  const auto factory = AsPlainFailure([&] { return ComPtr(this).As<IWorkspaceFactory>(); });
  const auto setup =
      AsPlainFailure([] { return CreateHostInstance<IWorkspaceNameSetup>(kWorkspaceNameClass); });
  // Stands outside AsPlainFailure, so a failure here keeps its own code while those around it
  // become E_FAIL.
  ThrowIfFailed(setup->SetWorkspace(Bstr(path.GetPath()).get(), nullptr, factory.get()));
  return AsPlainFailure([&] {
    const auto workspace = Ask(setup.As<IName>(), &IName::Open).As<IWorkspace>();
    // The search goes by base name, so whatever extension the caller's path has plays no part.
    return FindName(Ask(workspace, &IWorkspace::GetDatasetNames, DatasetType::kNetworkDataset),
                    path.GetBaseName());
  });
}

}  // namespace jvx
