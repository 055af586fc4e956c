// What a plug-in data source implements for its tables. A dataset has one class for each shape
// field; a plain table has none, and ignores the class index.

#pragma once

#include <cstdint>

#include "host/api/datasets.h"

// Where a cursor puts one value. The host keeps a slot from row to row, so that a text's memory
// serves again, and clears it in the end.
struct ValueSlot {
  VARIANT value;
  uint64_t host_data = 0;
};
static_assert(sizeof(ValueSlot) == 32);

// A field selection is a VARIANT array of 32-bit integers, one for each field: its slot, or this.
inline constexpr int32_t kFieldNotWanted = -1;

// A new cursor stands on its first record, or is finished.
struct IPlugInCursorHelper : IUnknown {
  static constexpr GUID kIid = MakeGuid("B91A4256-1D0A-46DD-B8A1-A237DEDD539F");

  // Fails both at the end and for an unreadable record; IsFinished tells them apart.
  virtual HRESULT NextRecord() = 0;
  virtual HRESULT IsFinished(VARIANT_BOOL* finished) = 0;
  virtual HRESULT QueryValues(IUnknown* row, int32_t* object_id) = 0;
  virtual HRESULT QueryShape(IGeometry* geometry) = 0;
};

struct IPlugInFastQueryValues : IUnknown {
  static constexpr GUID kIid = MakeGuid("865271A7-61C1-41E8-9F6E-31D825B37B57");

  virtual HRESULT FastQueryValues(ValueSlot* slots) = 0;
};

struct IPlugInDatasetInfo : IUnknown {
  static constexpr GUID kIid = MakeGuid("EE190B37-11B4-414A-BD25-43C49CAA6433");

  virtual HRESULT GetLocalName(BSTR* name) = 0;
  virtual HRESULT GetDatasetType(DatasetType* type) = 0;
  // These two concern a dataset that is a single feature class.
  virtual HRESULT GetGeometryType(GeometryType* type) = 0;
  virtual HRESULT GetShapeFieldName(BSTR* name) = 0;
};

struct IPlugInDatasetHelper : IUnknown {
  static constexpr GUID kIid = MakeGuid("D22B5232-EB1B-44A1-B2CA-B0D085059CFB");

  virtual HRESULT GetClassCount(int32_t* count) = 0;
  virtual HRESULT GetClassName(int32_t class_index, BSTR* name) = 0;
  virtual HRESULT GetClassIndex(LPCOLESTR name, int32_t* class_index) = 0;
  virtual HRESULT GetBounds(IEnvelope** bounds) = 0;
  virtual HRESULT GetFields(int32_t class_index, IFields** fields) = 0;
  virtual HRESULT GetShapeType(int32_t class_index, int32_t* type) = 0;
  virtual HRESULT GetShapeFieldIndex(int32_t class_index, int32_t* field_index) = 0;

  virtual HRESULT FetchByID(int32_t class_index, uint32_t object_id, const VARIANT& selection,
                            IPlugInCursorHelper** cursor) = 0;
  virtual HRESULT FetchAll(int32_t class_index, LPCOLESTR where, const VARIANT& selection,
                           IPlugInCursorHelper** cursor) = 0;
  virtual HRESULT FetchByEnvelope(int32_t class_index, IEnvelope* envelope, VARIANT_BOOL strict,
                                  LPCOLESTR where, const VARIANT& selection,
                                  IPlugInCursorHelper** cursor) = 0;
};

struct IPlugInRowCount : IUnknown {
  static constexpr GUID kIid = MakeGuid("A860DD65-A3B4-4CFE-BE56-47E8AFDB7CBD");

  virtual HRESULT GetRowCount(int32_t class_index, uint32_t* count) = 0;
};

struct IPlugInIndexInfo : IUnknown {
  static constexpr GUID kIid = MakeGuid("32F25F5B-A97C-489F-90D9-E93DC84494C0");

  virtual HRESULT GetIndexes(int32_t class_index, IIndexes** indexes) = 0;
};

struct IPlugInFileSystemDataset : IUnknown {
  static constexpr GUID kIid = MakeGuid("A553189F-79F4-4647-9D5C-898D69DC59AE");

  virtual HRESULT GetFilePath(BSTR* path) = 0;
  virtual HRESULT GetFileSize(uint32_t* bytes) = 0;
};

struct IPlugInFileOperations : IUnknown {
  static constexpr GUID kIid = MakeGuid("CAB44598-68F6-490E-9F32-6D5FD06D22D2");

  virtual HRESULT CanCopy(VARIANT_BOOL* can) = 0;
  virtual HRESULT Copy(LPCOLESTR new_name, IWorkspace* target) = 0;
  virtual HRESULT CanDelete(VARIANT_BOOL* can) = 0;
  virtual HRESULT Delete() = 0;
  virtual HRESULT CanRename(VARIANT_BOOL* can) = 0;
  virtual HRESULT Rename(LPCOLESTR new_name, BSTR* new_file_name) = 0;
};
