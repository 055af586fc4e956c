// The host's metadata: documents, the workspace services that keep them, and the synchroniser and
// writer. A test chooses which services a workspace offers and reads back what was stored and
// called.

#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "host/api/metadata.h"
#include "host/objects/host_object.h"

namespace host {

// A metadata document as text entries by path; as a property set, each entry is a text property.
class MetadataDocument final : public Implements<ComObject, IPropertySet, IXmlPropertySet> {
 public:
  const std::map<std::u16string, std::u16string>& entries() const { return entries_; }

  HRESULT GetCount(int32_t* out) override;
  HRESULT GetProperty(LPCOLESTR name, VARIANT* out) override;
  HRESULT GetPropertyName(int32_t index, BSTR* out) override;
  HRESULT GetAllProperties(VARIANT* names, VARIANT* values) override;
  HRESULT SetProperty(LPCOLESTR name, const VARIANT& value) override;
  HRESULT SetProperties(VARIANT names, VARIANT values) override;
  HRESULT IsEqual(IPropertySet* other, VARIANT_BOOL* out) override;
  HRESULT RemoveProperty(LPCOLESTR name) override;

  HRESULT GetEntry(LPCOLESTR path, BSTR* out) override;
  HRESULT SetEntry(LPCOLESTR path, LPCOLESTR value) override;
  HRESULT DeleteEntry(LPCOLESTR path) override;

 private:
  std::map<std::u16string, std::u16string> entries_;
};

// Which of the metadata services a workspace offers.
enum MetadataServices : uint32_t {
  kNoMetadataServices = 0,
  kDatasetMetadataStore = 1,  // IDatasetMetadataStore
  kDatasetMetadataEdit = 2,   // IDatasetMetadataEdit
  kNamedMetadataStore = 4,    // INamedMetadataStore
};

// The metadata services of one workspace, which answers for them as a part of itself.
class WorkspaceMetadata final : public Implements<ComObject, IDatasetMetadataStore,
                                                  IDatasetMetadataEdit, INamedMetadataStore> {
 public:
  explicit WorkspaceMetadata(uint32_t services) : services_(services) {}

  // The document of a dataset, null when there is none.
  void Put(std::u16string_view dataset, IPropertySet* metadata);
  ComPtr<IPropertySet> Stored(std::u16string_view dataset) const;
  // What both edit questions answer.
  void set_editable(bool editable) { editable_ = editable; }
  // Every code that a call answers until further notice; S_OK by default.
  void set_result(HRESULT result) { result_ = result; }
  // One line for each call: its operation and the dataset's name and type.
  const std::vector<std::u16string>& calls() const { return calls_; }

  HRESULT GetDatasetMetadata(DatasetType type, LPCOLESTR dataset, IPropertySet** out) override;
  HRESULT SetDatasetMetadata(DatasetType type, LPCOLESTR dataset, IPropertySet* metadata) override;
  HRESULT CanEditDatasetMetadata(DatasetType type, LPCOLESTR dataset, VARIANT_BOOL* out) override;
  HRESULT CanEditNamedMetadata(IDatasetName* dataset, VARIANT_BOOL* out) override;
  HRESULT SetNamedMetadata(IDatasetName* dataset, IPropertySet* metadata) override;

 protected:
  HRESULT QueryOwnInterface(const GUID& iid, void** out) override;

 private:
  void Note(std::u16string_view operation, std::u16string_view dataset, DatasetType type);
  static std::u16string NameOf(IDatasetName* dataset, DatasetType* type);

  uint32_t services_;
  bool editable_ = true;
  HRESULT result_ = S_OK;
  std::map<std::u16string, ComPtr<IPropertySet>> documents_;
  std::vector<std::u16string> calls_;
};

// The host's synchroniser. It writes nothing itself, and notes each call by its operation's name.
class MetadataSynchronizer final : public Implements<ComObject, IMetadataSynchronizer> {
 public:
  // For the synchronisers made from then on.
  static void set_update_needed(bool needed);
  // The last one made, or null.
  static ComPtr<MetadataSynchronizer> LastMade();
  static void ForgetLastMade();

  MetadataSynchronizer();

  const std::vector<std::u16string>& calls() const { return calls_; }

  HRESULT IsUpdateNeeded(IPropertySet* metadata, int32_t action, int32_t force,
                         VARIANT_BOOL* needed) override;
  HRESULT EndUpdate(IPropertySet* metadata) override;
  HRESULT BeginUpdate(IPropertySet* metadata) override;
  HRESULT UpdateDataset(IUnknown* dataset, IPropertySet* metadata) override;
  HRESULT UpdateClass(IUnknown* object_class, int32_t index, IPropertySet* metadata) override;
  HRESULT UpdateTable(IUnknown* table, int32_t index, IPropertySet* metadata) override;
  HRESULT UpdateRelationship(IUnknown* relationship, int32_t index,
                             IPropertySet* metadata) override;
  HRESULT UpdateRaster(IUnknown* raster, int32_t index, IPropertySet* metadata) override;
  HRESULT UpdateAttributes(IUnknown* object_class, IPropertySet* metadata) override;
  HRESULT UpdateClassExtent(IUnknown* object_class, int32_t index, IPropertySet* metadata) override;

 private:
  HRESULT Note(std::u16string_view operation, const void* subject, IPropertySet* metadata);

  bool update_needed_;
  std::vector<std::u16string> calls_;
};

// The host's metadata writer: sets each entry that it is given, for the last action set.
class MetadataWriter final : public Implements<ComObject, IMetadataWriter, IMetadataWriterAction> {
 public:
  int32_t action() const { return action_; }

  HRESULT WriteEntry(IXmlPropertySet* metadata, LPCOLESTR path, LPCOLESTR value) override;
  HRESULT SetAction(int32_t action) override;

 private:
  int32_t action_ = -1;
};

}  // namespace host
