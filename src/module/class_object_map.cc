#include "module/class_object_map.h"

#include "plugin/native_types.h"
#include "plugin/workspace/factory.h"

namespace jvx {
namespace {

ComPtr<JVXWorkspaceFactory> MakeWorkspaceFactory() {
  return MakeCom<JVXWorkspaceFactory>(DatasetMakers{});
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
