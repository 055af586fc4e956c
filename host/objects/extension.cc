/*
 * Keeps a workspace extension and the workspace it belongs to. The site starts the extension
 * through its control interface and then holds it, while the extension holds the workspace from
 * Start until Shutdown.
 */
#include "host/api/workspace_extension.h"
#include "host/objects/classes.h"
#include "host/objects/host_object.h"

namespace host {
namespace {

class NetworkExtension final
    : public Implements<ComObject, IWorkspaceExtension, IWorkspaceExtensionControl> {
 public:
  HRESULT GetWorkspace(IWorkspace** out) override { return HandOut(out, workspace_); }
  // Gives up the reference that Start took; until then this object keeps the workspace alive.
  HRESULT Shutdown() override { return Store(workspace_, nullptr); }
  HRESULT Start(IWorkspace* workspace) override { return Store(workspace_, workspace); }

 private:
  ComPtr<IWorkspace> workspace_;
};

class ExtensionSite final : public Implements<ComObject, IExtensionSite> {
 public:
  HRESULT Initialize(IWorkspace* workspace, IWorkspaceExtension* extension) override {
    if (!workspace || !extension) return E_POINTER;
    return Perform([&] {
      // Starting comes before storing, so when it fails the site still has the extension it had
      // before.
      ThrowIfFailed(ComPtr(extension).As<IWorkspaceExtensionControl>()->Start(workspace));
      extension_ = ComPtr(extension);
    });
  }

  HRESULT GetExtension(IWorkspaceExtension** out) override { return HandOut(out, extension_); }

 private:
  ComPtr<IWorkspaceExtension> extension_;
};

}  // namespace

std::vector<HostClass> ExtensionClasses() {
  return {{kNetworkExtensionClass, CreateComObject<NetworkExtension>},
          {kExtensionSiteClass, CreateComObject<ExtensionSite>}};
}

}  // namespace host
