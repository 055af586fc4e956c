#pragma once

#include <string_view>

#include "host/api/plugin_workspace.h"
#include "plugin/workspace/dataset_makers.h"
#include "plugin/workspace/sql_syntax.h"

namespace jvx {

// The host's way into JVX data: it recognises, creates and opens workspaces, and turns paths into
// name objects. Each host thread has its own, and making it sets that thread's text locale.
//
// It aggregates the host's workspace factory, which answers for the interfaces not listed here.
class JVXWorkspaceFactory final : public Implements<SqlSyntax, IPlugInWorkspaceFactoryHelper2,
                                                    IPlugInCreateWorkspace, IParseNameString> {
 public:
  static constexpr ClassIdentity kIdentity = {u"JVXWorkspaceFactory",
                                              MakeGuid("34DAE34F-DBE2-409C-8F85-DDBB46138011")};

  explicit JVXWorkspaceFactory(DatasetMakers makers);

  const DatasetMakers& makers() const { return makers_; }

  // The host's objects for a folder and for a dataset in it. They throw ComError.
  ComPtr<IWorkspace> OpenHostWorkspace(std::u16string_view folder);
  ComPtr<IDatasetName> MakeDatasetName(std::u16string_view folder, DatasetType type,
                                       std::u16string_view name);

  // IPlugInWorkspaceFactoryHelper2
  HRESULT GetDataSourceName(BSTR* out) override;
  HRESULT GetDatasetDescription(DatasetType type, BSTR* out) override;
  HRESULT GetWorkspaceDescription(VARIANT_BOOL plural, BSTR* out) override;
  HRESULT GetFactoryIdentifier(IIdentifier** out) override;
  HRESULT GetWorkspaceType(WorkspaceType* out) override;
  HRESULT SupportsWhereClauses(VARIANT_BOOL* out) override;
  HRESULT IsWorkspace(LPCOLESTR folder, VARIANT_BOOL* out) override;
  HRESULT ListHoldsWorkspace(LPCOLESTR folder, IFileNameList* files, VARIANT_BOOL* out) override;
  HRESULT ClaimWorkspace(LPCOLESTR folder, IFileNameList* files, BSTR* out) override;
  HRESULT OpenWorkspace(LPCOLESTR folder, IPlugInWorkspaceHelper** out) override;
  HRESULT OpenWorkspaceWithProperties(LPCOLESTR folder, IPropertySet* properties,
                                      IPlugInWorkspaceHelper** out) override;

  // IPlugInCreateWorkspace
  HRESULT ComposeWorkspaceString(LPCOLESTR parent_folder, LPCOLESTR name, IPropertySet* properties,
                                 BSTR* out) override;
  HRESULT CreateWorkspace(LPCOLESTR folder) override;

  // IParseNameString
  HRESULT CanParse(LPCOLESTR path, VARIANT_BOOL* out) override;
  HRESULT Parse(LPCOLESTR path, IName** out) override;

 private:
  HRESULT QueryOwnInterface(const GUID& iid, void** out) override;

  ComPtr<IDatasetName> FindTableName(std::u16string_view file);
  ComPtr<IDatasetName> FindNetworkName(std::u16string_view path);

  DatasetMakers makers_;
  ComPtr<IUnknown> aggregated_;  // null when the host has no such class
};

}  // namespace jvx
