// The dataset's metadata, kept by the services of its host workspace.

#include "host/api/metadata.h"
#include "host/api/workspace.h"
#include "host/core/services.h"
#include "netdataset/network_dataset.h"
#include "platform/com/activation.h"

namespace jvx {
namespace {

template <typename Service>
ComPtr<Service> WorkspaceService(const ComPtr<IWorkspace>& workspace) {
  // A null workspace gives a null service, so callers that tolerate a missing workspace need only
  // one check.
  return workspace ? workspace.TryAs<Service>() : ComPtr<Service>();
}

// The name object by which the name-object metadata service knows the dataset.
HRESULT NameObjectOf(IDataset& dataset, ComPtr<IDatasetName>* out) {
  ComPtr<IName> name;
  if (const HRESULT result = dataset.GetNameObject(name.Put()); FAILED(result)) return result;
  *out = name.TryAs<IDatasetName>();
  // A name object that is no dataset name leaves *out null, and the code says so; on S_OK the
  // caller can use *out without a check.
  return *out ? S_OK : E_NOINTERFACE;
}

// The host class made and run, or null with the creation's code.
template <typename Interface>
ComPtr<Interface> MakeRunning(const GUID& clsid, HRESULT* result) {
  ComPtr<Interface> object;
  *result = QmCreateInstance(clsid, nullptr, CLSCTX_ALL, Interface::kIid, object.PutVoid());
  // A creation that succeeds without an object becomes a failure here, so a null return comes with
  // a failing code, and OleRun gets a real object.
  if (SUCCEEDED(*result) && !object) *result = E_NOINTERFACE;
  if (SUCCEEDED(*result)) *result = OleRun(object.get());
  if (FAILED(*result)) return {};
  return object;
}

}  // namespace

HRESULT JVXNetworkDataset::GetMetadata(IPropertySet** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  ComPtr<IWorkspace> workspace;
  // A dataset without a reachable workspace, or whose workspace keeps no metadata, is no error:
  // the result is S_OK with *out null. Callers must test the pointer as well as the code, as
  // SynchronizeMetadata does.
  if (FAILED(GetWorkspace(workspace.Put()))) return S_OK;
  const auto store = WorkspaceService<IDatasetMetadataStore>(workspace);
  if (!store) return S_OK;
  return store->GetDatasetMetadata(DatasetType::kNetworkDataset, name_.c_str(), out);
}

HRESULT JVXNetworkDataset::SetMetadata(IPropertySet* metadata) {
  if (!metadata) return E_POINTER;
  ComPtr<IWorkspace> workspace;
  if (const HRESULT result = GetWorkspace(workspace.Put()); FAILED(result)) return result;
  const auto store = WorkspaceService<IDatasetMetadataStore>(workspace);
  const auto named = WorkspaceService<INamedMetadataStore>(workspace);
  // The service that goes by name object is preferred; the one that goes by dataset type and name
  // serves only where the first is missing. Unlike in GetMetadata, having neither is an error,
  // since the metadata would otherwise be dropped silently.
  if (!named) {
    if (!store) return E_NOINTERFACE;
    return store->SetDatasetMetadata(DatasetType::kNetworkDataset, name_.c_str(), metadata);
  }
  ComPtr<IDatasetName> dataset_name;
  if (const HRESULT result = NameObjectOf(*this, &dataset_name); FAILED(result)) return result;
  return named->SetNamedMetadata(dataset_name.get(), metadata);
}

HRESULT JVXNetworkDataset::CanEditMetadata(VARIANT_BOOL* out) {
  if (!out) return E_POINTER;
  *out = VARIANT_TRUE;
  ComPtr<IWorkspace> workspace;
  // The answer was set to true above and stays so when there is no workspace or neither service to
  // ask.
  if (FAILED(GetWorkspace(workspace.Put()))) return S_OK;
  const auto edit = WorkspaceService<IDatasetMetadataEdit>(workspace);
  const auto named = WorkspaceService<INamedMetadataStore>(workspace);
  if (!named) {
    if (!edit) return S_OK;
    return edit->CanEditDatasetMetadata(DatasetType::kNetworkDataset, name_.c_str(), out);
  }
  ComPtr<IDatasetName> dataset_name;
  if (const HRESULT result = NameObjectOf(*this, &dataset_name); FAILED(result)) return result;
  return named->CanEditNamedMetadata(dataset_name.get(), out);
}

HRESULT JVXNetworkDataset::SynchronizeMetadata(int32_t action, int32_t force) {
  ComPtr<IPropertySet> metadata;
  if (const HRESULT result = GetMetadata(metadata.Put()); FAILED(result)) return result;
  const auto xml = metadata ? metadata.TryAs<IXmlPropertySet>() : ComPtr<IXmlPropertySet>();
  if (!xml) return E_NOINTERFACE;
  // Both pointers lead to the same object: entries written through xml are part of the document
  // that the synchronizer updates and that is saved at the end.
  IPropertySet* const document = metadata.get();

  HRESULT result = S_OK;
  const auto synchronizer = MakeRunning<IMetadataSynchronizer>(kMetadataSynchronizerClass, &result);
  // The creation's own code is replaced by E_FAIL here, while a writer that cannot be made returns
  // its code.
  if (!synchronizer) return E_FAIL;
  VARIANT_BOOL needed = VARIANT_FALSE;
  result = synchronizer->IsUpdateNeeded(document, action, force, &needed);
  if (FAILED(result)) return result;
  // S_FALSE tells the caller that the metadata was current and that nothing was written.
  if (needed == VARIANT_FALSE) return S_FALSE;

  const auto writer = MakeRunning<IMetadataWriter>(kMetadataWriterClass, &result);
  if (!writer) return result;
  const auto writer_action = writer.TryAs<IMetadataWriterAction>();
  if (!writer_action) return E_NOINTERFACE;
  if (result = writer_action->SetAction(action); FAILED(result)) return result;

  if (result = synchronizer->BeginUpdate(document); FAILED(result)) return result;
  if (result = writer->WriteEntry(xml.get(), u"DatasetName", name_.c_str()); FAILED(result)) {
    return result;
  }
  if (result = writer->WriteEntry(xml.get(), u"GeoForm", u"vector digital data"); FAILED(result)) {
    return result;
  }
  ComPtr<INativeType> native_type;
  // The native type is optional, and without one the entry is left out. Once there is a type, a
  // failure to describe it ends the synchronization.
  if (SUCCEEDED(GetNativeType(native_type.Put())) && native_type) {
    Bstr native_name;
    if (result = native_type->GetDescription(native_name.Put()); FAILED(result)) return result;
    result = writer->WriteEntry(xml.get(), u"NativeForm", native_name.get());
    if (FAILED(result)) return result;
  }

  if (result = synchronizer->UpdateDataset(static_cast<IDataset*>(this), document);
      FAILED(result)) {
    return result;
  }
  // This has to come before the class loop: deleted afterwards, the entry would take along
  // whatever the class updates had put under it.
  if (result = xml->DeleteEntry(u"eainfo"); FAILED(result)) return result;

  int32_t class_count = 0;
  if (result = GetClassCount(&class_count); FAILED(result)) return result;
  for (int32_t index = 0; index < class_count; ++index) {
    ComPtr<IFeatureClass> feature_class;
    if (result = GetClass(index, feature_class.Put()); FAILED(result)) return result;
    if (result = synchronizer->UpdateClass(feature_class.get(), index, document); FAILED(result)) {
      return result;
    }
    result = synchronizer->UpdateClassExtent(feature_class.get(), index, document);
    if (FAILED(result)) return result;
  }
  if (result = synchronizer->UpdateAttributes(nullptr, document); FAILED(result)) return result;
  if (result = synchronizer->EndUpdate(document); FAILED(result)) return result;
  // Saving comes last, so a failure in any step above returns before the changed document reaches
  // SetMetadata.
  return SetMetadata(document);
}

}  // namespace jvx
