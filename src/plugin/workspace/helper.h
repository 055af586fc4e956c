#pragma once

#include <cstdint>
#include <string_view>

#include "plugin/workspace/network_container.h"

namespace jvx {

// The quotation marks belong to both texts.
inline constexpr std::u16string_view kWorkspaceErrorSource =
    u"\"wexoDataSourcesFile.JVXWorkspace\"";
inline constexpr std::u16string_view kEmptyHelpFile = u"\"\"";

// An opened workspace. The folder is not held open: every listing reads it again. Used by the
// thread that opened it.
class JVXWorkspaceHelper final
    : public Implements<NetworkContainer, IPlugInWorkspaceHelper, IPlugInMetadataPath> {
 public:
  static constexpr ClassIdentity kIdentity = {u"JVXWorkspaceHelper",
                                              MakeGuid("DC0E5D8D-A594-43FA-AEEC-6CCDE4F32D6B"),
                                              kWorkspaceErrorSource, kEmptyHelpFile};

  // `properties` may be null.
  JVXWorkspaceHelper(JVXWorkspaceFactory& factory, std::u16string_view folder,
                     IPropertySet* properties);

  // IPlugInWorkspaceHelper
  HRESULT IsRowCountSlow(VARIANT_BOOL* out) override { return HandOut(out, false); }
  HRESULT AreObjectIdsConsecutive(VARIANT_BOOL* out) override { return HandOut(out, false); }
  HRESULT GetNativeType(DatasetType type, LPCOLESTR, INativeType** out) override;
  // Leaves out the files that cannot be opened.
  HRESULT ListDatasets(DatasetType type, IArray** out) override;
  HRESULT OpenDataset(LPCOLESTR name, IPlugInDatasetHelper** out) override;

  // IPlugInMetadataPath
  HRESULT GetMetadataPath(LPCOLESTR dataset, BSTR* out) override;

 private:
  ComPtr<IDataset> MakeNetwork(std::u16string_view description_path, uint32_t index) override;
  ComPtr<IPlugInDatasetHelper> MakeTable(std::u16string_view name, bool for_listing);
  // Null when the file cannot be opened or is of another type. Throws ComError when memory runs
  // out.
  ComPtr<IUnknown> OpenForListing(std::u16string_view name, DatasetType type);

  int32_t default_spatial_reference_;
};

}  // namespace jvx
