// The networks of another writer, walked through the junction and edge sources.

#include <gmock/gmock.h>

#include <filesystem>

#include "kit/profile.h"
#include "kit/samples.h"
#include "network/open_network.h"
#include "network/services/sources.h"

namespace jvx {
namespace {

TEST(SampleNetworks, AnswerThroughTheirJunctionsAndEdges) {
  int count = 0;
  for (const auto& sample :
       std::filesystem::directory_iterator(kit::SamplesFolder() / "networks")) {
    SCOPED_TRACE(sample.path());
    Sources sources(OpenNetwork({kit::WindowsPath(sample.path() / "town.rs"),
                                 kit::WindowsPath(sample.path() / "streets.jvx")}));
    bool consistent = true;
    Survey(sources, consistent);
    EXPECT_TRUE(consistent);
    ++count;
  }
  EXPECT_GE(count, 17);
}

}  // namespace
}  // namespace jvx
