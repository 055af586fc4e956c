/*
 * Runs the built benchmark program as a separate process and checks its exit status, its output
 * and its error lines. The tests write their data into a temporary folder, either a small street
 * table or a generated grid network, and pass that folder as the first argument. Row counts and
 * digests are compared exactly, while timings are checked only for their form and their order, as
 * they differ from run to run.
 */
#include <gmock/gmock.h>

#include <cstdio>

#include "kit/table/table.h"
#include "kit/temp_folder.h"
#include "tools/program.h"

namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::MatchesRegex;
using ::testing::StartsWith;
using tools_test::Outcome;

// A multiple of 4, so that each LANES value is held by exactly kRows / 4 = 75 rows and the
// expected counts below divide evenly.
constexpr int kRows = 300;

Outcome Jvxbench(const std::vector<std::string>& arguments) {
  return tools_test::RunProgram(JVXBENCH, arguments);
}

// 300 streets in three blocks, along the x axis; LANES counts 0 to 3 over and over.
void WriteStreets(const std::filesystem::path& folder, kit::Format format = kit::Format::k2) {
  using enum kit::FieldType;
  kit::Table table = {.format = format,
                      .fields = {{"LANES", kInteger}, {"NAME", kText}, {"SHAPE", kPolyline}},
                      .block_size = 128};
  for (int i = 0; i < kRows; ++i) {
    // Street 2 runs from (20, 0) to (25, 5) and has LANES 2; a gap of 5 along x separates it from
    // street 3.
    table.rows.push_back(
        {i % 4, "Street " + std::to_string(i), kit::Line({{10 * i, 0}, {10 * i + 5, 5}})});
  }
  // Each format has a file name of its own, so one folder can hold both tables at once.
  kit::WriteTable(folder / (format == kit::Format::k2 ? "streets.jvx" : "streets1.jvx"), table);
}

TEST(Jvxbench, CountsTheRowsOfEachCommand) {
  const kit::TempFolder folder;
  WriteStreets(folder.path());
  WriteStreets(folder.path(), kit::Format::k1);
  const std::string at = folder.path().string();
  // Counts add up over repeats and threads: 40 fetches on each of 3 threads make 120, and 20 keys
  // that find 75 rows each make 1500.
  const std::pair<std::vector<std::string>, int> kCases[] = {
      {{at, "streets", "scan"}, kRows},
      {{at, "streets", "where", "LANES = 3"}, kRows / 4},
      {{at, "streets", "fetch", "1000"}, 1000},   // ids repeat, and every one is found
      {{at, "streets1", "fetch", "1000"}, 1000},  // whose ids are not record numbers
      {{at, "streets", "fetch", "40", "--threads", "3"}, 120},
      {{at, "streets", "scan", "--check"}, kRows},
      {{at, "streets", "keys", "LANES", "20"}, 20 * kRows / 4},  // each key finds a quarter
  };
  for (const auto& [arguments, rows] : kCases) {
    const Outcome outcome = Jvxbench(arguments);
    EXPECT_EQ(outcome.status, 0) << testing::PrintToString(arguments);
    EXPECT_THAT(outcome.errors, IsEmpty());
    // The text after the number matters: without " seconds=", an expected rows=300 would also
    // accept rows=3000.
    EXPECT_THAT(outcome.out, StartsWith("rows=" + std::to_string(rows) + " seconds="))
        << testing::PrintToString(arguments);
  }
  EXPECT_THAT(
      Jvxbench({at, "streets", "window", "50", "--check"}).out,
      MatchesRegex("rows=[1-9][0-9]* seconds=[0-9.]+ opened=[0-9.]+\ndigest=[0-9a-f]{16}\n"));

  // Threads also give the quickest and the slowest thread's own time, which lie within the whole.
  const std::string line = Jvxbench({at, "streets", "scan", "--threads", "4"}).out;
  double seconds = 0;
  double fastest = 0;
  double slowest = 0;
  // Four threads scan 300 rows each, hence 1200. sscanf gives 3 only if the text before each
  // number matches too, and the assertion stops the test before unread zeros are compared.
  ASSERT_EQ(std::sscanf(line.c_str(), "rows=1200 seconds=%lf fastest=%lf slowest=%lf\n", &seconds,
                        &fastest, &slowest),
            3)
      << line;
  EXPECT_GT(fastest, 0);
  EXPECT_LE(fastest, slowest);
  EXPECT_LE(slowest, seconds);
}

// The benchmark's grid in both of its orders: the host's search through the library labels the
// same edges with the same lengths as the search over plain arrays, relaxing as many edges.
TEST(Jvxbench, SearchesTheGridInEitherOrderAsThePlainArraysDo) {
  const kit::TempFolder folder;
  const std::string at = folder.path().string();
  ASSERT_EQ(tools_test::RunProgram(BENCHDATA, {at, "100", "14"}).status, 0);
  for (const auto& [network, arrays] :
       {std::pair{"network", "grid.arrays"}, std::pair{"network-rows", "grid-rows.arrays"}}) {
    const Outcome ours = Jvxbench({at + "/" + network, "grid", "search", "6", "--check"});
    const Outcome yardstick =
        tools_test::RunProgram(ARRAYSEARCH, {at + "/" + arrays, "6", "--check"});
    ASSERT_EQ(ours.status, 0) << testing::PrintToString(ours.errors);
    // Keeps what both programs must agree on: "rows=57 seconds=0.2" and a second line "digest=ab"
    // become "rows=57 digest=ab". Output that is not two lines comes back whole, so a failure
    // shows it.
    const auto relaxed_and_digest = [](const std::string& out) {
      const std::vector<std::string> lines = tools_test::Lines(out);
      EXPECT_EQ(lines.size(), 2u) << out;
      return lines.size() == 2 ? lines[0].substr(0, lines[0].find(' ')) + " " + lines[1] : out;
    };
    // Asks for at least two digits, so that two searches that both relaxed nothing do not pass as
    // equal.
    EXPECT_THAT(relaxed_and_digest(ours.out), MatchesRegex("rows=[1-9][0-9]+ digest=.+"));
    EXPECT_EQ(relaxed_and_digest(ours.out), relaxed_and_digest(yardstick.out)) << network;
  }
}

TEST(Jvxbench, AnswersWrongUsageWithStatus2AndAFailureWith1) {
  // No folder "a" is made here, so status 2 rather than 1 shows that the arguments are refused
  // before a failed opening is reported.
  const std::vector<std::string> kWrong[] = {
      {},
      {"a", "b", "frobnicate"},
      {"a", "b", "scan", "x"},
      {"a", "b", "fetch"},
      {"a", "b", "fetch", "0"},
      {"a", "b", "window", "3x"},
      {"a", "b", "keys", "3"},
      {"a", "b", "scan", "--threads", "0"},
      {"a", "b", "scan", "--threads", "2", "--check"},
      {"a", "b", "scan", "--cache-size", "100"},
      {"a", "b", "search", "3", "--cache-size", "0"},
  };
  for (const auto& arguments : kWrong) {
    const Outcome outcome = Jvxbench(arguments);
    EXPECT_EQ(outcome.status, 2) << testing::PrintToString(arguments);
    EXPECT_THAT(outcome.out, IsEmpty());
  }

  const kit::TempFolder folder;
  WriteStreets(folder.path());
  // Well-formed commands that fail on the data: a table that is not there, a network that is not
  // there, and keys on the text field NAME, where the integer field LANES works above.
  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{folder.path().string(), "missing", "scan"},
        std::vector<std::string>{folder.path().string(), "network", "search", "3"},
        std::vector<std::string>{folder.path().string(), "streets", "keys", "NAME", "3"}}) {
    const Outcome outcome = Jvxbench(arguments);
    EXPECT_EQ(outcome.status, 1) << testing::PrintToString(arguments);
    EXPECT_THAT(outcome.errors, ElementsAre(StartsWith("jvxbench: cannot ")));
  }
}

}  // namespace
