// Runs jvxhost with each of its allocations failing in turn, from the first of main to the last of
// an intact run, and holds each run to the intact answer or to one line that says why.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "kit/example_town.h"
#include "kit/samples.h"
#include "kit/temp_folder.h"
#include "tools/drawn_routes.h"
#include "tools/program.h"

#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define JVX_SANITIZED 1
#endif
#elif defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define JVX_SANITIZED 1
#endif

// The sanitizers bring an operator new of their own, which no library put before the program can
// replace: there the sweep is not built.
#ifndef JVX_SANITIZED

namespace tools_test {
namespace {

Outcome RunFailing(const std::vector<std::string>& arguments, uint64_t failing,
                   const std::string& count_file = {}) {
  std::vector<std::string> command = {std::string("LD_PRELOAD=") + FAILING_NEW,
                                      "JVX_FAIL_ALLOCATION=" + std::to_string(failing)};
  if (!count_file.empty()) command.push_back("JVX_ALLOCATION_COUNT=" + count_file);
  command.push_back(JVXHOST);
  command.insert(command.end(), arguments.begin(), arguments.end());
  return RunProgram("env", command);
}

// The lines with their blanks run together: an aligned table that fails after some rows shows
// those with the widths that they need.
std::vector<std::string> Words(const std::string& text) {
  std::vector<std::string> lines;
  for (const std::string& line : Lines(text)) {
    std::istringstream words(line);
    std::string joined;
    for (std::string word; words >> word;) joined += (joined.empty() ? "" : " ") + word;
    lines.push_back(joined);
  }
  return lines;
}

// What was wrong with a run that had an allocation fail, or nothing.
std::string Fault(const Outcome& run, const Outcome& intact) {
  if (run.status == 0) {
    if (run.out != intact.out) return "a different output with status 0";
    if (!run.errors.empty()) return "status 0 with " + run.errors.front();
    return {};
  }
  if (run.status != 1) {
    return "status " + std::to_string(run.status) + ": " +
           (run.errors.empty() ? std::string() : run.errors.back());
  }
  if (run.errors.size() != 1) return std::to_string(run.errors.size()) + " lines on standard error";
  const std::string& line = run.errors.front();
  // The plain failures with which registration, and a network's open while its descriptions
  // load, answer whatever stops them; every other failure here is memory running out.
  const bool plain_failure = (line.starts_with("jvxhost: cannot load ") &&
                              (line.ends_with("(0x80004005)") || line.ends_with("(0x80040201)"))) ||
                             line.ends_with(" does not open. (0x80004005)");
  if (!plain_failure && !line.ends_with("out of memory") &&
      !line.ends_with("out of memory (0x8007000E)")) {
    return line;
  }
  const std::vector<std::string> shown = Words(run.out);
  const std::vector<std::string> whole = Words(intact.out);
  if (shown.size() > whole.size() || !std::equal(shown.begin(), shown.end(), whole.begin())) {
    return "rows that the intact run does not begin with";
  }
  return {};
}

// The sweep is cut in this many tests, which run side by side: every n of one of them is the same
// modulo this.
constexpr uint64_t kShards = 8;

// Every n up to the intact run's count that is `shard` modulo kShards.
void SweepAllocations(const std::vector<std::string>& arguments, uint64_t shard) {
  const kit::TempFolder scratch;
  const std::string count_file = (scratch / "count").string();
  const Outcome intact = RunFailing(arguments, 0, count_file);
  ASSERT_EQ(intact.status, 0) << testing::PrintToString(intact.errors);
  const uint64_t count = std::stoull(kit::ReadFile(scratch / "count"));
  ASSERT_GT(count, 1000u);

  uint64_t failed_runs = 0;
  std::vector<std::string> faults;
  for (uint64_t n = shard == 0 ? kShards : shard; n <= count; n += kShards) {
    const Outcome run = RunFailing(arguments, n);
    if (run.status != 0) ++failed_runs;
    if (const std::string fault = Fault(run, intact); !fault.empty()) {
      faults.push_back("allocation " + std::to_string(n) + ": " + fault);
    }
  }
  EXPECT_THAT(faults, testing::IsEmpty()) << faults.size() << " runs of " << count / kShards;
  EXPECT_GT(failed_runs, count / kShards / 2);  // the failing allocation was reached
}

class AllocationSweep : public testing::TestWithParam<uint64_t> {};

TEST_P(AllocationSweep, ARouteOverLevelsWithTurnsGivesItsAnswerOrSaysOutOfMemory) {
  SweepAllocations({"route", (kit::SamplesFolder() / "networks/levels-with-turns").string(), "town",
                    "--from", "118:0.43", "--to", "154:0.29", "--cost", "Length", "--restrict",
                    "OneWay,TurnRestriction", "--uturns", "never", "--json"},
                   GetParam());
}

TEST_P(AllocationSweep, TheRowsOfAnIndexedTableGiveThemOrSayOutOfMemory) {
  SweepAllocations({"rows", (kit::SamplesFolder() / "tables").string(), "f2_index_numlen",
                    "--where", "KEY > 1000"},
                   GetParam());
}

// Its features are written while memory may run out at each of their coordinates.
TEST_P(AllocationSweep, TheFeaturesOfPolygonsGiveThemOrSayOutOfMemory) {
  SweepAllocations({"rows", (kit::SamplesFolder() / "tables").string(), "f1_polygon_multipart",
                    "--json", "--limit", "3"},
                   GetParam());
}

// Every table of the folder opens for the listing, and a table is left out only where it does not
// open for a fault of its own.
TEST_P(AllocationSweep, TheListingOfAFolderGivesItOrSaysOutOfMemory) {
  const kit::TempFolder town;
  kit::WriteExampleTown(town.path());
  SweepAllocations({"list", town.path().string()}, GetParam());
}

// The live speeds are set up while the network opens, and read as the route is searched. With
// speeds by the hour, a route that lost them would still find "TrafficTime".
TEST_P(AllocationSweep, ARouteByTheSpeedsOfALiveFeedGivesItsAnswerOrSaysOutOfMemory) {
  const FedNetwork fed(WithHourlySpeeds(kit::DrawNetwork("A---B---C")));
  kit::WriteFile(fed.feed / "window.csv", "45299,45300\n");
  kit::WriteFile(fed.feed / "speeds.csv",
                 "# key,from,to,speed\n0,45299,45300,12.5\n2,45299,45300,30\n");
  // The intact route goes by the feed's speeds: two days later, past the window, it does not.
  const auto total = [](const Outcome& route) {
    EXPECT_EQ(route.status, 0) << testing::PrintToString(route.errors);
    return route.status == 0 ? nlohmann::json::parse(route.out)["total"].get<double>() : 0.0;
  };
  std::vector<std::string> later = fed.RouteArguments();
  later.back() = "2024-01-10T12:00:00";
  EXPECT_NE(total(fed.Route()), total(RunProgram(JVXHOST, later)));
  SweepAllocations(fed.RouteArguments(), GetParam());
}

INSTANTIATE_TEST_SUITE_P(Shard, AllocationSweep, testing::Range<uint64_t>(0, kShards));

}  // namespace
}  // namespace tools_test

#endif  // JVX_SANITIZED
