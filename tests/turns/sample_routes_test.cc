// The routes of the sample networks, with the turns of their turns files.

#include "network/services/sample_routes.h"

#include <gmock/gmock.h>

#include "turns/turn_source.h"
#include "turns/turns_database.h"

namespace jvx {
namespace {

TEST(TurnSource, GivesTheSampleNetworksTheirRoutes) {
  const uint32_t searched = ExpectSampleRoutes(
      {.open = {.extensions = WithTurns({})},
       .turns = [](const Counted<CLevelMapper>& mapper) { return OpenTurnSource(mapper); },
       .reads_turns_files = true});
  EXPECT_GE(searched, 250u);
}

}  // namespace
}  // namespace jvx
