/*
 * Checks when the XML library can be ended so that its module may unload. Live parsers and another
 * user's Initialize can hold the end back, and a later parser starts the library again.
 */
#include "base/config/xml_library.h"

#include <gmock/gmock.h>

#include <xercesc/util/PlatformUtils.hpp>

#include "base/config/xml.h"
#include "kit/temp_folder.h"

namespace jvx {
namespace {

class XmlLibraryLifetime : public testing::Test {
 protected:
  // The parser dies on return, so it no longer counts when EndForUnload is called next.
  bool Parses() {
    const auto parser = CreateDomXmlParser();
    return XmlFirstChildElement(parser->ParseFile(folder_.Write("a.xml", "<a><b/></a>")));
  }

  kit::TempFolder folder_;
  const XmlLibrary module_;
};

TEST_F(XmlLibraryLifetime, EndsForAnUnloadOnlyWhenNothingNeedsTheModule) {
  {
    const auto parser = CreateDomXmlParser();
    EXPECT_FALSE(module_.EndForUnload());
  }
  EXPECT_TRUE(module_.EndForUnload());
  EXPECT_TRUE(module_.EndForUnload());
  // A parser made after the end starts the library again.
  EXPECT_TRUE(Parses());
  EXPECT_TRUE(module_.EndForUnload());
}

TEST_F(XmlLibraryLifetime, KeepsTheModuleWhileAnotherUserRunsTheLibraryOnItsMemory) {
  xercesc::XMLPlatformUtils::Initialize();
  EXPECT_FALSE(module_.EndForUnload());
  EXPECT_FALSE(module_.EndForUnload());
  EXPECT_TRUE(Parses());
  xercesc::XMLPlatformUtils::Terminate();
  EXPECT_TRUE(module_.EndForUnload());
}

TEST_F(XmlLibraryLifetime, LetsTheModuleGoWhereAnotherUserStartedTheLibraryFirst) {
  // Ending the library first makes the Initialize below the call that starts it. The test above
  // has the opposite order, and there EndForUnload fails until Terminate.
  ASSERT_TRUE(module_.EndForUnload());
  xercesc::XMLPlatformUtils::Initialize();
  EXPECT_TRUE(Parses());
  EXPECT_TRUE(module_.EndForUnload());
  EXPECT_TRUE(Parses());
  xercesc::XMLPlatformUtils::Terminate();
  EXPECT_TRUE(module_.EndForUnload());
}

}  // namespace
}  // namespace jvx
