// Name objects stand for a workspace or a dataset without keeping it open.

#pragma once

#include <cstdint>

#include "host/api/datasets.h"

// Lets callers describe a workspace or dataset by path, name and type, and open it only when
// needed. A dataset name refers to its workspace name, which in turn holds the folder and the
// factory. A path can be parsed straight into an IName, whose Open gives the object itself.
struct IEnumDatasetName;
struct IWorkspaceFactory;

struct IName : IUnknown {
  static constexpr GUID kIid = MakeGuid("4BA33331-D55F-11D1-8882-0000F877762D");

  // IUnknown fills vtable slots 0 to 2 and these two fill 3 and 4, which puts Open in slot 5.
  // Removing either would make callers reach the wrong method.
  virtual void Unused1() {}
  virtual void Unused2() {}
  // The result is a plain IUnknown, so the caller queries it for the interface it needs.
  virtual HRESULT Open(IUnknown** object) = 0;
};

inline constexpr GUID kWorkspaceNameClass = MakeGuid("5A350011-E371-11D1-AA82-00C04FA33A15");

struct IWorkspaceName : IUnknown {
  static constexpr GUID kIid = MakeGuid("FADD975C-E36F-11D1-AA81-00C04FA33A15");

  virtual HRESULT GetPath(BSTR* folder) = 0;
  virtual HRESULT GetWorkspaceFactory(IWorkspaceFactory** factory) = 0;
};

struct IWorkspaceNameSetup : IUnknown {
  static constexpr GUID kIid = MakeGuid("5A35000F-E371-11D1-AA82-00C04FA33A15");

  // `properties` may be null.
  virtual HRESULT SetWorkspace(LPCOLESTR folder, IPropertySet* properties,
                               IWorkspaceFactory* factory) = 0;
};

inline constexpr GUID kTableNameClass = MakeGuid("06783DB1-E5EE-11D1-B0A2-0000F8780820");
inline constexpr GUID kFeatureDatasetNameClass = MakeGuid("198846CF-CA42-11D1-AA7C-00C04FA33A15");
inline constexpr GUID kNetworkDatasetNameClass = MakeGuid("8167FE6A-E992-4ECB-B6AE-E5DFE4655247");

struct IDatasetName : IUnknown {
  static constexpr GUID kIid = MakeGuid("89E75917-C287-11D1-AA77-00C04FA33A15");

  virtual HRESULT GetName(BSTR* name) = 0;
  virtual HRESULT SetName(LPCOLESTR name) = 0;
  // The type has no setter, unlike the name, category and workspace name, so it cannot be changed
  // through this interface.
  virtual HRESULT GetDatasetType(DatasetType* type) = 0;
  // The data source's description of the dataset's type.
  virtual HRESULT GetCategory(BSTR* category) = 0;
  virtual HRESULT SetCategory(LPCOLESTR category) = 0;
  virtual HRESULT GetWorkspaceName(IWorkspaceName** workspace) = 0;
  virtual HRESULT SetWorkspaceName(IWorkspaceName* workspace) = 0;
  // The classes of a feature dataset; other datasets contain nothing.
  virtual HRESULT GetContainedNames(IEnumDatasetName** names) = 0;
};

struct IEnumDatasetName : Enumeration<IDatasetName*> {
  static constexpr GUID kIid = MakeGuid("89E75919-C287-11D1-AA77-00C04FA33A15");
};

struct IParseNameString : IUnknown {
  static constexpr GUID kIid = MakeGuid("DB1ECCBF-C6C6-11D2-9F24-00C04F6BC69E");

  // The answer is in `can`; a successful HRESULT alone does not mean that the path can be parsed.
  virtual HRESULT CanParse(LPCOLESTR path, VARIANT_BOOL* can) = 0;
  virtual HRESULT Parse(LPCOLESTR path, IName** name) = 0;
};
