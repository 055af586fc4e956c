// The routes of the sample networks, over turns that know only the topology's forbidden pairs.

#include "network/services/sample_routes.h"

#include <gmock/gmock.h>

#include "network/services/scripted_turns.h"

namespace jvx {
namespace {

TEST(SampleNetworks, HaveTheirRoutes) {
  const uint32_t searched = ExpectSampleRoutes({.turns = [](const Counted<CLevelMapper>&) {
    return Counted<CTurnSourceI>(MakeCounted<ScriptedTurns>(TurnSourceState::kLegacy));
  }});
  EXPECT_GE(searched, 200u);
}

}  // namespace
}  // namespace jvx
