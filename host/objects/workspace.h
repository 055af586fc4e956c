#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/api/plugin_workspace.h"
#include "host/objects/dataset.h"
#include "host/objects/metadata.h"

namespace host {

class Table;

struct DatasetSummary {
  std::u16string name;
  DatasetType type;
  std::u16string kind;  // in the data source's words
  std::optional<uint32_t> bytes = std::nullopt;
};

// A folder of a plug-in data source. What is not part of an interface throws ComError.
class Workspace final
    : public Implements<Dataset, IWorkspace, ITableWorkspace, IWorkspaceNativeTypes> {
 public:
  // `factory` is a plug-in's. `properties` may be null.
  Workspace(const ComPtr<IWorkspaceFactory>& factory, std::u16string_view folder,
            IPropertySet* properties);

  // The workspace behind one of its interfaces.
  static ComPtr<Workspace> From(const ComPtr<IUnknown>& object);

  const ComPtr<IPlugInWorkspaceHelper>& helper() const { return helper_; }

  // Tables and feature datasets first, then networks.
  std::vector<DatasetSummary> ListDatasets(DatasetType type = DatasetType::kAny) const;
  // None for a plain table.
  std::vector<std::u16string> ClassNames(std::u16string_view dataset) const;
  // A plain table counts as its only class.
  ComPtr<Table> OpenClass(std::u16string_view dataset, int32_t class_index = 0);
  ComPtr<IDataset> OpenNetwork(std::u16string_view name) const;

  // From then on the workspace offers the chosen metadata services, as a part of itself; a later
  // call replaces the earlier part. The part lives as long as the workspace.
  WorkspaceMetadata& OfferMetadataServices(uint32_t services);
  // Null until the services are offered.
  WorkspaceMetadata* metadata() const { return metadata_; }

  // A workspace that withdraws its native types answers for none of its datasets.
  void set_offers_native_types(bool offers) { offers_native_types_ = offers; }

  std::u16string KindText(DatasetType type) const;
  // `container` is the feature dataset of a feature class.
  ComPtr<IDatasetName> MakeName(DatasetType type, std::u16string_view name,
                                std::u16string_view container = {}) const;

  // IDataset
  HRESULT GetNameObject(IName** out) override;
  HRESULT GetDatasetType(DatasetType* out) override;
  HRESULT GetKindText(BSTR* out) override;
  HRESULT GetWorkspace(IWorkspace** out) override;

  // IWorkspace
  HRESULT GetPath(BSTR* out) override;
  HRESULT GetWorkspaceType(WorkspaceType* out) override;
  HRESULT GetWorkspaceFactory(IWorkspaceFactory** out) override;
  HRESULT GetDatasetNames(DatasetType type, IEnumDatasetName** out) override;

  // ITableWorkspace
  HRESULT OpenTable(LPCOLESTR name, ITable** out) override;

  // IWorkspaceNativeTypes: the plug-in's native type for the type of dataset.
  HRESULT GetNativeType(DatasetType type, LPCOLESTR dataset, INativeType** out) override;

 protected:
  HRESULT QueryOwnInterface(const GUID& iid, void** out) override;

 private:
  ComPtr<IPlugInDatasetHelper> OpenDataset(std::u16string_view name) const;

  ComPtr<IPlugInWorkspaceFactoryHelper2> source_;
  ComPtr<IWorkspaceName> name_object_;
  ComPtr<IPlugInWorkspaceHelper> helper_;
  // Counts the part itself; its interfaces would count the workspace.
  ComPtr<IUnknown> metadata_part_;
  WorkspaceMetadata* metadata_ = nullptr;
  bool offers_native_types_ = true;
};

}  // namespace host
