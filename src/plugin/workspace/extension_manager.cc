/*
 * Connects a workspace with the host's network extension, loading it on demand. The questions that
 * need the extension go through `LoadExtension`, which fills `site_` once; later calls, and the
 * destructor, work from that site. A query that finds nothing answers S_FALSE, whereas an index
 * out of range is an error.
 */
#include "plugin/workspace/extension_manager.h"

#include "com/host_objects.h"

namespace jvx {

WorkspaceExtensionManager::~WorkspaceExtensionManager() {
  ComPtr<IWorkspaceExtension> extension;
  // Without a site the extension was never loaded here, and there is nothing to shut down.
  if (!site_ || FAILED(site_->GetExtension(extension.Put()))) return;
  if (const auto control = extension.TryAs<IWorkspaceExtensionControl>()) control->Shutdown();
}

bool WorkspaceExtensionManager::LoadExtension() {
  if (site_) return true;
  const auto site = CreateHostInstance<IExtensionSite>(kExtensionSiteClass);
  const auto extension = CreateHostInstance<IWorkspaceExtension>(kNetworkExtensionClass);
  const ComPtr<IWorkspace> workspace = factory_->OpenHostWorkspace(folder_);
  if (FAILED(site->Initialize(workspace.get(), extension.get()))) return false;
  // Kept only after `Initialize` succeeds. A refusal or an exception before this leaves `site_`
  // null, so the next question tries again from the start.
  site_ = site;
  return true;
}

HRESULT WorkspaceExtensionManager::FindExtension(IIdentifier* id, IWorkspaceExtension** out) {
  if (!id || !out) return E_POINTER;
  *out = nullptr;
  return Guard([&] {
    // Loading stands first so that `site_` is set whenever `found` is true.
    const bool found = LoadExtension() && Ask(id, &IIdentifier::Equals,
                                              CreateIdentifier(kNetworkExtensionClass).get());
    return found ? site_->GetExtension(out) : S_FALSE;
  });
}

HRESULT WorkspaceExtensionManager::GetExtensionCount(uint32_t* out) {
  return Answer(out, [&] { return LoadExtension() ? 1u : 0u; });
}

HRESULT WorkspaceExtensionManager::GetExtension(int32_t index, IWorkspaceExtension** out) {
  return Answer(out, [&] {
    // The index is judged after loading, so even a wrong index loads the extension. With one
    // extension at most, 0 is the only index that can succeed.
    if (!LoadExtension() || index != 0) ThrowComError(E_INVALIDARG);
    return Ask(site_, &IExtensionSite::GetExtension);
  });
}

// The two types are not read: the count is 1 or 0 whatever the range.
HRESULT WorkspaceExtensionManager::GetExtensionCountInRange(DatasetType, DatasetType,
                                                            uint32_t* out) {
  return GetExtensionCount(out);
}

HRESULT WorkspaceExtensionManager::GetExtensionInRange(int32_t index, DatasetType, DatasetType,
                                                       IWorkspaceExtension** out) {
  return GetExtension(index, out);
}

HRESULT WorkspaceExtensionManager::IsExtensionType(DatasetType type, VARIANT_BOOL* out) {
  return HandOut(out, type == DatasetType::kNetworkDataset);
}

HRESULT WorkspaceExtensionManager::FindLoadedExtension(DatasetType type, LPCOLESTR,
                                                       IWorkspaceExtension** out) {
  // Unlike `FindExtension`, this never loads: before the first load it answers S_FALSE even for
  // network datasets.
  if (!out || type != DatasetType::kNetworkDataset || !site_) return HandOutNull(out, S_FALSE);
  return site_->GetExtension(out);
}

}  // namespace jvx
