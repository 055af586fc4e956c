/*
 * Offers the network descriptions in a folder as datasets, through two host interfaces that share
 * one implementation. Opening by name or by index ends in OpenNetwork, which returns a dataset
 * that is already open or checks the file and lets the derived class's MakeNetwork build one. File
 * lists are not kept: each count, index or enumeration reads the folder again, so an index holds
 * only while the folder stays the same. Operations that take a dataset type check it with
 * CheckQuestion before they do the work.
 */
#include "plugin/workspace/network_container.h"

#include <algorithm>

#include "com/enumerators.h"
#include "com/host_objects.h"
#include "host/api/errors.h"
#include "host/core/services.h"
#include "platform/com/error_info.h"
#include "plugin/file_names.h"
#include "plugin/workspace/recognition.h"

namespace jvx {
namespace {

// Base names in the order of the directory listing. The index arguments of this class count
// through this list.
std::vector<std::u16string> NetworkNames(std::u16string_view folder) {
  std::vector<std::u16string> names;
  for (const std::u16string& file : ListByExtension(folder, kNetworkExtension)) {
    names.emplace_back(FileSystemPath(file).GetBaseName());
  }
  return names;
}

HRESULT HandOutNetwork(INetworkDataset** out, const ComPtr<IDataset>& dataset) {
  // QueryInterface adds the caller's reference, and its failure code becomes the answer when the
  // dataset lacks the interface.
  return dataset->QueryInterface(kNetworkDatasetIid, reinterpret_cast<void**>(out));
}

// What an operation of IDatasetContainer2 checks first.
HRESULT CheckQuestion(DatasetType type, const void* out) {
  if (!out) return E_POINTER;
  // kAny is as good as kNetworkDataset here, because the container holds nothing else.
  if (type == DatasetType::kNetworkDataset || type == DatasetType::kAny) return S_OK;
  return HolCoreUtil::ChainError(kErrorDatasetTypeNotServed, IDatasetContainer2::kIid);
}

}  // namespace

ComPtr<IDataset> NetworkContainer::OpenNetwork(std::u16string_view name) {
  if (name.empty()) ThrowComError(E_POINTER);
  // An open dataset is returned before the disk is looked at. The registry compares exactly, so a
  // name in different case from the registered one is not found here and goes on to the file.
  if (ComPtr<IDataset> open = network_names_.Find(name)) return open;

  const FileSystemPath path = LocateDatasetFile(folder(), name, kNetworkExtension);
  if (!IsEntryName(name) || !path.Exists()) {
    ThrowChainedError(kErrorNetworkNotFound, IWorkspaceExtension::kIid);
  }

  const DirectoryCursor files = ListByExtension(folder(), kNetworkExtension);
  const auto found = std::ranges::find_if(files, [&](const std::u16string& file) {
    // Whole paths are compared, not the caller's spelling of the name, to find the position that
    // MakeNetwork needs.
    return path.IsEqual(FileSystemPath(folder(), file));
  });
  // Reached when the file existed a moment ago but is not in the listing, for instance because it
  // was deleted in between.
  if (found == files.end()) ThrowComError(E_INVALIDARG);
  return MakeNetwork(path.text(), static_cast<uint32_t>(found - files.begin()));
}

ComPtr<IDataset> NetworkContainer::OpenNetworkAt(int32_t index) {
  const std::vector<std::u16string> names = NetworkNames(folder());
  // With three descriptions, 0 to 2 are valid, and -1 or 3 gives E_INVALIDARG. ssize keeps the
  // comparison signed.
  if (index < 0 || index >= std::ssize(names)) ThrowComError(E_INVALIDARG);
  // Going through the name means that an index also finds a dataset that is already open.
  return OpenNetwork(names[index]);
}

HRESULT NetworkContainer::GetNetworkDatasetCount(uint32_t* out) {
  return Answer(out, [&] { return static_cast<uint32_t>(NetworkNames(folder()).size()); });
}

HRESULT NetworkContainer::GetNetworkDataset(int32_t index, INetworkDataset** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  // Guard is used in place of Answer because HandOutNetwork fills `out` itself; it is cleared
  // first so that a failure leaves null.
  return Guard([&] { return HandOutNetwork(out, OpenNetworkAt(index)); });
}

HRESULT NetworkContainer::GetNetworkDatasetByName(LPCOLESTR name, INetworkDataset** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  return Guard([&] { return HandOutNetwork(out, OpenNetwork(TextOf(name))); });
}

HRESULT NetworkContainer::GetNetworkDatasets(IEnumDataset** out) {
  return Answer(out, [&] {
    std::vector<ComPtr<IDataset>> networks;
    for (const std::u16string& name : NetworkNames(folder())) {
      ComPtr<IDataset> network;
      // The call returns a code and does not throw, so one network that fails to open does not end
      // the loop. The enumerator can thus hold fewer items than GetNetworkDatasetCount reports.
      if (SUCCEEDED(GetDatasetByName(DatasetType::kNetworkDataset, name.c_str(), network.Put()))) {
        networks.push_back(network);
      }
    }
    SetErrorInfo(nullptr);  // about those left out
    return MakeCom<SimpleEnumerator<IEnumDataset, IDataset*>>(std::move(networks));
  });
}

HRESULT NetworkContainer::GetNetworkDatasetNames(IEnumDatasetName** out) {
  return Answer(out, [&] {
    std::vector<ComPtr<IDatasetName>> names;
    for (const std::u16string& name : NetworkNames(folder())) {
      // Names are made without opening the descriptions, so networks that GetNetworkDatasets
      // leaves out still appear. A name that cannot be made fails the whole call.
      names.push_back(factory().MakeDatasetName(folder(), DatasetType::kNetworkDataset, name));
    }
    return MakeCom<SimpleEnumerator<IEnumDatasetName, IDatasetName*>>(std::move(names));
  });
}

HRESULT NetworkContainer::GetDataset(DatasetType type, int32_t index, IDataset** out) {
  if (const HRESULT result = CheckQuestion(type, out); FAILED(result)) return result;
  return Answer(out, [&] { return OpenNetworkAt(index); });
}

HRESULT NetworkContainer::GetDatasets(DatasetType type, IEnumDataset** out) {
  const HRESULT result = CheckQuestion(type, out);
  return FAILED(result) ? result : GetNetworkDatasets(out);
}

HRESULT NetworkContainer::GetDatasetCount(DatasetType type, uint32_t* out) {
  const HRESULT result = CheckQuestion(type, out);
  return FAILED(result) ? result : GetNetworkDatasetCount(out);
}

HRESULT NetworkContainer::GetDatasetByName(DatasetType type, LPCOLESTR name, IDataset** out) {
  if (const HRESULT result = CheckQuestion(type, out); FAILED(result)) return result;
  return Answer(out, [&] { return OpenNetwork(TextOf(name)); });
}

HRESULT NetworkContainer::GetDatasetNames(DatasetType type, IEnumDatasetName** out) {
  const HRESULT result = CheckQuestion(type, out);
  return FAILED(result) ? result : GetNetworkDatasetNames(out);
}

HRESULT NetworkContainer::GetDatasetTypes(IDatasetTypeList** out) {
  return Answer(out, [] {
    auto types = CreateHostInstance<IDatasetTypeList>(kDatasetTypeListClass);
    // The list is filled through its editing interface but handed out as the plain one.
    ThrowIfFailed(types.As<IDatasetTypeListEdit>()->Add(DatasetType::kNetworkDataset));
    return types;
  });
}

HRESULT NetworkContainer::GetDatasetByIndex(DatasetType type, int32_t index, IDataset** out) {
  return GetDataset(type, index, out);
}

}  // namespace jvx
