#include "module/class_object_map.h"

#include "plugin/dataset/dataset_helper.h"
#include "plugin/native_types.h"
#include "plugin/workspace/factory.h"

namespace jvx {
namespace {

ComPtr<JVXWorkspaceFactory> MakeWorkspaceFactory() {
  return MakeCom<JVXWorkspaceFactory>(DatasetMakers{.table = OpenTableDataset});
}

}  // namespace

std::vector<ClassMapEntry> MakeClassObjectMap() {
  return {
      MakeClassMapEntry<JVXWorkspaceFactory>(
          {kWorkspaceFactoryCategory, kNameParserCategory},
          MakeCom<SingletonClassFactory<JVXWorkspaceFactory>>(MakeWorkspaceFactory)),
      MakeClassMapEntry<JVXNativeType>({kNativeTypeCategory}),
      MakeClassMapEntry<JVXTableNativeType>({kNativeTypeCategory}),
      MakeClassMapEntry<JVXNetworkNativeType>({kNativeTypeCategory}),
  };
}

}  // namespace jvx
