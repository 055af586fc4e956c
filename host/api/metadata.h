// Dataset metadata: the documents that describe a dataset, the workspace services that keep them,
// and the synchroniser and writer that bring a document up to date with its dataset.

#pragma once

#include <cstdint>

#include "host/api/collections.h"
#include "host/api/datasets.h"
#include "host/api/names.h"
#include "host/api/objects.h"

// What a dataset answers about its own metadata.
struct IMetadata : IUnknown {
  static constexpr GUID kIid = MakeGuid("5DE04A82-24E4-11D3-A641-0008C7D3AE50");

  // S_OK and null when nothing keeps metadata for the dataset.
  virtual HRESULT GetMetadata(IPropertySet** metadata) = 0;
  virtual HRESULT SetMetadata(IPropertySet* metadata) = 0;
  // S_FALSE when the document needs no update.
  virtual HRESULT SynchronizeMetadata(int32_t action, int32_t force) = 0;
};

struct IMetadataEdit : IUnknown {
  static constexpr GUID kIid = MakeGuid("97FDB978-62A4-49C5-8252-B07837B33EE9");

  virtual HRESULT CanEditMetadata(VARIANT_BOOL* can) = 0;
};

// A workspace's metadata, for a dataset given by its type and name.
struct IDatasetMetadataStore : IUnknown {
  static constexpr GUID kIid = MakeGuid("C2B10C03-24F7-11D3-A641-0008C7D3AE50");

  virtual HRESULT GetDatasetMetadata(DatasetType type, LPCOLESTR dataset,
                                     IPropertySet** metadata) = 0;
  virtual HRESULT SetDatasetMetadata(DatasetType type, LPCOLESTR dataset,
                                     IPropertySet* metadata) = 0;
};

struct IDatasetMetadataEdit : IUnknown {
  static constexpr GUID kIid = MakeGuid("F11621BD-38FA-4A39-A48D-53AD57E74480");

  virtual HRESULT CanEditDatasetMetadata(DatasetType type, LPCOLESTR dataset,
                                         VARIANT_BOOL* can) = 0;
};

// A workspace's metadata, for a dataset given by its name object.
struct INamedMetadataStore : IUnknown {
  static constexpr GUID kIid = MakeGuid("F91D6E22-8E53-4393-AF4D-4583F7BD8865");

  virtual HRESULT CanEditNamedMetadata(IDatasetName* dataset, VARIANT_BOOL* can) = 0;
  virtual HRESULT SetNamedMetadata(IDatasetName* dataset, IPropertySet* metadata) = 0;
};

// The metadata document as text entries addressed by their path in the document.
struct IXmlPropertySet : IUnknown {
  static constexpr GUID kIid = MakeGuid("121BD4BC-2508-11D3-A641-0008C7D3AE50");

  // S_FALSE and an empty text when there is no such entry.
  virtual HRESULT GetEntry(LPCOLESTR path, BSTR* value) = 0;
  virtual HRESULT SetEntry(LPCOLESTR path, LPCOLESTR value) = 0;
  // S_OK also when there is none.
  virtual HRESULT DeleteEntry(LPCOLESTR path) = 0;
};

inline constexpr GUID kMetadataSynchronizerClass = MakeGuid("7002C8B6-1D00-11D3-A63B-0008C7D3AE50");

// Brings a dataset's metadata document up to date, in this order: IsUpdateNeeded, BeginUpdate,
// UpdateDataset, then UpdateClass and UpdateClassExtent for each class, UpdateAttributes, and
// EndUpdate. A call that is not about one class passes a null class.
struct IMetadataSynchronizer : IUnknown {
  static constexpr GUID kIid = MakeGuid("7002C8B5-1D00-11D3-A63B-0008C7D3AE50");

  virtual HRESULT IsUpdateNeeded(IPropertySet* metadata, int32_t action, int32_t force,
                                 VARIANT_BOOL* needed) = 0;
  virtual HRESULT EndUpdate(IPropertySet* metadata) = 0;
  virtual HRESULT BeginUpdate(IPropertySet* metadata) = 0;
  virtual HRESULT UpdateDataset(IUnknown* dataset, IPropertySet* metadata) = 0;
  virtual HRESULT UpdateClass(IUnknown* object_class, int32_t index, IPropertySet* metadata) = 0;
  virtual HRESULT UpdateTable(IUnknown* table, int32_t index, IPropertySet* metadata) = 0;
  virtual HRESULT UpdateRelationship(IUnknown* relationship, int32_t index,
                                     IPropertySet* metadata) = 0;
  virtual HRESULT UpdateRaster(IUnknown* raster, int32_t index, IPropertySet* metadata) = 0;
  virtual HRESULT UpdateAttributes(IUnknown* object_class, IPropertySet* metadata) = 0;
  virtual HRESULT UpdateClassExtent(IUnknown* object_class, int32_t index,
                                    IPropertySet* metadata) = 0;
};

inline constexpr GUID kMetadataWriterClass = MakeGuid("C10124EE-3648-445E-A16B-9D2755FBD690");

// Writes single entries into a metadata document for the action it was given.
struct IMetadataWriter : IUnknown {
  static constexpr GUID kIid = MakeGuid("6A07CA46-9575-4CFC-A0D4-F2C8F9D30569");

  virtual HRESULT WriteEntry(IXmlPropertySet* metadata, LPCOLESTR path, LPCOLESTR value) = 0;
};

struct IMetadataWriterAction : IUnknown {
  static constexpr GUID kIid = MakeGuid("2EE1831F-BFF5-4E48-AED1-EAE8ABA9BDB3");

  virtual HRESULT SetAction(int32_t action) = 0;
};
