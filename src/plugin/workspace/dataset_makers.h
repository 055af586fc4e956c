// How a workspace comes by its datasets. Whoever makes the workspace factory supplies the makers.

#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

#include "host/api/plugin_dataset.h"
#include "platform/com/com_ptr.h"

namespace jvx {

class JVXWorkspaceFactory;
class JVXWorkspaceHelper;

inline constexpr int32_t kNoSpatialReferenceCode = -1;

struct TableDatasetRequest {
  JVXWorkspaceFactory& factory;  // a dataset that keeps it holds a reference
  std::u16string_view folder;
  std::u16string_view name;
  int32_t default_spatial_reference;
  // A listing needs the dataset's type only, not its schema.
  bool for_listing;
};

struct NetworkDatasetRequest {
  JVXWorkspaceHelper& workspace;  // the dataset holds a reference, and enters its name there
  std::u16string_view description_path;
  uint32_t container_index;  // its position among the folder's descriptions
};

// Each returns an opened dataset, or throws. Without a maker that kind of dataset cannot be opened.
struct DatasetMakers {
  std::function<ComPtr<IPlugInDatasetHelper>(const TableDatasetRequest&)> table = {};
  std::function<ComPtr<IDataset>(const NetworkDatasetRequest&)> network = {};
};

}  // namespace jvx
