// Threads that each query stars and route through a workspace of their own, on the same network
// files, while others start and end.

#include <gmock/gmock.h>

#include "com/module_state.h"
#include "host/objects/classes.h"
#include "host/objects/data_source.h"
#include "kit/network/generator.h"
#include "kit/network/writer.h"
#include "kit/rolling_threads.h"
#include "kit/temp_folder.h"
#include "netdataset/seen_network.h"

namespace jvx {
namespace {

constexpr int kThreads = 8;
constexpr int kRuns = 24;

TEST(NetworkThreads, EachQueriesAndRoutesTheSameNetworkRightWhileOthersStartAndEnd) {
  host::RegisterHostClasses();
  const kit::Network network(kit::GenerateNetwork(
      {.seed = 6, .columns = 7, .rows = 7, .levels = 3, .turns = 30, .longest_turn = 3}));
  const kit::TempFolder folder;
  // Small blocks, so that the threads share many of the cache's slots.
  kit::WriteNetwork(folder.path(), network, {.block_size = 8});
  const auto streets = static_cast<uint32_t>(network.model().streets.size());
  auto factory = MakeNetworkWorkspaceFactory();
  const auto open = [&] {
    return host::OpenWorkspace(factory.As<IWorkspaceFactory>(), folder.path().string());
  };
  std::string stars;
  std::vector<std::string> routes;
  {
    const auto workspace = open();
    stars = SeeStars(*workspace->OpenNetwork(u"town").As<INetworkDataset>());
    routes = SeeRoutes(*workspace, streets);
  }

  const auto read = [&](int run) {
    const auto workspace = open();
    // Runs differ in length and order, so that opens, stars and routes interleave.
    for (int round = 0; round <= run % 3; ++round) {
      if ((run + round) % 2 == 0) {
        EXPECT_EQ(SeeStars(*workspace->OpenNetwork(u"town").As<INetworkDataset>()), stars);
      }
      EXPECT_EQ(SeeRoutes(*workspace, streets), routes);
    }
  };
  kit::RunOnRollingThreads(kRuns, kThreads, read);
  factory = nullptr;
  EXPECT_EQ(LiveObjectCount(), 0);
}

}  // namespace
}  // namespace jvx
