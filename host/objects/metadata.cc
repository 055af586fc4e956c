/*
 * Implements metadata documents, a workspace store for them and a synchronizer that records the
 * calls it receives. A document keeps text by path, and its property calls and entry calls work on
 * the same entries. The store notes a call, then answers with its configured result, and keeps a
 * document only if that result is a success. Synchronizers take their answer from a shared setting
 * when they are made, and the last one made through the class table stays reachable.
 */
#include "host/objects/metadata.h"

#include <string>

#include "host/objects/classes.h"
#include "platform/com/variant.h"

namespace host {
namespace {

// Digits and the minus sign are ASCII, so widening them one by one is enough: -5 becomes u"-5".
std::u16string Decimal(int64_t value) {
  const std::string digits = std::to_string(value);
  return {digits.begin(), digits.end()};
}

// `services` is a set of bits, and one shared bit is enough.
bool Offers(uint32_t services, MetadataServices service) { return (services & service) != 0; }

// Copied by the constructor, so a change affects synchronizers made later and not those that
// exist.
bool synchronizer_update_needed = true;
ComPtr<MetadataSynchronizer>& LastSynchronizer() {
  // This reference keeps the last synchronizer alive after its user releases it, until another is
  // made or ForgetLastMade runs.
  static ComPtr<MetadataSynchronizer> last;
  return last;
}

}  // namespace

HRESULT MetadataDocument::GetCount(int32_t* out) {
  return HandOut(out, static_cast<int32_t>(entries_.size()));
}

HRESULT MetadataDocument::GetProperty(LPCOLESTR name, VARIANT* out) {
  if (!out) return E_POINTER;
  return CatchComErrors([&] {
    const auto found = entries_.find(std::u16string(TextOf(name)));
    // A missing name is no error: the caller gets an empty VARIANT and S_FALSE.
    if (found == entries_.end()) return FAILED(HandOut(out, VARIANT())) ? E_POINTER : S_FALSE;
    return HandOut(out, Variant(found->second));
  });
}

HRESULT MetadataDocument::GetPropertyName(int32_t index, BSTR* out) {
  if (index < 0 || index >= static_cast<int32_t>(entries_.size())) return E_INVALIDARG;
  // The index is a place in the container's own order, so adding or removing an entry may shift
  // it.
  return HandOut(out, std::next(entries_.begin(), index)->first);
}

HRESULT MetadataDocument::GetAllProperties(VARIANT*, VARIANT*) { return E_NOTIMPL; }
HRESULT MetadataDocument::SetProperties(VARIANT, VARIANT) { return E_NOTIMPL; }

HRESULT MetadataDocument::SetProperty(LPCOLESTR name, const VARIANT& value) {
  // Other types are refused and not converted: a VARIANT holding the number 5 gives E_INVALIDARG.
  if (value.vt != VT_BSTR) return E_INVALIDARG;
  return SetEntry(name, value.bstrVal);
}

HRESULT MetadataDocument::IsEqual(IPropertySet* other, VARIANT_BOOL* out) {
  // A null or a property set of another class gives a null cast, which counts as unequal and not
  // as a failure.
  const auto* same_class = dynamic_cast<const MetadataDocument*>(other);
  return HandOut(out, same_class && same_class->entries_ == entries_);
}

HRESULT MetadataDocument::RemoveProperty(LPCOLESTR name) { return DeleteEntry(name); }

HRESULT MetadataDocument::GetEntry(LPCOLESTR path, BSTR* out) {
  const auto found = entries_.find(std::u16string(TextOf(path)));
  // Like GetProperty, but a missing path gives empty text; S_FALSE tells it from an entry whose
  // text is empty.
  if (found == entries_.end()) return FAILED(HandOut(out, u"")) ? E_POINTER : S_FALSE;
  return HandOut(out, found->second);
}

HRESULT MetadataDocument::SetEntry(LPCOLESTR path, LPCOLESTR value) {
  if (TextOf(path).empty()) return E_INVALIDARG;
  // Adds the entry or overwrites the one at that path.
  return Perform([&] { entries_[std::u16string(TextOf(path))] = TextOf(value); });
}

HRESULT MetadataDocument::DeleteEntry(LPCOLESTR path) {
  // Erasing a path that is not there does nothing and still gives S_OK.
  return Perform([&] { entries_.erase(std::u16string(TextOf(path))); });
}

void WorkspaceMetadata::Put(std::u16string_view dataset, IPropertySet* metadata) {
  // Keeps a reference and not a copy, so later changes to the caller's document show in the store.
  // An earlier document of that name is replaced.
  documents_[std::u16string(dataset)] = ComPtr(metadata);
}

ComPtr<IPropertySet> WorkspaceMetadata::Stored(std::u16string_view dataset) const {
  const auto found = documents_.find(std::u16string(dataset));
  return found == documents_.end() ? ComPtr<IPropertySet>() : found->second;
}

HRESULT WorkspaceMetadata::QueryOwnInterface(const GUID& iid, void** out) {
  // Withholds an interface whose service bit is off, so that a caller asking for it sees a
  // workspace without that service. Other interfaces go on to the base class.
  if ((iid == IDatasetMetadataStore::kIid && !Offers(services_, kDatasetMetadataStore)) ||
      (iid == IDatasetMetadataEdit::kIid && !Offers(services_, kDatasetMetadataEdit)) ||
      (iid == INamedMetadataStore::kIid && !Offers(services_, kNamedMetadataStore))) {
    return E_NOINTERFACE;
  }
  return Implements::QueryOwnInterface(iid, out);
}

void WorkspaceMetadata::Note(std::u16string_view operation, std::u16string_view dataset,
                             DatasetType type) {
  // The parts are joined with spaces: reading roads with a type whose value is 5 gives
  // "GetDatasetMetadata roads 5".
  calls_.push_back(std::u16string(operation) + u" " + std::u16string(dataset) + u" " +
                   Decimal(static_cast<int64_t>(type)));
}

// Failures are thrown, so callers run this inside CatchComErrors. They also run it before Note, so
// a dataset that cannot give its name or type leaves no record.
std::u16string WorkspaceMetadata::NameOf(IDatasetName* dataset, DatasetType* type) {
  Bstr name;
  ThrowIfFailed(dataset->GetName(name.Put()));
  ThrowIfFailed(dataset->GetDatasetType(type));
  return std::u16string(TextOf(name.get()));
}

HRESULT WorkspaceMetadata::GetDatasetMetadata(DatasetType type, LPCOLESTR dataset,
                                              IPropertySet** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  return CatchComErrors([&] {
    // Noted before `result_` is looked at, so calls that are then refused are recorded too.
    Note(u"GetDatasetMetadata", TextOf(dataset), type);
    if (FAILED(result_)) return result_;
    // A dataset with nothing stored gives a null pointer.
    return HandOut(out, Stored(TextOf(dataset)));
  });
}

HRESULT WorkspaceMetadata::SetDatasetMetadata(DatasetType type, LPCOLESTR dataset,
                                              IPropertySet* metadata) {
  return CatchComErrors([&] {
    Note(u"SetDatasetMetadata", TextOf(dataset), type);
    // A configured failure leaves the stored document as it was. `result_` is returned unchanged,
    // whatever success or failure code it holds.
    if (SUCCEEDED(result_)) Put(TextOf(dataset), metadata);
    return result_;
  });
}

HRESULT WorkspaceMetadata::CanEditDatasetMetadata(DatasetType type, LPCOLESTR dataset,
                                                  VARIANT_BOOL* out) {
  if (!out) return E_POINTER;
  return CatchComErrors([&] {
    Note(u"CanEditDatasetMetadata", TextOf(dataset), type);
    *out = ToVariantBool(editable_);
    // `out` has been set by now even if `result_` is a failure.
    return result_;
  });
}

HRESULT WorkspaceMetadata::CanEditNamedMetadata(IDatasetName* dataset, VARIANT_BOOL* out) {
  if (!dataset || !out) return E_POINTER;
  return CatchComErrors([&] {
    DatasetType type = DatasetType::kAny;
    const std::u16string name = NameOf(dataset, &type);
    Note(u"CanEditNamedMetadata", name, type);
    *out = ToVariantBool(editable_);
    return result_;
  });
}

HRESULT WorkspaceMetadata::SetNamedMetadata(IDatasetName* dataset, IPropertySet* metadata) {
  if (!dataset) return E_POINTER;
  return CatchComErrors([&] {
    DatasetType type = DatasetType::kAny;
    const std::u16string name = NameOf(dataset, &type);
    Note(u"SetNamedMetadata", name, type);
    // Stored by name alone, without the type, so GetDatasetMetadata finds it under the same name.
    if (SUCCEEDED(result_)) Put(name, metadata);
    return result_;
  });
}

void MetadataSynchronizer::set_update_needed(bool needed) { synchronizer_update_needed = needed; }
ComPtr<MetadataSynchronizer> MetadataSynchronizer::LastMade() { return LastSynchronizer(); }
void MetadataSynchronizer::ForgetLastMade() { LastSynchronizer() = nullptr; }

MetadataSynchronizer::MetadataSynchronizer() : update_needed_(synchronizer_update_needed) {}

HRESULT MetadataSynchronizer::Note(std::u16string_view operation, const void* subject,
                                   IPropertySet* metadata) {
  // A call without metadata is refused and leaves no record.
  if (!metadata) return E_POINTER;
  // `subject` is only tested for null, never used: UpdateClass with index 2 and an object gives
  // "UpdateClass 2 object", and without one "UpdateClass 2".
  return Perform(
      [&] { calls_.push_back(std::u16string(operation) + (subject ? u" object" : u"")); });
}

HRESULT MetadataSynchronizer::IsUpdateNeeded(IPropertySet* metadata, int32_t action, int32_t force,
                                             VARIANT_BOOL* needed) {
  if (!needed) return E_POINTER;
  *needed = ToVariantBool(update_needed_);
  // Action 1 and force 0 are recorded as "IsUpdateNeeded 1 0". The answer does not depend on
  // either.
  return Note(u"IsUpdateNeeded " + Decimal(action) + u" " + Decimal(force), nullptr, metadata);
}
HRESULT MetadataSynchronizer::EndUpdate(IPropertySet* metadata) {
  return Note(u"EndUpdate", nullptr, metadata);
}
HRESULT MetadataSynchronizer::BeginUpdate(IPropertySet* metadata) {
  return Note(u"BeginUpdate", nullptr, metadata);
}
HRESULT MetadataSynchronizer::UpdateDataset(IUnknown* dataset, IPropertySet* metadata) {
  return Note(u"UpdateDataset", dataset, metadata);
}
HRESULT MetadataSynchronizer::UpdateClass(IUnknown* object_class, int32_t index,
                                          IPropertySet* metadata) {
  return Note(u"UpdateClass " + Decimal(index), object_class, metadata);
}
HRESULT MetadataSynchronizer::UpdateTable(IUnknown* table, int32_t index, IPropertySet* metadata) {
  return Note(u"UpdateTable " + Decimal(index), table, metadata);
}
HRESULT MetadataSynchronizer::UpdateRelationship(IUnknown* relationship, int32_t index,
                                                 IPropertySet* metadata) {
  return Note(u"UpdateRelationship " + Decimal(index), relationship, metadata);
}
HRESULT MetadataSynchronizer::UpdateRaster(IUnknown* raster, int32_t index,
                                           IPropertySet* metadata) {
  return Note(u"UpdateRaster " + Decimal(index), raster, metadata);
}
HRESULT MetadataSynchronizer::UpdateAttributes(IUnknown* object_class, IPropertySet* metadata) {
  return Note(u"UpdateAttributes", object_class, metadata);
}
HRESULT MetadataSynchronizer::UpdateClassExtent(IUnknown* object_class, int32_t index,
                                                IPropertySet* metadata) {
  return Note(u"UpdateClassExtent " + Decimal(index), object_class, metadata);
}

HRESULT MetadataWriter::WriteEntry(IXmlPropertySet* metadata, LPCOLESTR path, LPCOLESTR value) {
  if (!metadata) return E_POINTER;
  // The writer adds no checks of its own for path or value; a MetadataDocument, for one, refuses
  // an empty path.
  return metadata->SetEntry(path, value);
}

HRESULT MetadataWriter::SetAction(int32_t action) {
  action_ = action;
  return S_OK;
}

namespace {

// Keeps the synchroniser for the tests to read.
HRESULT CreateSynchronizer(IUnknown* outer, const GUID& iid, void** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  // The object cannot be made as part of an outer one.
  if (outer) return CLASS_E_NOAGGREGATION;
  return CatchComErrors([&] {
    ComPtr<MetadataSynchronizer> made = MakeCom<MetadataSynchronizer>();
    // Remembered before the interface is asked for, so it counts as the last made even if that
    // request fails.
    LastSynchronizer() = made;
    return made->QueryInterface(iid, out);
  });
}

}  // namespace

std::vector<HostClass> MetadataClasses() {
  // The synchronizer needs its own creator because the general one would not remember the object.
  return {{kMetadataSynchronizerClass, CreateSynchronizer},
          {kMetadataWriterClass, CreateComObject<MetadataWriter>}};
}

}  // namespace host
