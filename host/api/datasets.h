#pragma once

#include <cstdint>

#include "host/api/collections.h"
#include "host/api/fields.h"
#include "host/api/objects.h"

struct IEnumDataset;
struct IName;
struct INetworkDataset;
struct IWorkspace;

inline constexpr GUID kNetworkDatasetIid = MakeGuid("5299F003-FCA2-453D-AB8E-28B9AC6648B5");
// The interface of the host's cursors, named in the errors of a fetch.
inline constexpr GUID kCursorIid = MakeGuid("FCB01CB5-9F0B-11D0-BEC7-00805F7C4268");
// The interface of a feature dataset's classes, named in the errors about a class index.
inline constexpr GUID kFeatureClassContainerIid = MakeGuid("3B439634-CFC3-11D1-AEAD-0000F80372B4");
// The interface that finds a class by name, named in the error for an unknown one.
inline constexpr GUID kClassLookupIid = MakeGuid("1AFCDB32-AC09-11D2-8A1E-006097AFF44E");

enum class DatasetType : uint32_t {
  kAny = 1,
  kContainer = 2,  // a workspace
  kFeatureDataset = 4,
  kFeatureClass = 5,
  kTable = 10,
  kNetworkDataset = 19,
};

struct IDataset : IUnknown {
  static constexpr GUID kIid = MakeGuid("2D04C042-7766-11D0-B77D-00805F7CED21");

  virtual HRESULT GetName(BSTR* name) = 0;
  virtual HRESULT GetNameObject(IName** name) = 0;
  virtual HRESULT GetDisplayName(BSTR* name) = 0;
  virtual HRESULT SetDisplayName(LPCOLESTR name) = 0;
  virtual HRESULT GetDatasetType(DatasetType* type) = 0;
  virtual HRESULT GetKindText(BSTR* text) = 0;
  virtual HRESULT GetChildDatasets(IEnumDataset** children) = 0;
  virtual HRESULT GetWorkspace(IWorkspace** workspace) = 0;
  virtual HRESULT GetPropertyObject(IPropertySet** properties) = 0;
  virtual HRESULT CanCopy(VARIANT_BOOL* can) = 0;
  virtual HRESULT Copy(LPCOLESTR new_name, IWorkspace* target, IDataset** copy) = 0;
  virtual HRESULT CanDelete(VARIANT_BOOL* can) = 0;
  virtual HRESULT Delete() = 0;
  virtual HRESULT CanRename(VARIANT_BOOL* can) = 0;
  virtual HRESULT Rename(LPCOLESTR new_name) = 0;
};

struct IEnumDataset : Enumeration<IDataset*> {
  static constexpr GUID kIid = MakeGuid("2D04C044-7766-11D0-B77D-00805F7CED21");
};

struct IGeoDataset : IUnknown {
  static constexpr GUID kIid = MakeGuid("34C20004-4D3C-11D0-92D8-00805F7C28B0");

  virtual HRESULT GetSpatialReference(ISpatialReference** reference) = 0;
  virtual HRESULT GetExtent(IEnvelope** extent) = 0;
};

// The host's table also offers IDataset, and passes the interfaces it does not know to the
// plug-in's dataset helper.
struct ITable : IUnknown {
  static constexpr GUID kIid = MakeGuid("7C0A51E4-63B2-4D8F-9A41-2E5D18C7B305");

  virtual HRESULT GetFields(IFields** fields) = 0;
  virtual HRESULT GetIndexes(IIndexes** indexes) = 0;
  virtual HRESULT GetRowCount(uint32_t* count) = 0;
};

// A table with a shape field. It also offers IGeoDataset.
struct IFeatureClass : IUnknown {
  static constexpr GUID kIid = MakeGuid("D4803EE6-79F4-11D0-97FC-0080C7F79481");

  // No two open classes have the same.
  virtual HRESULT GetObjectClassID(int32_t* id) = 0;
  virtual HRESULT GetGeometryType(GeometryType* type) = 0;
};

// The kind of a dataset in its data source's own terms.
struct INativeType : IUnknown {
  static constexpr GUID kIid = MakeGuid("BDC57556-F689-4149-A526-B49DEA3F443F");

  virtual HRESULT GetIdentifier(IIdentifier** identifier) = 0;
  virtual HRESULT GetDescription(BSTR* description) = 0;
};

struct INativeTypeInfo : IUnknown {
  static constexpr GUID kIid = MakeGuid("906DB24A-F0AD-4CA5-871B-5466E54FAB80");

  virtual HRESULT GetNativeType(INativeType** type) = 0;
};

inline constexpr GUID kDatasetTypeListClass = MakeGuid("83AC9E2E-46B4-435B-92F9-84FD3D3C2BA8");

struct IDatasetTypeList : IUnknown {
  static constexpr GUID kIid = MakeGuid("1D34B6A8-55FD-4CE5-9A10-B2294F35FF6D");

  virtual HRESULT GetCount(int32_t* count) = 0;
  virtual HRESULT GetType(int32_t index, DatasetType* type) = 0;
};

struct IDatasetTypeListEdit : IUnknown {
  static constexpr GUID kIid = MakeGuid("70B04155-8A51-4D2C-869C-F1CCA112DA84");

  virtual HRESULT Add(DatasetType type) = 0;
};
