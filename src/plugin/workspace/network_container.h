#pragma once

#include <map>
#include <string>
#include <string_view>

#include "plugin/workspace/extension_manager.h"

namespace jvx {

// The open network datasets of a workspace by their exact names. It holds no references: a dataset
// enters itself, and leaves before it ends.
class NetworkNameRegistry {
 public:
  // A name that is taken passes to `dataset`: the one that held it, deleted or renamed, is no
  // longer found by it.
  void Register(std::u16string_view name, IDataset* dataset) {
    datasets_.insert_or_assign(std::u16string(name), dataset);
  }
  // Removes the names that still lead to `dataset`.
  void Remove(const IDataset* dataset) {
    std::erase_if(datasets_, [&](const auto& entry) { return entry.second == dataset; });
  }
  ComPtr<IDataset> Find(std::u16string_view name) const {
    const auto found = datasets_.find(name);
    return found == datasets_.end() ? nullptr : ComPtr(found->second);
  }

 private:
  std::map<std::u16string, IDataset*, std::less<>> datasets_;
};

// The part of a workspace that serves one network dataset for each description in the folder.
class NetworkContainer : public Implements<WorkspaceExtensionManager,
                                           IPlugInNetworkDatasetContainer, IDatasetContainer3> {
 public:
  using Implements::Implements;

  NetworkNameRegistry& network_names() { return network_names_; }

  // IPlugInNetworkDatasetContainer
  HRESULT GetNetworkDatasetCount(uint32_t* out) final;
  HRESULT GetNetworkDataset(int32_t index, INetworkDataset** out) final;
  HRESULT GetNetworkDatasetByName(LPCOLESTR name, INetworkDataset** out) final;
  HRESULT GetNetworkDatasets(IEnumDataset** out) final;
  HRESULT GetNetworkDatasetNames(IEnumDatasetName** out) final;

  // IDatasetContainer3
  HRESULT AddDataset(IDataset*) final { return E_NOTIMPL; }
  HRESULT GetDataset(DatasetType type, int32_t index, IDataset** out) final;
  HRESULT GetDatasets(DatasetType type, IEnumDataset** out) final;
  HRESULT GetDatasetCount(DatasetType type, uint32_t* out) final;
  HRESULT GetDatasetByName(DatasetType type, LPCOLESTR name, IDataset** out) final;
  HRESULT GetDatasetNames(DatasetType type, IEnumDatasetName** out) final;
  HRESULT GetDatasetTypes(IDatasetTypeList** out) final;
  HRESULT CreateDataset(IUnknown*, IDataset**) final { return E_NOTIMPL; }
  HRESULT GetDatasetByIndex(DatasetType type, int32_t index, IDataset** out) final;

 private:
  virtual ComPtr<IDataset> MakeNetwork(std::u16string_view description_path, uint32_t index) = 0;

  ComPtr<IDataset> OpenNetwork(std::u16string_view name);
  ComPtr<IDataset> OpenNetworkAt(int32_t index);

  NetworkNameRegistry network_names_;
};

}  // namespace jvx
