// The class map that the library's entry points walk.

#include <gmock/gmock.h>

#include <string>

#include "module/class_object_map.h"

namespace jvx {
namespace {

// ElementsAre compares number and order as well as names, so a class that is added, dropped or
// moved in the map needs the same change here. A wrong category_only does not stop the loop, so
// the names are still compared.
TEST(ClassObjectMap, ListsTheClassesInTheOrderTheyAreRegistered) {
  std::vector<std::u16string> names;
  for (const ClassMapEntry& entry : MakeClassObjectMap()) {
    EXPECT_FALSE(entry.category_only);
    names.emplace_back(entry.name);
  }
  EXPECT_THAT(names, testing::ElementsAre(u"JVXWorkspaceFactory", u"JVXNativeType",
                                          u"JVXTableNativeType", u"JVXNetworkNativeType",
                                          u"JVXNetworkAttribute", u"JVXNetworkSource",
                                          u"JVXNetworkAttributeParameter", u"JVXNetworkSpeedGroup",
                                          u"JVXNetworkAttributeParameterArray", u"JVXTrafficData"));
}

}  // namespace
}  // namespace jvx
