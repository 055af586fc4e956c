// Damaged copies of a table and of a network, read and routed as a person does: each fails by its
// damage, and only memory running out says so.

#include <gmock/gmock.h>

#include <cstdint>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "kit/example_town.h"
#include "kit/samples.h"
#include "kit/temp_folder.h"
#include "tools/program.h"

namespace {

namespace fs = std::filesystem;
using ::testing::AllOf;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::StartsWith;

using tools_test::Outcome;

struct Damage {
  const char* file;
  size_t offset;
  uint8_t byte;  // in place of the one there
};

void Change(const fs::path& file, const Damage& damage) {
  fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write);
  std::string bytes = kit::ReadFile(file);
  bytes.at(damage.offset) = static_cast<char>(damage.byte);
  kit::WriteFile(file, bytes);
}

// A route through upper roads of both levels above, on the sample whose upper levels map their
// edges down by junction only, with one byte changed.
Outcome RouteOnCopy(std::optional<Damage> damage) {
  const kit::TempFolder folder;
  fs::copy(kit::SamplesFolder() / "networks/levels-junction-maps-only", folder.path());
  if (damage) Change(folder / damage->file, *damage);
  return tools_test::RunProgram(
      JVXHOST, {"route", folder.path().string(), "town", "--from", "87:0.68", "--to", "115:0.83",
                "--cost", "Length", "--uturns", "never", "--hierarchy", "--json"});
}

// One line that names what failed and does not say that memory ran out.
void ExpectFailsWithoutSayingOutOfMemory(const Outcome& outcome,
                                         const std::string& failure = "jvxhost: cannot route on ") {
  EXPECT_EQ(outcome.status, 1) << outcome.out;
  EXPECT_THAT(outcome.errors,
              ElementsAre(AllOf(StartsWith(failure), Not(HasSubstr("out of memory")),
                                Not(HasSubstr("0x8007000E")))));
}

// Entries of a table of words that run past the total of units that the table states, in a
// block's rules, or in the entries that the stream's buffer holds whole.
TEST(DamagedTown, ATableOfWordsBeyondItsStatedSizeFailsAsDamage) {
  for (const Damage& damage : {Damage{"streets.jvx", 44, 0xFF}, Damage{"streets.jvx", 394, 0xFF},
                               Damage{"streets.jvx", 702, 0x00}}) {
    SCOPED_TRACE(damage.offset);
    const kit::TempFolder folder;
    kit::WriteExampleTown(folder.path());
    Change(folder / damage.file, damage);
    const Outcome outcome =
        tools_test::RunProgram(JVXHOST, {"rows", folder.path().string(), "streets"});
    ExpectFailsWithoutSayingOutOfMemory(outcome, "jvxhost: cannot read the rows of ");
  }
}

TEST(DamagedHierarchy, IntactRoutesThroughTheLevelsAbove) {
  const Outcome outcome = RouteOnCopy(std::nullopt);
  ASSERT_EQ(outcome.status, 0) << testing::PrintToString(outcome.errors);
  // Level 0 alone gives 1446.4165.
  EXPECT_NEAR(nlohmann::json::parse(outcome.out)["total"].get<double>(), 1446.416049, 1e-6);
}

// Junction maps that lead the walk along the level below to a junction that is none of it: the
// star there cannot be opened, which is damage, whatever memory there is.
TEST(DamagedHierarchy, AStarThatTheEdgeMapperCannotOpenFailsTheRouteByItsDamage) {
  for (const Damage& damage : {Damage{"level2.ulc", 20, 0xBC}, Damage{"level2.ulc", 21, 0x0F},
                               Damage{"level2.ulc", 66, 0x00}, Damage{"level2.ulc", 69, 0xFF}}) {
    SCOPED_TRACE(testing::Message() << damage.file << " at " << damage.offset);
    ExpectFailsWithoutSayingOutOfMemory(RouteOnCopy(damage));
  }
}

// Level maps that cannot be read for the first edge of a level above, or that lead the walk
// along the level below off that edge's streets (which the mapping answers with the code of a level
// without maps, and says why): the route fails, rather than go on as if that level never mapped
// its edges down.
TEST(DamagedHierarchy, ALevelThatCannotTellItsLowerPartsFailsTheRoute) {
  for (const Damage& damage : {Damage{"level2.ulc", 88, 0x00}, Damage{"level2.ulc", 93, 0xFF},
                               Damage{"level3.ulc", 20, 0xFF}, Damage{"level2.ulc", 79, 0x00},
                               Damage{"level3.ulc", 24, 0x00}, Damage{"level2.imc", 192, 0x00}}) {
    SCOPED_TRACE(testing::Message() << damage.file << " at " << damage.offset);
    ExpectFailsWithoutSayingOutOfMemory(RouteOnCopy(damage));
  }
}

// Level maps by which the last street of a road above ends at another junction than the road, on
// either level: the star at the road's end refuses that street as arriving there, and the route
// says that the network is damaged, rather than pass on the star's word for a caller's mistake.
TEST(DamagedHierarchy, AStreetThatEndsAwayFromItsRoadFailsTheRouteAsDamage) {
  for (const Damage& damage : {Damage{"level2.ulc", 44, 0x00}, Damage{"level2.ulc", 86, 0x10},
                               Damage{"level2.imc", 201, 0xFF}, Damage{"streets.imc", 183, 0xFF}}) {
    SCOPED_TRACE(testing::Message() << damage.file << " at " << damage.offset);
    const Outcome outcome = RouteOnCopy(damage);
    ExpectFailsWithoutSayingOutOfMemory(outcome);
    EXPECT_THAT(outcome.errors, ElementsAre(AllOf(HasSubstr(": The network's data are damaged: "),
                                                  HasSubstr("(0x80004005)"))));
  }
}

// An inter-level map whose scale, or a position, puts a street beyond the end of the road above
// it: the route fails, rather than leave that street part of the way along for the next one.
TEST(DamagedHierarchy, AStreetMappedBeyondItsRoadFailsTheRoute) {
  for (const Damage& damage : {Damage{"streets.imc", 16, 0x00}, Damage{"streets.imc", 100, 0xFF}}) {
    SCOPED_TRACE(testing::Message() << damage.file << " at " << damage.offset);
    ExpectFailsWithoutSayingOutOfMemory(RouteOnCopy(damage));
  }
}

}  // namespace
