/*
 * Serves one workspace folder to the host: it lists and opens tables, names their native types,
 * builds metadata paths and makes the network datasets that the base class asks for. Tables and
 * networks come from the makers held by the factory, and an empty maker answers E_NOTIMPL. The
 * default spatial reference is read once, at construction, and goes to each table made. Listing
 * and opening share MakeTable but treat failure differently: OpenDataset reports it, while
 * ListDatasets drops the table unless memory ran out.
 */
#include "plugin/workspace/helper.h"

#include "base/exception.h"
#include "com/host_objects.h"
#include "com/unknown.h"
#include "host/api/errors.h"
#include "platform/com/error_info.h"
#include "plugin/file_names.h"
#include "plugin/native_types.h"
#include "plugin/workspace/recognition.h"

namespace jvx {
namespace {

// Memory that runs out while the property is looked up fails the open, rather than leave the
// tables without a projection file in an unknown coordinate system.
int32_t DefaultSpatialReference(IPropertySet* properties) {
  Variant code;
  if (properties) {
    ThrowIfOutOfMemory(properties->GetProperty(kDefaultSpatialReferenceProperty, code.Put()));
  }
  // The code is still empty when there is no property set or the lookup stored nothing.
  return code.vt == VT_EMPTY ? kNoSpatialReferenceCode : code.ToInt32();
}

const ClassIdentity& NativeTypeOf(DatasetType type) {
  switch (type) {
    case DatasetType::kTable:
      return JVXTableNativeType::kIdentity;
    case DatasetType::kFeatureDataset:
    case DatasetType::kFeatureClass:
      return JVXNativeType::kIdentity;
    case DatasetType::kNetworkDataset:
      return JVXNetworkNativeType::kIdentity;
    default:
      // kAny lands here as well: a native type can be given only for a definite dataset type.
      ThrowChainedError(kErrorNoNativeType, INativeTypeInfo::kIid);
  }
}

}  // namespace

JVXWorkspaceHelper::JVXWorkspaceHelper(JVXWorkspaceFactory& factory, std::u16string_view folder,
                                       IPropertySet* properties)
    : Implements(kIdentity, factory, folder),
      default_spatial_reference_(DefaultSpatialReference(properties)) {}

// OpenNetwork calls this once it has found the description; `index` is the position of that file
// in the folder's listing, from 0.
ComPtr<IDataset> JVXWorkspaceHelper::MakeNetwork(std::u16string_view description_path,
                                                 uint32_t index) {
  const auto& make = factory().makers().network;
  if (!make) ThrowComError(E_NOTIMPL);
  return make({*this, description_path, index});
}

ComPtr<IPlugInDatasetHelper> JVXWorkspaceHelper::MakeTable(std::u16string_view name,
                                                           bool for_listing) {
  const auto& make = factory().makers().table;
  if (!make) ThrowComError(E_NOTIMPL);
  return make({factory(), folder(), name, default_spatial_reference_, for_listing});
}

ComPtr<IUnknown> JVXWorkspaceHelper::OpenForListing(std::u16string_view name, DatasetType type) {
  ComPtr<IUnknown> listed;
  // Guard turns exceptions into a result code, so that the failures can be told apart below.
  const HRESULT result = Guard([&] {
    const auto dataset = MakeTable(name, /*for_listing=*/true).As<IPlugInDatasetInfo>();
    // The type is known only from the made dataset, so a listing of kTable also opens the files
    // that turn out to be feature datasets, then drops them.
    if (type == DatasetType::kAny || type == Ask(dataset, &IPlugInDatasetInfo::GetDatasetType)) {
      listed = dataset.As<IUnknown>();
    }
    return S_OK;
  });
  // A table that does not open is left out; memory that runs out fails the listing.
  if (FAILED(result)) {
    ThrowIfOutOfMemory(result);
    // The listing goes on and may succeed, so the error text of the skipped table must not stay
    // behind on the thread.
    SetErrorInfo(nullptr);
  }
  return listed;
}

HRESULT JVXWorkspaceHelper::GetNativeType(DatasetType type, LPCOLESTR, INativeType** out) {
  return Answer(out,
                [&] { return CreateHostInstance<INativeType>(NativeTypeOf(type).clsid.value()); });
}

HRESULT JVXWorkspaceHelper::ListDatasets(DatasetType type, IArray** out) {
  return Answer(out, [&] {
    ComPtr<IArray> datasets = CreateHostInstance<IArray>(kArrayClass);
    if (type != DatasetType::kAny && type != DatasetType::kFeatureDataset &&
        type != DatasetType::kTable) {
      // Other types get an empty array, not an error. Network datasets are among them, as
      // NetworkContainer serves those.
      return datasets;
    }
    for (const std::u16string& file : ListByExtension(folder(), kTableExtension)) {
      if (const auto dataset = OpenForListing(file, type)) {
        ThrowIfFailed(datasets->Add(dataset.get()));
      }
    }
    return datasets;
  });
}

HRESULT JVXWorkspaceHelper::OpenDataset(LPCOLESTR name, IPlugInDatasetHelper** out) {
  return Answer(out, [&] { return MakeTable(TextOf(name), /*for_listing=*/false); });
}

HRESULT JVXWorkspaceHelper::GetMetadataPath(LPCOLESTR dataset, BSTR* out) {
  return Answer(out, [&] {
    const std::u16string_view whole = TextOf(dataset);
    // Keeps the part before the first colon: `roads:lines` gives `roads`. Without a colon, find
    // returns npos and substr takes the whole name.
    const std::u16string_view name = whole.substr(0, whole.find(u':'));
    if (!IsNameWithinFolder(name)) {
      throw ComError(E_FAIL, DescribeException(CFileException(FileCause::kFileNotFound, 0, name)));
    }
    std::u16string path = FileSystemPath(folder(), name).text();
    // The metadata extension is added after the table extension and does not replace it. A name
    // given with or without the table extension therefore leads to the same path.
    if (!HasExtension(path, kTableExtension)) path += kTableExtension;
    path += kMetadataExtension;
    return path;
  });
}

}  // namespace jvx
