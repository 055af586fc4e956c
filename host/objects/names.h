// The host's name objects.

#pragma once

#include <string>
#include <string_view>

#include "host/api/workspace.h"
#include "host/core/enumerator.h"
#include "host/objects/host_object.h"

namespace host {

// A forward declaration is enough, because this header names the type only as the argument of a
// returned ComPtr.
class Workspace;

// Keeps what a workspace is made from and makes one only in Open, so reading the path or factory
// opens nothing.
class WorkspaceName final
    : public Implements<ComObject, IName, IWorkspaceName, IWorkspaceNameSetup> {
 public:
  // Answers E_UNEXPECTED until SetWorkspace has given a factory.
  HRESULT Open(IUnknown** out) override;
  HRESULT GetPath(BSTR* out) override { return HandOut(out, folder_); }
  HRESULT GetWorkspaceFactory(IWorkspaceFactory** out) override { return HandOut(out, factory_); }
  HRESULT SetWorkspace(LPCOLESTR folder, IPropertySet* properties,
                       IWorkspaceFactory* factory) override;

 private:
  std::u16string folder_;
  ComPtr<IPropertySet> properties_;
  ComPtr<IWorkspaceFactory> factory_;
};

// Opening it gives a table, a feature class or a network dataset; a feature dataset opens as its
// first class.
class DatasetName : public Implements<ComObject, IName, IDatasetName> {
 public:
  // `container` is the feature dataset of a feature class.
  explicit DatasetName(DatasetType type, std::u16string_view container = {})
      : type_(type), container_(container) {}

  // Final, like the other methods, so a derived class can choose the type and container but not
  // change how a name opens.
  HRESULT Open(IUnknown** out) final;
  HRESULT GetName(BSTR* out) final { return HandOut(out, name_); }
  HRESULT SetName(LPCOLESTR name) final { return Store(name_, TextOf(name)); }
  HRESULT GetDatasetType(DatasetType* out) final { return HandOut(out, type_); }
  HRESULT GetCategory(BSTR* out) final { return HandOut(out, category_); }
  HRESULT SetCategory(LPCOLESTR category) final { return Store(category_, TextOf(category)); }
  HRESULT GetWorkspaceName(IWorkspaceName** out) final { return HandOut(out, workspace_); }
  HRESULT SetWorkspaceName(IWorkspaceName* workspace) final { return Store(workspace_, workspace); }
  HRESULT GetContainedNames(IEnumDatasetName** out) final;

 private:
  // Opens the workspace name again on each call; callers that need several answers from one
  // workspace keep the result.
  ComPtr<Workspace> OpenWorkspace() const;

  DatasetType type_;
  // Set at construction and without a setter; when not empty, Open puts it and a colon before the
  // name.
  std::u16string container_;
  std::u16string name_;
  std::u16string category_;
  ComPtr<IWorkspaceName> workspace_;
};

using DatasetNameEnumerator = ListEnumerator<ComObject, IEnumDatasetName, IDatasetName*>;

}  // namespace host
