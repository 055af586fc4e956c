// An extension teaches a workspace a further type of dataset.

#pragma once

#include <cstdint>

#include "host/api/workspace.h"

// The class to create for the extension that serves networks; it is a class id, not to be confused
// with the kIid of an interface.
inline constexpr GUID kNetworkExtensionClass = MakeGuid("4C1B151C-48C3-46C5-AB57-E6B941A1D00A");

struct IWorkspaceExtension : IUnknown {
  static constexpr GUID kIid = MakeGuid("DA10C1C2-09A3-11D4-9FAA-00C04F6BDF0C");

  // Null unless the extension is running.
  virtual HRESULT GetWorkspace(IWorkspace** workspace) = 0;
};

// Moves an extension between its two states: Start gives it the workspace that
// IWorkspaceExtension::GetWorkspace then returns, and after Shutdown that method gives null again.
struct IWorkspaceExtensionControl : IUnknown {
  static constexpr GUID kIid = MakeGuid("16D89C37-B143-4F76-8B1E-AC720A819A6A");

  virtual HRESULT Shutdown() = 0;
  virtual HRESULT Start(IWorkspace* workspace) = 0;
};

inline constexpr GUID kExtensionSiteClass = MakeGuid("DA10C1C6-09A3-11D4-9FAA-00C04F6BDF0C");

// Binds one extension to a workspace.
struct IExtensionSite : IUnknown {
  static constexpr GUID kIid = MakeGuid("DA10C1BF-09A3-11D4-9FAA-00C04F6BDF0C");

  // Takes both sides of the binding at once, and has to come before GetExtension, which has no
  // extension to give until then.
  virtual HRESULT Initialize(IWorkspace* workspace, IWorkspaceExtension* extension) = 0;
  virtual HRESULT GetExtension(IWorkspaceExtension** extension) = 0;
};

// Extensions are found by identifier or by position. Registering takes a name and an identifier,
// but unregistering the identifier alone, so that is what tells extensions apart.
struct IWorkspaceExtensionManager : IUnknown {
  static constexpr GUID kIid = MakeGuid("B2119283-0CD1-11D4-9FAC-00C04F6BDF0C");

  virtual HRESULT FindExtension(IIdentifier* id, IWorkspaceExtension** extension) = 0;
  virtual HRESULT GetExtensionCount(uint32_t* count) = 0;
  virtual HRESULT GetExtension(int32_t index, IWorkspaceExtension** extension) = 0;
  virtual HRESULT RegisterExtension(LPCOLESTR name, IIdentifier* id) = 0;
  virtual HRESULT UnregisterExtension(IIdentifier* id) = 0;
};

// Adds to the manager the questions that start from a dataset or its type instead of from an
// extension's identifier.
struct IWorkspaceExtensionManagerImpl : Extends<IWorkspaceExtensionManager> {
  static constexpr GUID kIid = MakeGuid("5449C17C-F08A-4A7C-8BB3-554CDE0DDC4F");

  // `first` and `last` bound the types of dataset that the extensions are to serve.
  virtual HRESULT GetExtensionCountInRange(DatasetType first, DatasetType last,
                                           uint32_t* count) = 0;
  // The index counts within the bounds, not among all extensions, so a loop must pass the same
  // `first` and `last` here as to GetExtensionCountInRange.
  virtual HRESULT GetExtensionInRange(int32_t index, DatasetType first, DatasetType last,
                                      IWorkspaceExtension** extension) = 0;
  virtual HRESULT IsExtensionType(DatasetType type, VARIANT_BOOL* extended) = 0;
  // Looks by the type and name of a dataset, where FindExtension needs the identifier.
  virtual HRESULT FindLoadedExtension(DatasetType type, LPCOLESTR dataset,
                                      IWorkspaceExtension** extension) = 0;
  virtual HRESULT IsPrivateDataset(LPCOLESTR dataset, VARIANT_BOOL* hidden) = 0;
  virtual HRESULT RefreshExtensions() = 0;
};
