// What a plug-in data source implements for its workspaces.

#pragma once

#include <cstdint>

#include "host/api/plugin_dataset.h"
#include "host/api/workspace.h"

// An open workspace, as IPlugInWorkspaceFactoryHelper::OpenWorkspace hands it out. COM callers
// reach a method by its place in the interface, so adding, removing or moving one here breaks
// binaries built against this GUID; a changed interface needs a GUID of its own.
struct IPlugInWorkspaceHelper : IUnknown {
  static constexpr GUID kIid = MakeGuid("897BDA47-2BF9-420F-886F-E0F49E2D570F");

  virtual HRESULT IsRowCountSlow(VARIANT_BOOL* slow) = 0;
  virtual HRESULT AreObjectIdsConsecutive(VARIANT_BOOL* consecutive) = 0;
  virtual HRESULT GetNativeType(DatasetType type, LPCOLESTR dataset, INativeType** native) = 0;
  // The elements offer IPlugInDatasetInfo.
  virtual HRESULT ListDatasets(DatasetType type, IArray** datasets) = 0;
  // Takes no DatasetType, unlike ListDatasets and GetNativeType, so the name alone has to pick the
  // dataset.
  virtual HRESULT OpenDataset(LPCOLESTR name, IPlugInDatasetHelper** dataset) = 0;
};

struct IPlugInMetadataPath : IUnknown {
  static constexpr GUID kIid = MakeGuid("62E8C42D-1B76-497E-8865-D53E2B65C98C");

  virtual HRESULT GetMetadataPath(LPCOLESTR dataset, BSTR* path) = 0;
};

struct IPlugInNetworkDatasetContainer : IUnknown {
  static constexpr GUID kIid = MakeGuid("BD7ACDDC-C32A-4068-925B-9C3EB1345F04");

  virtual HRESULT GetNetworkDatasetCount(uint32_t* count) = 0;
  // The index is signed but the count unsigned, so a loop bounded by GetNetworkDatasetCount has to
  // convert one of them.
  virtual HRESULT GetNetworkDataset(int32_t index, INetworkDataset** network) = 0;
  virtual HRESULT GetNetworkDatasetByName(LPCOLESTR name, INetworkDataset** network) = 0;
  virtual HRESULT GetNetworkDatasets(IEnumDataset** networks) = 0;
  virtual HRESULT GetNetworkDatasetNames(IEnumDatasetName** names) = 0;
};

// The tests answer S_FALSE when they find nothing. Their file list may be null.
struct IPlugInWorkspaceFactoryHelper : IUnknown {
  static constexpr GUID kIid = MakeGuid("A5E6E3FC-3A5C-42E4-B058-273F3BC57734");

  virtual HRESULT GetDataSourceName(BSTR* name) = 0;
  virtual HRESULT GetDatasetDescription(DatasetType type, BSTR* description) = 0;
  virtual HRESULT GetWorkspaceDescription(VARIANT_BOOL plural, BSTR* description) = 0;
  virtual HRESULT GetFactoryIdentifier(IIdentifier** identifier) = 0;
  virtual HRESULT GetWorkspaceType(WorkspaceType* type) = 0;
  virtual HRESULT SupportsWhereClauses(VARIANT_BOOL* supported) = 0;
  // S_FALSE is a success code, so SUCCEEDED alone cannot tell a find from none; a caller has to
  // compare the result with S_OK.
  virtual HRESULT IsWorkspace(LPCOLESTR folder, VARIANT_BOOL* found) = 0;
  virtual HRESULT ListHoldsWorkspace(LPCOLESTR folder, IFileNameList* files,
                                     VARIANT_BOOL* found) = 0;
  // Removes the workspace's files from the list, and gives the text that opens it.
  virtual HRESULT ClaimWorkspace(LPCOLESTR folder, IFileNameList* files,
                                 BSTR* workspace_string) = 0;
  // Receives the text that ClaimWorkspace gave, so both methods have to agree on its format.
  virtual HRESULT OpenWorkspace(LPCOLESTR workspace_string, IPlugInWorkspaceHelper** workspace) = 0;
};

// Adds one method after those of the first factory interface, which keep their places, so a caller
// of the older interface is not disturbed.
struct IPlugInWorkspaceFactoryHelper2 : Extends<IPlugInWorkspaceFactoryHelper> {
  static constexpr GUID kIid = MakeGuid("A6BA6EDA-95A0-49B9-9EDF-A83099448798");

  // `properties` may be null.
  virtual HRESULT OpenWorkspaceWithProperties(LPCOLESTR workspace_string, IPropertySet* properties,
                                              IPlugInWorkspaceHelper** workspace) = 0;
};

// Creation takes two steps: ComposeWorkspaceString turns folder, name and properties into one
// text, and CreateWorkspace gets nothing but that text. Whatever the creation needs from the
// properties must therefore be written into the text.
struct IPlugInCreateWorkspace : IUnknown {
  static constexpr GUID kIid = MakeGuid("697FFBD6-7D45-48C2-9810-7131183EDCAF");

  virtual HRESULT ComposeWorkspaceString(LPCOLESTR parent_folder, LPCOLESTR name,
                                         IPropertySet* properties, BSTR* workspace_string) = 0;
  virtual HRESULT CreateWorkspace(LPCOLESTR workspace_string) = 0;
};
