/*
 * Builds the class map from which the library's objects are made and registered: one entry per
 * class, with its categories where it has some. The workspace factory is the one entry given a
 * class object of its own, whose maker supplies the functions that open table and network
 * datasets.
 */
#include "module/class_object_map.h"

#include "netdataset/attribute_parameter.h"
#include "netdataset/network_attribute.h"
#include "netdataset/network_dataset.h"
#include "netdataset/network_source.h"
#include "netdataset/parameter_array.h"
#include "netdataset/speed_group.h"
#include "plugin/dataset/dataset_helper.h"
#include "plugin/native_types.h"
#include "plugin/workspace/factory.h"
#include "traffic/traffic_data.h"

namespace jvx {
namespace {

// Adds the standard services to the request, so that DatasetMakers gets a maker that takes the
// request alone.
ComPtr<IDataset> MakeNetworkDataset(const NetworkDatasetRequest& request) {
  return OpenNetworkDataset(request, StandardNetworkServices());
}

ComPtr<JVXWorkspaceFactory> MakeWorkspaceFactory() {
  return MakeCom<JVXWorkspaceFactory>(
      DatasetMakers{.table = OpenTableDataset, .network = MakeNetworkDataset});
}

}  // namespace

// Registration and the unload test walk the classes in this order.
std::vector<ClassMapEntry> MakeClassObjectMap() {
  return {
      MakeClassMapEntry<JVXWorkspaceFactory>(
          {kWorkspaceFactoryCategory, kNameParserCategory},
          MakeCom<SingletonClassFactory<JVXWorkspaceFactory>>(MakeWorkspaceFactory)),
      MakeClassMapEntry<JVXNativeType>({kNativeTypeCategory}),
      MakeClassMapEntry<JVXTableNativeType>({kNativeTypeCategory}),
      MakeClassMapEntry<JVXNetworkNativeType>({kNativeTypeCategory}),
      MakeClassMapEntry<JVXNetworkAttribute>(),
      MakeClassMapEntry<JVXNetworkSource>(),
      MakeClassMapEntry<JVXNetworkAttributeParameter>(),
      MakeClassMapEntry<JVXNetworkSpeedGroup>(),
      MakeClassMapEntry<JVXNetworkAttributeParameterArray>(),
      MakeClassMapEntry<JVXTrafficData>(),
  };
}

}  // namespace jvx
