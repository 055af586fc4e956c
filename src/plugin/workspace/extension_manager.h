#pragma once

#include <string>
#include <string_view>

#include "host/api/workspace_extension.h"
#include "plugin/workspace/factory.h"

namespace jvx {

// The part of a workspace that knows its folder and carries the host's extension for network
// datasets. The extension is loaded when it is first asked for.
class WorkspaceExtensionManager : public Implements<Unknown, IWorkspaceExtensionManagerImpl> {
 public:
  WorkspaceExtensionManager(const ClassIdentity& identity, JVXWorkspaceFactory& factory,
                            std::u16string_view folder)
      : Implements(identity), factory_(&factory), folder_(folder) {}

  JVXWorkspaceFactory& factory() const { return *factory_; }
  const std::u16string& folder() const { return folder_; }

  HRESULT FindExtension(IIdentifier* id, IWorkspaceExtension** out) final;
  HRESULT GetExtensionCount(uint32_t* out) final;
  HRESULT GetExtension(int32_t index, IWorkspaceExtension** out) final;
  HRESULT RegisterExtension(LPCOLESTR, IIdentifier*) final { return E_NOTIMPL; }
  HRESULT UnregisterExtension(IIdentifier*) final { return E_NOTIMPL; }
  HRESULT GetExtensionCountInRange(DatasetType, DatasetType, uint32_t* out) final;
  HRESULT GetExtensionInRange(int32_t index, DatasetType, DatasetType,
                              IWorkspaceExtension** out) final;
  HRESULT IsExtensionType(DatasetType type, VARIANT_BOOL* out) final;
  HRESULT FindLoadedExtension(DatasetType type, LPCOLESTR, IWorkspaceExtension** out) final;
  HRESULT IsPrivateDataset(LPCOLESTR, VARIANT_BOOL* out) final { return HandOut(out, false); }
  HRESULT RefreshExtensions() final { return S_OK; }

 protected:
  ~WorkspaceExtensionManager() override;

 private:
  // False when the extension declines the workspace. Throws ComError.
  bool LoadExtension();

  ComPtr<JVXWorkspaceFactory> factory_;
  std::u16string folder_;
  ComPtr<IExtensionSite> site_;
};

}  // namespace jvx
