// Runs the program as a person or a script does, and reads what it prints.

#include <gmock/gmock.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <iomanip>
#include <memory>
#include <nlohmann/json.hpp>
#include <random>
#include <sstream>
#include <string_view>

#include "kit/example_town.h"
#include "kit/network/drawing.h"
#include "kit/network/files/time_tables.h"
#include "kit/network/generator.h"
#include "kit/network/model.h"
#include "kit/network/routes.h"
#include "kit/network/writer.h"
#include "kit/sample_tables.h"
#include "kit/samples.h"
#include "kit/table/table.h"
#include "kit/temp_folder.h"
#include "tools/drawn_routes.h"
#include "tools/program.h"
#include "tools/utf16_text.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using ::testing::AllOf;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::SizeIs;
using ::testing::StartsWith;

using tools_test::AsUtf16;
using tools_test::FedNetwork;
using tools_test::Lines;
using tools_test::Outcome;
using tools_test::RouteBetween;
using tools_test::WithHourlySpeeds;

Outcome Jvxhost(const std::vector<std::string>& arguments) {
  return tools_test::RunProgram(JVXHOST, arguments);
}

std::vector<json> Features(const Outcome& outcome) {
  std::vector<json> features;
  for (const std::string& line : Lines(outcome.out)) features.push_back(json::parse(line));
  return features;
}

TEST(Jvxhost, AnswersWrongUsageWithStatus2AndOneLine) {
  const std::vector<std::string> kWrong[] = {
      {},
      {"frobnicate", "."},
      {"list"},
      {"list", ".", "--json"},
      {"describe", "."},
      {"rows", ".", "a", "--box", "1", "2", "3"},
      {"rows", ".", "a", "--box", "1", "2", "x", "4"},
      {"rows", ".", "a", "--box", "1", "2", "nan", "4"},
      {"rows", ".", "a", "--box", "3", "0", "1", "1"},
      {"rows", ".", "a", "--id", "4", "--where", "N = 1"},
      {"rows", ".", "a", "--id", "-1"},
      {"rows", ".", "a", "--id", "010x"},
      {"rows", ".", "a", "--limit", "-1"},
      {"rows", ".", "a", "--class", "-1"},
      {"rows", ".", "a", "--fields", ""},
      {"route", ".", "town", "--from", "1"},
      {"route", ".", "town", "--from", "1:x", "--to", "2"},
      {"route", ".", "town", "--from", "1:1.5", "--to", "2"},
      {"route", ".", "town", "--from", "-1", "--to", "2"},
      {"route", ".", "town", "--from", "1", "--to", "2", "--uturns", "sometimes"},
      {"route", ".", "town", "--from", "1", "--to", "2", "--at", "2024-02-30T08:00:00"},
      {"route", ".", "town", "--from", "1", "--to", "2", "--at", "2024-01-08 08:00"},
      {"route", ".", "town", "--from", "1", "--to", "2", "--restrict", "OneWay,,Private"},
      {"route", ".", "town", "--from", "1", "--to", "2", "--restrict", ",OneWay"},
      {"route", ".", "town", "--from", "1", "--to", "2", "--restrict", "OneWay,"},
  };
  for (const auto& arguments : kWrong) {
    const Outcome outcome = Jvxhost(arguments);
    EXPECT_EQ(outcome.status, 2) << testing::PrintToString(arguments);
    EXPECT_THAT(outcome.out, IsEmpty());
    EXPECT_THAT(outcome.errors, ElementsAre(StartsWith("jvxhost"))) << outcome.out;
  }
}

// Each wrong argument is said why, and none is taken for another or left out.
TEST(Jvxhost, SaysWhyAnArgumentIsWrong) {
  const std::pair<std::vector<std::string>, std::string> kCases[] = {
      {{"route", ".", "town", "--from", "1", "--to", "2", "--at", ""},
       "jvxhost route: --at: an empty text is no YYYY-MM-DDTHH:MM:SS"},
      {{"rows", ".", "a", "--class", ""}, "jvxhost rows: --class: an empty text is not a number"},
      {{"rows", ".", "a", "--id", ""}, "jvxhost rows: --id: an empty text is not a number"},
      {{"rows", ".", "a", "--limit", ""}, "jvxhost rows: --limit: an empty text is not a number"},
      {{"route", ".", "town", "--from", "1", "--to", "2", "--cache-size", ""},
       "jvxhost route: --cache-size: an empty text is not a number"},
      {{"rows", ".", "a", "--box", "inf", "-inf", "1", "1"},
       "jvxhost rows: --box: inf is not a finite number"},
      {{"rows", ".", "a", "--box", "1", "2", "3", "--json"},
       "jvxhost rows: --box: --json is not a number"},
      {{"rows", ".", "-dash"},
       "jvxhost rows: -dash is no option (a name that begins with '-' goes after --)"},
      {{"list", ".", "--limit", "3"},
       "jvxhost list: --limit is no option (a name that begins with '-' goes after --)"},
      {{"list", ".", "-3"}, "jvxhost list: The following argument was not expected: -3"},
  };
  for (const auto& [arguments, message] : kCases) {
    const Outcome outcome = Jvxhost(arguments);
    EXPECT_EQ(outcome.status, 2) << message;
    EXPECT_THAT(outcome.errors, ElementsAre(StartsWith(message + " (see jvxhost ")));
  }
}

// A box's values are numbers in any form that begins with '-', and a name that does is a
// dataset's after --.
TEST(Jvxhost, TakesNegativeNumbersForABoxAndANameThatBeginsWithADashAfterTwoDashes) {
  const kit::TempFolder folder;
  kit::WriteTable(
      folder / "-points.jvx",
      {.format = kit::Format::k2,
       .fields = {{.name = "SHAPE", .type = kit::FieldType::kPoint, .shape = {.scale = 0.1}}},
       .rows = {{kit::Point{-4, -3}}, {kit::Point{20, 20}}}});
  const auto ids = [&](std::initializer_list<const char*> box) {
    std::vector<std::string> arguments = {"rows", folder.path().string(), "--fields", "ObjectID",
                                          "--box"};
    arguments.insert(arguments.end(), box.begin(), box.end());
    arguments.insert(arguments.end(), {"--", "-points"});
    const Outcome outcome = Jvxhost(arguments);
    EXPECT_EQ(outcome.status, 0) << testing::PrintToString(outcome.errors);
    return outcome.out;
  };
  EXPECT_EQ(ids({"-.5", "-.5", "1", "1"}), "ObjectID\n       0\n");
  EXPECT_EQ(ids({"-1e1", "-0.35", "-.1e1", "3"}), "ObjectID\n");
  EXPECT_EQ(ids({"-1E1", "-.35", "2", "2"}), "ObjectID\n       0\n       1\n");
}

TEST(Jvxhost, NamesAWordThatIsNoCommand) {
  const Outcome outcome = Jvxhost({"frobnicate", "."});
  EXPECT_EQ(outcome.status, 2);
  EXPECT_THAT(outcome.errors,
              ElementsAre("jvxhost: frobnicate is none of the commands list, describe, rows, route "
                          "(see jvxhost --help)"));
}

TEST(Jvxhost, ExplainsEachCommand) {
  const std::pair<std::vector<std::string>, std::vector<std::string>> kHelp[] = {
      {{"--help"},
       {"list", "describe", "rows", "route", "Exit status", "goes after --", "as \\xFF"}},
      {{"list", "--help"}, {"FOLDER", "names, kinds and sizes"}},
      {{"describe", "--help"}, {"FOLDER", "DATASET", "spatial reference", "a network"}},
      {{"rows", "--help"},
       {"--class", "--fields", "--where", "--box", "envelope", "--id", "--limit", "--json",
        "spatial reference"}},
      {{"route", "--help"},
       {"NETWORK", "--from", "--to", "--cost", "default cost", "--restrict", "--uturns", "--at",
        "--hierarchy", "live traffic", "town.rtt", "speeds.csv", "window.csv"}},
  };
  for (const auto& [arguments, words] : kHelp) {
    const Outcome outcome = Jvxhost(arguments);
    EXPECT_EQ(outcome.status, 0);
    EXPECT_THAT(outcome.errors, IsEmpty());
    for (const std::string& word : words) EXPECT_THAT(outcome.out, HasSubstr(word));
  }
}

TEST(Jvxhost, ReportsAFailureOnOneLineWithThePathTheMessageAndTheCode) {
  const kit::TempFolder folder;
  const std::string nowhere = (folder / "nowhere").string();
  Outcome outcome = Jvxhost({"list", nowhere});
  EXPECT_EQ(outcome.status, 1);
  EXPECT_THAT(outcome.out, IsEmpty());
  EXPECT_THAT(outcome.errors, ElementsAre("jvxhost: cannot open the folder " + nowhere +
                                          ": There is no such folder. (0x80070003)"));

  // Negative numbers are values, not options, and a relative folder is shown in full.
  const fs::path relative = fs::relative(folder.path());
  outcome = Jvxhost({"rows", relative.string(), "nothing", "--box", "-3", "-2.5", "-1", "-0"});
  EXPECT_EQ(outcome.status, 1);
  EXPECT_THAT(outcome.errors, ElementsAre(AllOf(StartsWith("jvxhost: cannot read the rows of " +
                                                           folder.path().string() + "/nothing: "),
                                                testing::ContainsRegex(R"(\(0x8[0-9A-F]{7}\)$)"))));
}

// On a full disk every command fails, rather than report an output cut short as done.
TEST(Jvxhost, FailsWhenItCannotWriteItsOutput) {
  const kit::TempFolder folder;
  kit::WriteExampleTown(folder.path());
  kit::WriteExampleTownNetwork(folder / "roads");
  const std::string town = folder.path().string();
  const std::string roads = (folder / "roads").string();
  const std::vector<std::string> kCommands[] = {
      {"--help"},
      {"rows", "--help"},
      {"list", town},
      {"describe", town, "streets"},
      {"describe", roads, "town"},
      {"rows", town, "streets"},
      {"rows", town, "streets", "--json"},
      {"route", roads, "town", "--from", "0", "--to", "43"},
      {"route", roads, "town", "--from", "0", "--to", "43", "--json"},
  };
  for (const auto& arguments : kCommands) {
    ASSERT_EQ(Jvxhost(arguments).status, 0) << testing::PrintToString(arguments);
    const Outcome outcome = tools_test::RunProgram(JVXHOST, arguments, "/dev/full");
    EXPECT_EQ(outcome.status, 1) << testing::PrintToString(arguments);
    EXPECT_THAT(outcome.errors,
                ElementsAre("jvxhost: cannot write to standard output: No space left on device"))
        << testing::PrintToString(arguments);
  }
}

// The host's paths hold at most 259 units. A table whose path is longer is said to be, where the
// library would leave it out of the list or fail to read it without saying why.
TEST(Jvxhost, SaysThatATablePathIsPastTheHostsLimit) {
  const kit::TempFolder root;
  for (const size_t units : {259, 260}) {
    // "Z:", the folder and "\t.jvx".
    const size_t folder_length = units - 2 - 6;
    ASSERT_LT(root.path().string().size() + 1, folder_length);
    const fs::path folder =
        root / std::string(folder_length - root.path().string().size() - 1, 'a' + units % 26);
    fs::create_directory(folder);
    kit::WriteTable(folder / "t.jvx", {.fields = {{"N", kit::FieldType::kInteger}}, .rows = {{7}}});
    const std::string table = (folder / "t.jvx").string();
    ASSERT_EQ(table.size() + 2, units);

    const std::vector<std::string> kCommands[] = {
        {"list", folder.string()},
        {"describe", folder.string(), "t"},
        {"rows", folder.string(), "t"},
        {"rows", folder.string(), "t.jvx", "--json"},
    };
    for (const auto& arguments : kCommands) {
      const Outcome outcome = Jvxhost(arguments);
      if (units == 259) {
        EXPECT_EQ(outcome.status, 0) << arguments[0] << testing::PrintToString(outcome.errors);
        EXPECT_THAT(outcome.out, HasSubstr(arguments[0] == "rows" ? "7" : "t.jvx"));
        continue;
      }
      EXPECT_EQ(outcome.status, 1) << arguments[0];
      EXPECT_THAT(outcome.out, IsEmpty());
      EXPECT_THAT(outcome.errors,
                  ElementsAre(AllOf(StartsWith("jvxhost: cannot "),
                                    testing::EndsWith(": The path " + table +
                                                      " is 260 units long as a Windows path, past "
                                                      "the host's limit of 259. (0x800700CE)"))))
          << arguments[0];
    }
    // Nor can the host look for a table there that the folder lacks.
    if (units == 260) {
      const Outcome missing = Jvxhost({"rows", folder.string(), "u"});
      EXPECT_EQ(missing.status, 1);
      EXPECT_THAT(missing.errors,
                  ElementsAre(HasSubstr(": The path " + (folder / "u.jvx").string() +
                                        " is 260 units long as a Windows path")));
    }
  }
}

// Only the files that a network reads must fit the limit. Beside a table the ".jvx.prj" is looked
// for before the ".prj", and where its path would pass the limit it is simply not there.
TEST(Jvxhost, RoutesWhereOnlyTheLongerProjectionPathPassesTheHostsLimit) {
  const kit::TempFolder root;
  const std::vector<std::string> route = {"town", "--from", "0", "--to", "43"};
  const auto run = [&](const fs::path& folder) {
    std::vector<std::string> arguments = {"route", folder.string()};
    arguments.insert(arguments.end(), route.begin(), route.end());
    return Jvxhost(arguments);
  };
  kit::WriteExampleTownNetwork(root / "short");
  const Outcome expected = run(root / "short");
  ASSERT_EQ(expected.status, 0);
  // "Z:", the folder and "\junctions.jvx" take 259 units; "\streets.jvx.prj" would take 261.
  const fs::path folder = root / std::string(243 - root.path().string().size() - 1, 'a');
  kit::WriteExampleTownNetwork(folder);
  const Outcome outcome = run(folder);
  EXPECT_EQ(outcome.status, 0) << testing::PrintToString(outcome.errors);
  EXPECT_EQ(outcome.out, expected.out);
}

// A network whose description, or a table beside it, lies past the limit is said to, where the
// library fails without saying why.
TEST(Jvxhost, SaysThatANetworksFilesArePastTheHostsLimit) {
  const kit::TempFolder root;
  // "Z:", the folder and "\town.rs" fit in 259 units, and "\junctions.jvx" does not; then neither.
  for (const auto& [folder_length, file] :
       {std::pair<size_t, std::string>{247, "junctions.jvx"}, {255, "town.rs"}}) {
    const fs::path folder = root / std::string(folder_length - root.path().string().size() - 1,
                                               'a' + folder_length % 26);
    kit::WriteExampleTownNetwork(folder);
    const std::string path = (folder / file).string();
    for (const std::string_view command : {"describe", "route"}) {
      std::vector<std::string> arguments = {std::string(command), folder.string(), "town"};
      if (command == "route") arguments.insert(arguments.end(), {"--from", "0", "--to", "43"});
      const Outcome outcome = Jvxhost(arguments);
      EXPECT_EQ(outcome.status, 1) << command;
      EXPECT_THAT(
          outcome.errors,
          ElementsAre(HasSubstr(": The path " + path + " is " + std::to_string(path.size() + 2) +
                                " units long as a Windows path, past the host's limit of "
                                "259. (0x800700CE)")))
          << command;
    }
  }
  // A level in a folder of the network's own, with the tables beside the description.
  const fs::path folder = root / std::string(240 - root.path().string().size() - 1, 'l');
  fs::copy(kit::SamplesFolder() / "networks/levels-three", folder, fs::copy_options::recursive);
  const std::string level = (folder / "town.rsx/streets.tpc").string();
  const Outcome outcome = Jvxhost({"route", folder.string(), "town", "--from", "0", "--to", "3"});
  EXPECT_EQ(outcome.status, 1);
  EXPECT_THAT(outcome.errors, ElementsAre(HasSubstr(": The path " + level +
                                                    " is 263 units long as a Windows path, "
                                                    "past the host's limit of 259. (0x800700CE)")));
}

// A folder or a table that cannot be read is neither listed as empty nor read as "file error". The
// program runs as another user where this one may read it all the same.
TEST(Jvxhost, SaysThatAFolderOrATableCannotBeRead) {
  const kit::TempFolder root;
  fs::permissions(root.path(),
                  fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
  const fs::path closed = root / "closed";
  const fs::path open = root / "open";
  for (const fs::path& folder : {closed, open}) {
    fs::create_directory(folder);
    kit::WriteTable(folder / "t.jvx", {.fields = {{"N", kit::FieldType::kInteger}}, .rows = {{7}}});
  }
  fs::permissions(closed, fs::perms::none);
  fs::permissions(open, fs::perms::owner_all | fs::perms::others_read | fs::perms::others_exec);
  fs::permissions(open / "t.jvx", fs::perms::none);
  std::error_code refused;
  const fs::directory_iterator listing(closed, refused);
  const auto run = [&](const std::vector<std::string>& arguments) {
    if (refused) return Jvxhost(arguments);
    std::vector<std::string> as_another = {"--reuid=65534", "--regid=65534", "--clear-groups",
                                           JVXHOST};
    as_another.insert(as_another.end(), arguments.begin(), arguments.end());
    return tools_test::RunProgram("setpriv", as_another);
  };
  const std::string table = (open / "t.jvx").string();
  const std::pair<std::vector<std::string>, std::string> kCases[] = {
      {{"list", closed.string()},
       "cannot list the datasets of " + closed.string() + ": The folder cannot be read."},
      {{"list", open.string()},
       "cannot list the datasets of " + open.string() + ": The file " + table + " cannot be read."},
      {{"rows", open.string(), "t"},
       "cannot read the rows of " + (open / "t").string() + ": The file " + table +
           " cannot be read."},
      {{"describe", open.string(), "t.jvx"},
       "cannot describe " + table + ": The file " + table + " cannot be read."},
  };
  for (const auto& [arguments, message] : kCases) {
    const Outcome outcome = run(arguments);
    EXPECT_EQ(outcome.status, 1) << message;
    EXPECT_THAT(outcome.out, IsEmpty());
    EXPECT_THAT(outcome.errors, ElementsAre("jvxhost: " + message + " (0x80070005)"));
  }
  fs::permissions(closed, fs::perms::owner_all);
}

// A text's control characters, C1 too, show as blanks, so that a row stays on its line and a
// terminal escape in the data does not work on the terminal; --json keeps them.
TEST(Jvxhost, ShowsTheControlCharactersOfATextAsBlanks) {
  const kit::TempFolder folder;
  const std::string text =
      "a\x1B[2Jb\nc\x07"
      "d\x7F\u009B2J\u0085e";
  kit::WriteTable(folder / "t.jvx", {.fields = {{"NAME", kit::FieldType::kText}},
                                     .rows = {{text}},
                                     .code_page = kit::CodePage::kUtf8});
  const Outcome rows = Jvxhost({"rows", folder.path().string(), "t"});
  EXPECT_EQ(rows.status, 0);
  EXPECT_THAT(Lines(rows.out),
              ElementsAre(testing::_, testing::MatchesRegex(" *0  a \\[2Jb c d  2J e")));
  const std::vector<json> features =
      Features(Jvxhost({"rows", folder.path().string(), "t", "--json"}));
  ASSERT_THAT(features, SizeIs(1));
  EXPECT_EQ(features[0]["properties"]["NAME"], text);
}

TEST(Jvxhost, ShowsTheRowsBeforeATableBreaksOffAndFails) {
  using enum kit::FieldType;
  const kit::TempFolder folder;
  // The header promises texts of at most four characters, and the last block breaks the promise.
  kit::Field name = {.name = "NAME", .type = kText};
  name.coding.text.max_length = 4;
  kit::WriteTable(folder / "broken.jvx",
                  {.fields = {name, {"N", kInteger}},
                   .rows = {{"ab", 1}, {"cd", 2}, {"ef", 3}, {"gh", 4}, {"far too long", 5}},
                   .block_size = 2});

  // Four rows as features, or a heading and four rows.
  for (const auto& [format, lines] : {std::pair{"--json", 4}, std::pair{"--limit=9", 5}}) {
    const Outcome outcome = Jvxhost({"rows", folder.path().string(), "broken", format});
    EXPECT_EQ(outcome.status, 1);
    EXPECT_THAT(Lines(outcome.out), SizeIs(lines)) << outcome.out;
    EXPECT_THAT(outcome.out, HasSubstr("gh"));
    EXPECT_THAT(outcome.errors, ElementsAre(StartsWith("jvxhost: cannot read the rows of " +
                                                       folder.path().string() + "/broken: ")));
  }
}

TEST(Jvxhost, ReadsEachClassOfADatasetAndListsNetworksWithoutASize) {
  const std::string tables = (kit::SamplesFolder() / "tables").string();
  const std::pair<const char*, const char*> kClasses[] = {{"0", "MultiPolygon"}, {"1", "Point"}};
  for (const auto& [index, geometry] : kClasses) {
    const Outcome outcome =
        Jvxhost({"rows", tables, "f2_two_shape_fields", "--class", index, "--limit=3", "--json"});
    ASSERT_EQ(outcome.status, 0) << testing::PrintToString(outcome.errors);
    ASSERT_THAT(Features(outcome), SizeIs(3));
    for (const json& feature : Features(outcome)) EXPECT_EQ(feature["geometry"]["type"], geometry);
  }
  EXPECT_EQ(Jvxhost({"rows", tables, "f2_two_shape_fields", "--class", "2"}).status, 1);

  const Outcome networks = Jvxhost({"list", (kit::SamplesFolder() / "networks/smallest").string()});
  EXPECT_EQ(networks.status, 0);
  EXPECT_THAT(Lines(networks.out),
              testing::Contains(testing::MatchesRegex("town +JVX Network Dataset")));
}

// Twice the signed area of a ring, positive where it winds counter-clockwise; measured from its
// first point, as a small ring far from the origin would lose its sign otherwise.
double TwiceArea(const kit::SeenShape::value_type& ring) {
  double twice_area = 0;
  for (size_t i = 1; i + 1 < ring.size(); ++i) {
    const double ax = ring[i][0] - ring[0][0], ay = ring[i][1] - ring[0][1];
    const double bx = ring[i + 1][0] - ring[0][0], by = ring[i + 1][1] - ring[0][1];
    twice_area += ax * by - bx * ay;
  }
  return twice_area;
}

// Every ring of every polygon counter-clockwise, so that rings as stored and as GeoJSON winds them
// compare equal point for point.
kit::SeenTable RingsCounterClockwise(kit::SeenTable table) {
  if (table.shape_type != "polygon") return table;
  for (kit::SeenRow& row : table.rows) {
    if (!row.shape) continue;
    for (auto& ring : *row.shape) {
      if (TwiceArea(ring) < 0) std::reverse(ring.begin(), ring.end());
    }
  }
  return table;
}

// The fields and shape type that `describe` gives for the first class, and the rows of
// `rows --json`, in the words of the samples.
kit::SeenTable SeenThroughJvxhost(const fs::path& table) {
  const std::string folder = table.parent_path().string();
  const std::string name = table.filename().string();
  kit::SeenTable seen;

  const Outcome description = Jvxhost({"describe", folder, name});
  EXPECT_EQ(description.status, 0) << testing::PrintToString(description.errors);
  bool in_fields = false;
  for (const std::string& line : Lines(description.out)) {
    std::istringstream words(line);
    std::string first, second, third;
    words >> first >> second >> third;
    if (first.empty() && !seen.fields.empty()) break;
    if (first == "shape" && second == "type") seen.shape_type = third;
    if (in_fields) seen.fields.push_back({first, second});
    in_fields = in_fields || first == "FIELD";
  }

  const Outcome rows = Jvxhost({"rows", folder, name, "--json"});
  EXPECT_EQ(rows.status, 0) << testing::PrintToString(rows.errors);
  for (const json& feature : Features(rows)) {
    EXPECT_EQ(feature.at("type"), "Feature");
    kit::SeenRow& row = seen.rows.emplace_back(kit::SeenRow{.oid = feature.at("id")});
    for (const auto& [field, value] : feature.at("properties").items()) {
      kit::SeenValue& cell = row.values[field];
      if (value.is_number()) cell = value.get<double>();
      if (value.is_string()) cell = value.get<std::string>();
    }
    const json& geometry = feature.at("geometry");
    if (geometry.is_null()) continue;
    const std::string type = geometry.at("type");
    const json& coordinates = geometry.at("coordinates");
    kit::SeenShape& shape = row.shape.emplace();
    using Part = kit::SeenShape::value_type;
    if (type == "Point") shape.push_back({coordinates.get<Part::value_type>()});
    if (type == "MultiPoint") shape.push_back(coordinates.get<Part>());
    if (type == "MultiLineString") shape = coordinates.get<kit::SeenShape>();
    if (type == "MultiPolygon") {
      for (const json& polygon : coordinates) {
        for (const json& ring : polygon) {
          shape.push_back(ring.get<Part>());
          // RFC 7946: an exterior ring winds counter-clockwise, a hole clockwise.
          const double area = TwiceArea(shape.back());
          EXPECT_TRUE(&ring == &polygon.front() ? area >= 0 : area <= 0)
              << "oid " << row.oid << ": " << ring.dump();
        }
      }
    }
  }
  return seen;
}

class SampleTable : public testing::TestWithParam<std::string> {};

TEST_P(SampleTable, GivesWhatTheSampleExpects) {
  const std::string name = GetParam();
  EXPECT_EQ(
      kit::FirstDifference(RingsCounterClockwise(kit::ExpectedSampleTable(name)),
                           RingsCounterClockwise(SeenThroughJvxhost(kit::SampleTablePath(name)))),
      "");
}

INSTANTIATE_TEST_SUITE_P(, SampleTable, testing::ValuesIn(kit::SampleTableNames()),
                         [](const auto& info) { return info.param; });

TEST(ExampleTown, IsListedDescribedAndQueried) {
  const kit::TempFolder folder;
  kit::WriteExampleTown(folder.path());
  const std::string town = folder.path().string();

  const Outcome listing = Jvxhost({"list", town});
  ASSERT_EQ(listing.status, 0) << testing::PrintToString(listing.errors);
  const auto bytes = [&](const char* name) {
    uintmax_t total = 0;
    for (const char* extension : {".jvx", ".jvi", ".jvd", ".idi", ".mpa", ".prj"}) {
      const fs::path file = (folder / name).replace_extension(extension);
      if (fs::exists(file)) total += fs::file_size(file);
    }
    return std::to_string(total);
  };
  const auto row = [&](const char* name, const char* kind) {
    return testing::MatchesRegex(std::string(name) + R"(\.jvx +)" + kind + " +" + bytes(name));
  };
  EXPECT_THAT(Lines(listing.out),
              ElementsAre(testing::MatchesRegex("NAME +KIND +BYTES"), row("events", "JVX Table"),
                          row("parks", "JVX Feature Dataset"), row("places", "JVX Feature Dataset"),
                          row("streets", "JVX Feature Dataset")));

  const Outcome description = Jvxhost({"describe", town, "streets"});
  ASSERT_EQ(description.status, 0) << testing::PrintToString(description.errors);
  EXPECT_THAT(description.out,
              AllOf(StartsWith("streets.jvx: JVX Feature Dataset, 1 class\n\nstreets\n"),
                    HasSubstr("  shape type         polyline\n"),
                    HasSubstr("  spatial reference  Town_Grid\n"),
                    testing::ContainsRegex("\n  KPH +integer "), HasSubstr("\n  INDEX ")));

  const kit::NetworkModel model = kit::GenerateNetwork(kit::kExampleTown);
  const auto highways = std::count_if(model.streets.begin(), model.streets.end(),
                                      [](auto& s) { return s.kind == kit::RoadKind::kHighway; });
  const Outcome where = Jvxhost({"rows", town, "streets", "--where", "KIND = 'highway'", "--json"});
  ASSERT_EQ(where.status, 0) << testing::PrintToString(where.errors);
  EXPECT_THAT(Features(where), SizeIs(highways));
  for (const json& feature : Features(where)) {
    EXPECT_EQ(feature["properties"]["KIND"], "highway");
    EXPECT_EQ(feature["geometry"]["type"], "MultiLineString");
  }

  // One row by its id, with its date; the first rows of a table.
  // The members in this order.
  EXPECT_EQ(Jvxhost({"rows", town, "events", "--id", "2", "--json"}).out,
            R"({"type":"Feature","id":2,"properties":{"NAME":"Harvest Fair",)"
            R"("DAY":"2026-09-26T00:00:00","VISITORS":2400,"PLACE":"Town Hall"},"geometry":null})"
            "\n");
  EXPECT_THAT(Lines(Jvxhost({"rows", town, "events", "--limit", "2"}).out),
              ElementsAre(testing::MatchesRegex("ObjectID +NAME +DAY +VISITORS +PLACE"),
                          testing::MatchesRegex(" +0  Spring Market +2026-04-18 00:00:00 .*"),
                          testing::MatchesRegex(" +1  Night Run .*")));

  // The box holds the places whose point lies in it, and the table shows them with a heading.
  const std::vector<std::string> box = {"-250", "-250", "250", "150"};
  std::vector<uint32_t> inside;
  const Outcome everything = Jvxhost({"rows", town, "places", "--json"});
  for (const json& feature : Features(everything)) {
    const double x = feature["geometry"]["coordinates"][0];
    const double y = feature["geometry"]["coordinates"][1];
    if (x >= -250 && x <= 250 && y >= -250 && y <= 150) inside.push_back(feature["id"]);
  }
  ASSERT_THAT(inside, SizeIs(testing::Gt(1)));
  std::vector<std::string> arguments = {"rows", town, "places", "--fields", "NAME", "--box"};
  arguments.insert(arguments.end(), box.begin(), box.end());
  const Outcome boxed = Jvxhost(arguments);
  ASSERT_EQ(boxed.status, 0) << testing::PrintToString(boxed.errors);
  const std::vector<std::string> lines = Lines(boxed.out);
  ASSERT_THAT(lines, SizeIs(inside.size() + 1));
  EXPECT_THAT(lines[0], testing::MatchesRegex("ObjectID +NAME"));
  for (size_t i = 0; i < inside.size(); ++i) {
    EXPECT_THAT(lines[i + 1], StartsWith(std::string(8 - std::to_string(inside[i]).size(), ' ') +
                                         std::to_string(inside[i]) + "  "));
  }
}

// The arguments of a route as the sample networks list them.
std::vector<std::string> RouteArguments(const fs::path& folder, const json& route) {
  const auto stop = [](const json& at) {
    return std::to_string(at[0].get<uint32_t>()) + ":" + at[1].dump();
  };
  std::string restrictions;
  for (const json& name : route["restrict"]) {
    restrictions += (restrictions.empty() ? "" : ",") + name.get<std::string>();
  }
  std::vector<std::string> arguments = {
      "route",      folder.string(),   "town",          "--from",      stop(route["from"]),
      "--to",       stop(route["to"]), "--cost",        route["cost"], "--restrict",
      restrictions, "--uturns",        route["uturns"], "--json"};
  if (route.contains("at")) arguments.insert(arguments.end(), {"--at", route["at"]});
  return arguments;
}

TEST(Jvxhost, DescribesANetworkBySourcesAndAttributes) {
  const std::string folder = (kit::SamplesFolder() / "networks/levels-three").string();
  const Outcome outcome = Jvxhost({"describe", folder, "town"});
  ASSERT_EQ(outcome.status, 0) << testing::PrintToString(outcome.errors);
  EXPECT_THAT(outcome.out,
              AllOf(StartsWith("town: JVX Network Dataset\n"),
                    testing::ContainsRegex("\n  JVX Edge Source 3 +2  edges\n"),
                    testing::ContainsRegex("\n  JVX Turn Source +1024  turns\n"),
                    testing::ContainsRegex("\n  Length +cost +float +meters +no\n"),
                    testing::ContainsRegex("\n  OneWay +restriction +boolean +yes\n")));
}

// A network is named as the library opens it, by its description with the extension set to ".rs",
// so that describe takes every name that route takes; a table's own extension names the table.
TEST(Jvxhost, DescribesANetworkByEveryNameThatRoutesOnIt) {
  const std::string folder = (kit::SamplesFolder() / "networks/smallest").string();
  for (const std::string name : {"town", "Town", "town.rs", "TOWN.RS"}) {
    const Outcome described = Jvxhost({"describe", folder, name});
    EXPECT_EQ(described.status, 0) << name << testing::PrintToString(described.errors);
    EXPECT_THAT(described.out, StartsWith(name.substr(0, 4) + ": JVX Network Dataset\n")) << name;
    const Outcome routed = Jvxhost(
        {"route", folder, name, "--from", "11:0.62", "--to", "20:0.54", "--cost", "Length"});
    EXPECT_EQ(routed.status, 0) << name << testing::PrintToString(routed.errors);
  }
  const Outcome table = Jvxhost({"describe", folder, "STREETS.JVX"});
  EXPECT_THAT(table.out, StartsWith("STREETS.JVX: JVX Feature Dataset"));
}

TEST(Jvxhost, RoutesEverySampleNetworkToItsExpectedTotal) {
  size_t routes = 0;
  for (const auto& entry : fs::directory_iterator(kit::SamplesFolder() / "networks")) {
    const json expected = json::parse(kit::ReadFile(entry.path() / "routes.expected.json"));
    for (const json& route : expected["routes"]) {
      ++routes;
      const Outcome outcome = Jvxhost(RouteArguments(entry.path(), route));
      const std::string where = entry.path().filename().string() + " " + route.dump();
      ASSERT_EQ(outcome.status, 0) << where << testing::PrintToString(outcome.errors);
      const json answer = json::parse(outcome.out);
      if (route["total"].is_null()) {
        EXPECT_TRUE(answer["total"].is_null()) << where;
        EXPECT_THAT(answer["streets"], IsEmpty()) << where;
        continue;
      }
      ASSERT_TRUE(answer["total"].is_number()) << where;
      const double total = route["total"];
      EXPECT_NEAR(answer["total"].get<double>(), total, 1e-5 * std::max(1.0, std::abs(total)))
          << where;
      // From the first stop to the second.
      const json& streets = answer["streets"];
      ASSERT_THAT(streets, SizeIs(testing::Ge(1))) << where;
      EXPECT_EQ(streets.front()["id"], route["from"][0]) << where;
      EXPECT_NEAR(streets.front()["from"].get<double>(), route["from"][1].get<double>(), 1e-9);
      EXPECT_EQ(streets.back()["id"], route["to"][0]) << where;
      EXPECT_NEAR(streets.back()["to"].get<double>(), route["to"][1].get<double>(), 1e-9);
    }
  }
  EXPECT_GT(routes, 300);
}

TEST(Jvxhost, PrintsARouteAsStreetsAndATotalAndFailsForAnUnknownCost) {
  const std::string folder = (kit::SamplesFolder() / "networks/smallest").string();
  const json expected =
      json::parse(kit::ReadFile(kit::SamplesFolder() / "networks/smallest/routes.expected.json"));
  const auto found = std::find_if(expected["routes"].begin(), expected["routes"].end(),
                                  [](const json& route) { return !route["total"].is_null(); });
  ASSERT_NE(found, expected["routes"].end());
  const json& route = *found;
  std::vector<std::string> arguments = RouteArguments(folder, route);
  arguments.pop_back();  // --json
  const Outcome text = Jvxhost(arguments);
  ASSERT_EQ(text.status, 0) << testing::PrintToString(text.errors);
  const std::vector<std::string> lines = Lines(text.out);
  ASSERT_THAT(lines, SizeIs(testing::Ge(3)));
  EXPECT_THAT(lines.front(), testing::MatchesRegex(" *STREET +FROM +TO"));
  EXPECT_THAT(lines.back(), StartsWith("total "));

  const Outcome unknown =
      Jvxhost({"route", folder, "town", "--from", "0", "--to", "1", "--cost", "Nothing"});
  EXPECT_EQ(unknown.status, 1);
  EXPECT_THAT(unknown.errors, ElementsAre(HasSubstr("Nothing")));
}

// A street that the network lacks is an error at either end, and with either output.
TEST(Jvxhost, RefusesAStopOnAStreetThatTheNetworkLacks) {
  const std::string folder = (kit::SamplesFolder() / "networks/smallest").string();
  const std::pair<const char*, const char*> kStops[] = {{"99999", "0"}, {"0", "99999"}};
  for (const auto& [from, to] : kStops) {
    for (const char* format : {"--json", "--uturns=always"}) {
      const Outcome outcome = Jvxhost(
          {"route", folder, "town", "--from", from, "--to", to, "--cost", "Length", format});
      EXPECT_EQ(outcome.status, 1) << from << " " << to << " " << format;
      EXPECT_THAT(outcome.out, IsEmpty());
      EXPECT_THAT(outcome.errors, ElementsAre("jvxhost: cannot route on " + folder +
                                              "/town: The network has no street 99999. "
                                              "(0x80070057)"));
    }
  }
}

// Without --cost a route keeps low the cost that the network uses by default, as `describe` marks
// it; an attribute of another usage is refused, as a cost or as a restriction.
TEST(Jvxhost, RoutesByTheDefaultCostAndRefusesAnAttributeOfAnotherUsage) {
  const kit::TempFolder folder;
  kit::WriteExampleTownNetwork(folder.path());
  const std::string town = folder.path().string();
  const auto route = [&](std::initializer_list<std::string> options) {
    std::vector<std::string> arguments = {"route", town, "town", "--from", "0", "--to", "43"};
    arguments.insert(arguments.end(), options);
    return Jvxhost(arguments);
  };
  EXPECT_THAT(Jvxhost({"describe", town, "town"}).out,
              testing::ContainsRegex("\n  Time +cost +float +seconds +yes\n"));
  const Outcome by_default = route({"--json"});
  ASSERT_EQ(by_default.status, 0) << testing::PrintToString(by_default.errors);
  EXPECT_EQ(by_default.out, route({"--cost", "Time", "--json"}).out);
  EXPECT_NE(by_default.out, route({"--cost", "Length", "--json"}).out);
  EXPECT_THAT(Lines(route({}).out), testing::Contains(testing::EndsWith(" seconds")));

  const std::pair<std::vector<std::string>, std::string> kRefused[] = {
      {{"--cost", "OneWay"}, "\"OneWay\" is no cost."},
      {{"--cost", "RoadClass"}, "\"RoadClass\" is no cost."},
      {{"--restrict", "Length"}, "\"Length\" is no restriction."},
      {{"--restrict", "OneWay,RoadClass"}, "\"RoadClass\" is no restriction."},
  };
  for (const auto& [options, message] : kRefused) {
    std::vector<std::string> arguments = {"route", town, "town", "--from", "0", "--to", "43"};
    arguments.insert(arguments.end(), options.begin(), options.end());
    const Outcome outcome = Jvxhost(arguments);
    EXPECT_EQ(outcome.status, 1) << message;
    EXPECT_THAT(outcome.out, IsEmpty());
    EXPECT_THAT(
        outcome.errors,
        ElementsAre(AllOf(StartsWith("jvxhost: cannot route on " + town + "/town: " + message),
                          testing::EndsWith("(0x80070057)"))));
  }

  // A network that uses no cost by default needs one named.
  const std::string smallest = (kit::SamplesFolder() / "networks/smallest").string();
  const Outcome unnamed = Jvxhost({"route", smallest, "town", "--from", "0", "--to", "1"});
  EXPECT_EQ(unnamed.status, 1);
  EXPECT_THAT(unnamed.errors,
              ElementsAre(HasSubstr(": The network uses no cost by default: name one with --cost "
                                    "(Length). (0x80070057)")));
}

// The streets of a route as directed edges of the model, in the order of travel.
// The object ids of the streets that `ends` name, in turn.
std::vector<uint32_t> StreetNumbers(const kit::NetworkModel& model,
                                    std::initializer_list<std::string_view> ends) {
  std::vector<uint32_t> streets;
  for (const std::string_view end : ends) streets.push_back(model.StreetNumber(end));
  return streets;
}

kit::Path PathOf(const kit::NetworkModel& model, const json& answer) {
  kit::Path path;
  for (const json& street : answer["streets"]) {
    const uint32_t along = model.EdgeAlong(street["id"]);
    path.push_back(street["to"].get<double>() >= street["from"].get<double>() ? along : along ^ 1);
  }
  return path;
}

// Routes on generated towns against a search over their model: the same total on level 0, and with
// the hierarchy a route that the model allows and that is never shorter, wherever it has one.
TEST(Jvxhost, HierarchicalRoutesAreConnectedLegalAndNeverShorter) {
  for (const uint32_t seed : {3u, 8u, 13u}) {
    const kit::Network network(kit::GenerateNetwork(
        {.seed = seed, .columns = 8, .rows = 7, .levels = 3, .turns = 12, .longest_turn = 4}));
    const kit::TempFolder folder;
    kit::WriteNetwork(folder.path(), network);
    const auto streets = static_cast<uint32_t>(network.model().streets.size());
    std::mt19937 random(seed);
    for (int trip = 0; trip < 12; ++trip) {
      // Every other trip without U-turns.
      const bool u_turns = trip % 2 == 0;
      const kit::RouteRules rules = {
          .restrictions = {"OneWay", "TurnRestriction"},
          .u_turns = u_turns ? kit::UTurns::kAlways : kit::UTurns::kNever};
      const kit::Stop from = {static_cast<uint32_t>(random() % streets), (random() % 9 + 1) / 10.0};
      const kit::Stop to = {static_cast<uint32_t>(random() % streets), (random() % 9 + 1) / 10.0};
      if (from.street == to.street) continue;
      const std::optional<kit::Route> best = kit::FindRoute(network, from, to, rules);
      const std::string where = "seed " + std::to_string(seed) + " from " +
                                std::to_string(from.street) + " to " + std::to_string(to.street);
      std::vector<std::string> arguments = {
          "route",
          folder.path().string(),
          "town",
          "--from",
          std::to_string(from.street) + ":" + std::to_string(from.position),
          "--to",
          std::to_string(to.street) + ":" + std::to_string(to.position),
          "--cost",
          "Length",
          "--restrict",
          "OneWay,TurnRestriction",
          "--uturns",
          u_turns ? "always" : "never",
          "--json"};
      const Outcome plain = Jvxhost(arguments);
      ASSERT_EQ(plain.status, 0) << where << testing::PrintToString(plain.errors);
      const json flat = json::parse(plain.out);
      ASSERT_EQ(flat["total"].is_null(), !best) << where;
      if (best) {
        EXPECT_NEAR(flat["total"].get<double>(), best->total, 1e-6 * best->total) << where;
      }

      arguments.push_back("--hierarchy");
      const Outcome upper = Jvxhost(arguments);
      ASSERT_EQ(upper.status, 0) << where << testing::PrintToString(upper.errors);
      const json answer = json::parse(upper.out);
      ASSERT_EQ(answer["total"].is_null(), !best) << where;
      if (!best) continue;
      // Engine lengths are floats.
      EXPECT_GE(answer["total"].get<double>(), best->total * (1 - 1e-6)) << where;
      const kit::Path path = PathOf(network.model(), answer);
      ASSERT_THAT(path, SizeIs(testing::Ge(1))) << where;
      EXPECT_EQ(path.front() / 2, from.street) << where;
      EXPECT_EQ(path.back() / 2, to.street) << where;
      EXPECT_TRUE(kit::IsLegal(network, path, rules)) << where << " " << answer.dump();
    }
  }
}

// The upper road ABCD is the short way from WA to DY, but a prohibited turn bars it: at A, inside
// it, or begun on WA and going on inside it or past its end. The hierarchical route takes the long
// upper road APQD instead, as the plain one does.
TEST(Jvxhost, HierarchicalRouteKeepsTheTurnsInsideAnUpperRoad) {
  const std::string drawing = R"(
    W---A---B---C---D---Y
        |           |
        |           |
        P-----------Q     )";
  for (const char* prohibited : {"WAB", "BCD", "WABCD", "WABCDY"}) {
    const kit::Network network(kit::DrawNetwork(
        drawing, {.prohibited_turns = {prohibited}, .upper_levels = {{"ABCD", "APQD"}}}));
    const kit::TempFolder folder;
    kit::WriteNetwork(folder.path(), network);
    const kit::NetworkModel& model = network.model();
    std::vector<std::string> arguments =
        RouteBetween(folder.path(), model, "AW", "DY",
                     {"--cost", "Length", "--restrict", "TurnRestriction", "--uturns", "never"});
    const Outcome plain = Jvxhost(arguments);
    arguments.push_back("--hierarchy");
    const Outcome upper = Jvxhost(arguments);
    for (const Outcome* outcome : {&plain, &upper}) {
      ASSERT_EQ(outcome->status, 0) << prohibited << testing::PrintToString(outcome->errors);
      const json answer = json::parse(outcome->out);
      ASSERT_TRUE(answer["total"].is_number()) << prohibited;
      EXPECT_NEAR(answer["total"].get<double>(), 2200, 1e-3) << prohibited << " " << answer.dump();
      EXPECT_TRUE(
          kit::IsLegal(network, PathOf(model, answer),
                       {.restrictions = {"TurnRestriction"}, .u_turns = kit::UTurns::kNever}))
          << prohibited << " " << answer.dump();
    }
  }
}

// A U-turn at a dead end shows as two stretches of the street, one each way.
TEST(Jvxhost, PrintsAUTurnAsTwoStretchesOfItsStreet) {
  const kit::Network network(kit::DrawNetwork(R"(
    A---B---C
        |
        D     )",
                                              {.prohibited_turns = {"ABD"}}));
  const kit::TempFolder folder;
  kit::WriteNetwork(folder.path(), network);
  const kit::NetworkModel& model = network.model();
  const Outcome outcome =
      Jvxhost(RouteBetween(folder.path(), model, "AB", "BD", {"--cost", "Length"}));
  ASSERT_EQ(outcome.status, 0) << testing::PrintToString(outcome.errors);
  const json answer = json::parse(outcome.out);
  const auto stretch = [&](std::string_view ends, double from, double to) {
    return json{{"id", model.StreetNumber(ends)}, {"from", from}, {"to", to}};
  };
  EXPECT_EQ(answer["streets"], json::array({stretch("AB", 0.5, 1), stretch("BC", 0, 1),
                                            stretch("BC", 1, 0), stretch("BD", 0, 0.5)}));
  EXPECT_NEAR(answer["total"].get<double>(), 1100, 1e-3);
}

// A street that the hierarchy leaves for a road of the level above, though it is shorter: up at the
// first junction that the upper road leaves from, down where it arrives nearest the destination.
TEST(Jvxhost, HierarchicalRouteTakesTheUpperRoadAndComesDownAtTheDestination) {
  const kit::Network network(kit::DrawNetwork(R"(
        B-------C
        |       |
    A---D-------E---F   )",
                                              {.upper_levels = {{"DBCE"}}}));
  const kit::TempFolder folder;
  kit::WriteNetwork(folder.path(), network);
  const kit::NetworkModel& model = network.model();
  const auto route = [&](bool hierarchy) {
    std::vector<std::string> arguments =
        RouteBetween(folder.path(), model, "AD", "EF", {"--cost", "Length"});
    if (hierarchy) arguments.push_back("--hierarchy");
    const Outcome outcome = Jvxhost(arguments);
    EXPECT_EQ(outcome.status, 0) << testing::PrintToString(outcome.errors);
    std::vector<uint32_t> streets;
    const json answer = json::parse(outcome.out);
    for (const json& street : answer["streets"]) streets.push_back(street["id"]);
    return std::make_pair(answer["total"].get<double>(), streets);
  };
  const auto [plain_total, plain] = route(false);
  EXPECT_EQ(plain, StreetNumbers(model, {"AD", "DE", "EF"}));
  const auto [upper_total, upper] = route(true);
  EXPECT_EQ(upper, StreetNumbers(model, {"AD", "BD", "BC", "CE", "EF"}));
  EXPECT_NEAR(upper_total - plain_total, 400, 1e-3);
}

// The upper road ABCDE, joined at B inside it, and driven whole against the order of its streets:
// they are told from B on, in the order of travel, also where no junctions table gives the
// junctions object ids of their own (they then all have the same one).
TEST(Jvxhost, HierarchicalRouteTellsTheStreetsOfAnUpperRoadFromWhereItJoinedIt) {
  const kit::Network network(kit::DrawNetwork(R"(
    W---A---B---C---D---E
            |           |
            X           Y   )",
                                              {.upper_levels = {{"ABCDE"}}}));
  const kit::NetworkModel& model = network.model();
  const struct {
    std::string_view from, to;
    std::vector<uint32_t> streets;
  } kTrips[] = {
      {"BX", "EY", StreetNumbers(model, {"BX", "BC", "CD", "DE", "EY"})},
      {"EY", "AW", StreetNumbers(model, {"EY", "DE", "CD", "BC", "AB", "AW"})},
  };
  for (const bool junction_table : {true, false}) {
    const kit::TempFolder folder;
    kit::WriteNetwork(folder.path(), network, {.junction_table = junction_table});
    for (const auto& trip : kTrips) {
      const std::string where = std::string(trip.from) + " to " + std::string(trip.to) +
                                (junction_table ? " with" : " without") + " a junctions table";
      std::vector<std::string> arguments =
          RouteBetween(folder.path(), model, trip.from, trip.to, {"--cost", "Length"});
      const Outcome plain = Jvxhost(arguments);
      arguments.push_back("--hierarchy");
      const Outcome upper = Jvxhost(arguments);
      ASSERT_EQ(plain.status, 0) << where << testing::PrintToString(plain.errors);
      ASSERT_EQ(upper.status, 0) << where << testing::PrintToString(upper.errors);
      const json answer = json::parse(upper.out);
      std::vector<uint32_t> streets;
      for (const json& street : answer["streets"]) streets.push_back(street["id"]);
      EXPECT_EQ(streets, trip.streets) << where << " " << answer.dump();
      EXPECT_EQ(answer["total"], json::parse(plain.out)["total"]) << where;
    }
  }
}

// A network whose junctions table is left out, or cut so that it opens as none, routes through
// its levels above as it does with the table.
TEST(Jvxhost, HierarchicalRouteIsTheSameWithoutAJunctionsTable) {
  const fs::path sample = kit::SamplesFolder() / "networks/levels-junction-maps-only";
  const auto route = [](const fs::path& folder) {
    return Jvxhost({"route", folder.string(), "town", "--from", "87:0.68", "--to", "115:0.83",
                    "--cost", "Length", "--restrict", "", "--uturns", "never", "--json",
                    "--hierarchy"});
  };
  const Outcome expected = route(sample);
  ASSERT_EQ(expected.status, 0) << testing::PrintToString(expected.errors);
  const std::pair<const char*, std::function<void(const fs::path&)>> kCopies[] = {
      {"without junctions",
       [](const fs::path& folder) {
         for (const char* extension : {".jvx", ".jvi", ".prj"}) {
           fs::remove(folder / ("junctions" + std::string(extension)));
         }
         std::string description = kit::ReadFile(folder / "town.rs");
         const std::string line =
             "      <jvx:TableDef id=\"junctions\" href=\"junctions.jvx\" />\n";
         const size_t at = description.find(line);
         ASSERT_NE(at, std::string::npos);
         kit::WriteFile(folder / "town.rs", description.erase(at, line.size()));
       }},
      {"with junctions.jvx cut",
       [](const fs::path& folder) { fs::resize_file(folder / "junctions.jvx", 100); }}};
  for (const auto& [name, change] : kCopies) {
    const kit::TempFolder folder;
    fs::copy(sample, folder.path());
    for (const auto& file : fs::directory_iterator(folder.path())) {
      fs::permissions(file.path(), fs::perms::owner_write, fs::perm_options::add);
    }
    change(folder.path());
    const Outcome outcome = route(folder.path());
    EXPECT_EQ(outcome.status, 0) << name << testing::PrintToString(outcome.errors);
    EXPECT_EQ(outcome.out, expected.out) << name;
  }
}

// A live feed that slows AB to walking pace sends the route round by D and E while its window
// lasts; without a feed the route is the one by the stored speeds.
TEST(Jvxhost, RoutesByTheSpeedsOfALiveFeed) {
  const kit::TempFolder feed;
  feed.Write("window.csv", "45299,45300\n");
  const kit::TempFolder with_feed;
  const kit::TempFolder without_feed;
  const std::string drawing = R"(
    X---A---B---C---Y
        |       |
        D-------E     )";
  const kit::Network network(kit::DrawNetwork(drawing));
  const kit::NetworkModel& model = network.model();
  feed.Write("speeds.csv",
             std::to_string(model.EdgeAlong(model.StreetNumber("AB"))) + ",45299,45300,4\n");
  const std::u16string url = kit::WindowsPath(feed.path());
  kit::WriteNetwork(with_feed.path(), network,
                    {.feed = kit::FolderFeed(std::string(url.begin(), url.end()))});
  kit::WriteNetwork(without_feed.path(), network);
  const auto route = [&](const kit::TempFolder& folder, const std::string& cost,
                         const std::string& at) {
    const Outcome outcome =
        Jvxhost(RouteBetween(folder.path(), model, "AX", "CY", {"--cost", cost, "--at", at}));
    EXPECT_EQ(outcome.status, 0) << testing::PrintToString(outcome.errors);
    const json answer = json::parse(outcome.out);
    std::vector<uint32_t> streets;
    for (const json& street : answer["streets"]) streets.push_back(street["id"]);
    return streets;
  };
  const std::vector<uint32_t> direct = StreetNumbers(model, {"AX", "AB", "BC", "CY"});
  EXPECT_EQ(route(with_feed, "TrafficTime", "2024-01-08T12:00:00"),
            StreetNumbers(model, {"AX", "AD", "DE", "CE", "CY"}));
  EXPECT_EQ(route(with_feed, "TrafficTime", "2024-01-10T12:00:00"), direct);
  EXPECT_EQ(route(with_feed, "Time", "2024-01-08T12:00:00"), direct);
  EXPECT_EQ(route(without_feed, "Time", "2024-01-08T12:00:00"), direct);
  // As an editor on Windows may save the files: a byte order mark, and lines that end in "\r\n".
  const std::string kMark = "\xEF\xBB\xBF";
  feed.Write("window.csv", kMark + "45299,45300\r\n");
  feed.Write("speeds.csv", kMark + std::to_string(model.EdgeAlong(model.StreetNumber("AB"))) +
                               ",45299,45300,4\r\n\r\n");
  EXPECT_EQ(route(with_feed, "TrafficTime", "2024-01-08T12:00:00"),
            StreetNumbers(model, {"AX", "AD", "DE", "CE", "CY"}));
  // A network has "TrafficTime" without a feed where it has speeds by the hour: here those it has
  // anyway, so that the route is the one by the stored speeds.
  const kit::TempFolder hourly_without_feed;
  kit::WriteNetwork(hourly_without_feed.path(), kit::Network(WithHourlySpeeds(model)));
  EXPECT_EQ(route(hourly_without_feed, "TrafficTime", "2024-01-08T12:00:00"), direct);
}

// The feed's time is the start of its window: a key goes by the feed where it has a speed then,
// and a route goes by that speed where its --at lies in the window.
TEST(Jvxhost, TakesTheFeedsTimeFromTheStartOfItsWindow) {
  const kit::TempFolder feed;
  const kit::TempFolder folder;
  const kit::Network network(kit::DrawNetwork(R"(
    X---A---B---C---Y
        |       |
        D-------E     )"));
  const kit::NetworkModel& model = network.model();
  // AB at walking pace from 06:00 to 18:00 of Monday 2024-01-08.
  feed.Write("speeds.csv",
             std::to_string(model.EdgeAlong(model.StreetNumber("AB"))) + ",45299.25,45299.75,4\n");
  const std::u16string url = kit::WindowsPath(feed.path());
  kit::WriteNetwork(folder.path(), network,
                    {.feed = kit::FolderFeed(std::string(url.begin(), url.end()))});
  const std::vector<uint32_t> direct = StreetNumbers(model, {"AX", "AB", "BC", "CY"});
  const std::vector<uint32_t> round = StreetNumbers(model, {"AX", "AD", "DE", "CE", "CY"});
  const struct {
    std::string window;
    std::string at;
    const std::vector<uint32_t>& streets;
  } kCases[] = {
      {"45299.25,45299.75", "2024-01-08T12:00:00", round},
      {"45299.5,45299.6", "2024-01-08T12:00:00", round},     // from --at on
      {"45299.25,45299.75", "2024-01-08T05:00:00", direct},  // before the window
      {"45299.25,45299.4", "2024-01-08T12:00:00", direct},   // after it
      {"45299.7,45299.9", "2024-01-08T16:00:00", direct},    // and so before this one
      // The whole day: at midnight, the feed's time, AB has no speed, so none is live that day.
      {"45299,45300", "2024-01-08T12:00:00", direct},
  };
  for (const auto& [window, at, streets] : kCases) {
    feed.Write("window.csv", window + "\n");
    const Outcome outcome = Jvxhost(
        RouteBetween(folder.path(), model, "AX", "CY", {"--cost", "TrafficTime", "--at", at}));
    ASSERT_EQ(outcome.status, 0) << testing::PrintToString(outcome.errors);
    const json answer = json::parse(outcome.out);
    std::vector<uint32_t> taken;
    for (const json& street : answer["streets"]) taken.push_back(street["id"]);
    EXPECT_EQ(taken, streets) << window << " at " << at;
  }
}

// The feed that the README shows slows the example town's highways and major roads, once its
// level has the keys: the feed's speeds are in the town's own unit, kilometres an hour.
TEST(Jvxhost, RoutesTheExampleTownByTheFeedThatTheReadmeShows) {
  const kit::TempFolder folder;
  const kit::TempFolder feed;
  kit::WriteExampleTownNetwork(folder.path());
  std::string description = kit::ReadFile(folder / "town.rs");
  const std::string fields = "<jvx:Fields>";
  description.insert(description.find(fields) + fields.size(),
                     R"(<jvx:FieldDef name="TrafficKey" type="Float" value="streets.ROADGROUP"/>)");
  kit::WriteFile(folder / "town.rs", description);
  feed.Write("speeds.csv",
             "# key,from,to,speed\n2,46132.25,46132.375,12.5\n6,46132.25,46132.375,30\n");
  feed.Write("window.csv", "46132.25,46132.375\n");
  const std::u16string url = kit::WindowsPath(feed.path());
  const auto route = [&] {
    const Outcome outcome = Jvxhost({"route", folder.path().string(), "town", "--from", "0", "--to",
                                     "43", "--cost", "TrafficTime", "--at", "2026-04-20T07:00:00"});
    EXPECT_EQ(outcome.status, 0) << testing::PrintToString(outcome.errors);
    return outcome.out.substr(outcome.out.rfind("total"));
  };
  EXPECT_EQ(route(), "total 158.101 seconds\n");
  kit::WriteFile(folder / "town.rtt", kit::FolderFeed(std::string(url.begin(), url.end())));
  EXPECT_EQ(route(), "total 226.501 seconds\n");
}

// What is wrong with a live feed is said with the file, and the line where one is at fault.
TEST(Jvxhost, NamesTheFileAndTheLineWhereALiveFeedIsWrong) {
  const FedNetwork fed;
  const fs::path& feed = fed.feed;
  const std::string speeds = (feed / "speeds.csv").string();
  const std::string window = (feed / "window.csv").string();
  const std::string unit = (feed / "unit.csv").string();
  const std::string good = "1,45299,45300,4\n";
  const std::string no_record = "is no record: a record is the numbers ";
  const std::string no_header = ", and the file has no header line. (0x80070057)";

  struct Case {
    std::vector<std::pair<std::string, std::string>> files;  // none: no feed folder
    std::string message;
  };
  const Case kCases[] = {
      {{}, "There is no traffic feed folder " + feed.string() + ". (0x80040211)"},
      {{{"unit.csv", "31\n"}},
       "There is no file " + speeds + ", which holds the speeds of a feed. (0x80040211)"},
      {{{"speeds.csv", "key,from,to,speed\n" + good}},
       speeds + ", line 1: \"key,from,to,speed\" " + no_record + "key,from,to,speed" + no_header},
      {{{"speeds.csv", "# key,from,to,speed\n" + good + "\n1,45299,45300\n"}},
       speeds + ", line 4: \"1,45299,45300\" " + no_record + "key,from,to,speed" + no_header},
      {{{"speeds.csv", good + "1,45299,45300,4,\n"}},
       speeds + ", line 2: \"1,45299,45300,4,\" " + no_record + "key,from,to,speed" + no_header},
      {{{"speeds.csv", "1,45299,45300,nan\n"}},
       speeds + ", line 1: \"1,45299,45300,nan\" " + no_record + "key,from,to,speed" + no_header},
      {{{"speeds.csv", good}, {"window.csv", "45299,inf\n"}},
       window + ", line 1: \"45299,inf\" " + no_record + "start,end" + no_header},
      {{{"speeds.csv", good + "7.5,45299,45300,4\n"}},
       speeds + ", line 2: the key 7.5 is no 32-bit integer. (0x80070057)"},
      {{{"speeds.csv", good}},
       "There is no file " + window + ", which holds the time window of a feed. (0x8004301A)"},
      {{{"speeds.csv", good}, {"window.csv", "start,end\n45299,45300\n"}},
       window + ", line 1: \"start,end\" " + no_record + "start,end" + no_header},
      {{{"speeds.csv", good}, {"window.csv", "45299,45300\n45300,45301\n"}},
       window + ", line 2: a second record, where the file holds one: start,end. (0x80070057)"},
      {{{"speeds.csv", good}, {"window.csv", "# start,end\n45300,45299\n"}},
       window + ", line 2: the start 45300 is not before the end 45299, so the window holds no "
                "time. (0x80070057)"},
      {{{"speeds.csv", good}, {"window.csv", "45299,45299\n"}},
       window + ", line 1: the start 45299 is not before the end 45299, so the window holds no "
                "time. (0x80070057)"},
      {{{"speeds.csv", good}, {"window.csv", "0,100000\n"}},
       window + ", line 1: the start is 0, which a network takes for no window at all, where the "
                "start is the feed's time. (0x80070057)"},
      {{{"speeds.csv", good}, {"window.csv", "45299,45300\n"}, {"unit.csv", "kph\n"}},
       unit + ", line 1: \"kph\" " + no_record + "code" + no_header},
  };
  for (const Case& wrong : kCases) {
    fs::remove_all(feed);
    if (!wrong.files.empty()) fs::create_directory(feed);
    for (const auto& [name, text] : wrong.files) kit::WriteFile(feed / name, text);
    const Outcome outcome = fed.Route();
    EXPECT_EQ(outcome.status, 1) << wrong.message;
    EXPECT_THAT(outcome.errors, ElementsAre(fed.Failure(wrong.message)));
  }
}

// The trip of the tour: across town at night, and slower at rush hour, when it leaves the main
// roads.
TEST(Jvxhost, RoutesThroughTheExampleTownByTheHourOfDeparture) {
  const kit::TempFolder folder;
  kit::WriteExampleTownNetwork(folder.path());
  const auto trip = [&](const std::string& at) {
    const Outcome outcome = Jvxhost({"route", folder.path().string(), "town", "--from", "0", "--to",
                                     "43", "--cost", "TrafficTime", "--at", at, "--json"});
    EXPECT_EQ(outcome.status, 0) << testing::PrintToString(outcome.errors);
    return json::parse(outcome.out);
  };
  const json night = trip("2026-04-20T03:00:00");
  const json rush_hour = trip("2026-04-20T08:00:00");
  ASSERT_TRUE(night["total"].is_number());
  ASSERT_TRUE(rush_hour["total"].is_number());
  EXPECT_GT(rush_hour["total"].get<double>(), night["total"].get<double>());
  EXPECT_NE(rush_hour["streets"], night["streets"]);
  // Any hour outside the rush hours gives the same answer.
  EXPECT_EQ(trip("2026-04-20T23:00:00"), night);
}

TEST(Jvxhost, PrintsItsVersion) {
  const Outcome outcome = Jvxhost({"--version"});
  EXPECT_EQ(outcome.status, 0);
  EXPECT_THAT(outcome.errors, IsEmpty());
  EXPECT_THAT(Lines(outcome.out),
              ElementsAre(testing::MatchesRegex(R"(jvxhost [0-9]+\.[0-9]+\.[0-9]+)")));
}

// The network's times hold from day 0 of Automation dates to the second before 9001-12-31T23:59:59:
// a departure outside them is refused rather than routed as though the network had no times.
TEST(Jvxhost, RefusesADepartureOutsideTheTimesOfTheNetwork) {
  const kit::TempFolder folder;
  kit::WriteExampleTownNetwork(folder.path());
  const auto trip = [&](const std::string& at) {
    return Jvxhost({"route", folder.path().string(), "town", "--from", "0", "--to", "43", "--cost",
                    "TrafficTime", "--at", at, "--json"});
  };
  for (const std::string at :
       {"0001-01-01T00:00:00", "0099-12-31T00:00:00", "1899-06-05T08:00:00", "1899-12-29T23:59:59",
        "9001-12-31T23:59:59", "9002-01-01T08:00:00", "9999-12-31T08:00:00"}) {
    const Outcome outcome = trip(at);
    EXPECT_EQ(outcome.status, 2) << at;
    EXPECT_THAT(outcome.out, IsEmpty());
    EXPECT_THAT(outcome.errors,
                ElementsAre("jvxhost route: --at: " + at +
                            " lies outside 1899-12-30T00:00:00 to 9001-12-31T23:59:58, the times "
                            "that a network's speeds are given for (see jvxhost route --help)"));
  }
  // Both ends are routed by the hour.
  const auto total = [&](const std::string& at) {
    const Outcome outcome = trip(at);
    EXPECT_EQ(outcome.status, 0) << at << testing::PrintToString(outcome.errors);
    return json::parse(outcome.out)["total"].get<double>();
  };
  EXPECT_GT(total("1899-12-30T08:00:00"), total("1899-12-30T03:00:00"));
  EXPECT_GT(total("9001-12-31T08:00:00"), total("9001-12-31T03:00:00"));
  EXPECT_THAT(Jvxhost({"route", "--help"}).out,
              HasSubstr("1899-12-30T00:00:00 to 9001-12-31T23:59:58"));
}

// Each value that the help offers for --uturns is taken, and the help says the default.
TEST(Jvxhost, TakesEachUTurnValueThatTheHelpOffers) {
  const kit::TempFolder folder;
  kit::WriteExampleTownNetwork(folder.path());
  const std::string help = Jvxhost({"route", "--help"}).out;
  const size_t at = help.find("--uturns ");
  ASSERT_NE(at, std::string::npos);
  std::string offered;
  std::istringstream(help.substr(at + 9)) >> offered;
  EXPECT_EQ(offered, "always|never|dead-ends");
  EXPECT_THAT(help, HasSubstr("always when left out"));
  std::stringstream values(offered);
  for (std::string value; std::getline(values, value, '|');) {
    const Outcome outcome = Jvxhost(
        {"route", folder.path().string(), "town", "--from", "0", "--to", "43", "--uturns", value});
    EXPECT_EQ(outcome.status, 0) << value << testing::PrintToString(outcome.errors);
  }
}

TEST(Jvxhost, PrintsARouteTotalToAThousandthAndKeepsEveryDigitInJson) {
  const kit::TempFolder folder;
  kit::WriteExampleTownNetwork(folder.path());
  const std::vector<std::string> arguments = {
      "route", folder.path().string(), "town", "--from", "0", "--to", "43"};
  const Outcome text = Jvxhost(arguments);
  std::vector<std::string> with_json = arguments;
  with_json.push_back("--json");
  const double total = json::parse(Jvxhost(with_json).out)["total"].get<double>();
  ASSERT_EQ(text.status, 0);
  ASSERT_NE(std::round(total * 1000) / 1000, total);
  std::ostringstream rounded;
  rounded << std::fixed << std::setprecision(3) << total;
  EXPECT_EQ(Lines(text.out).back(), "total " + rounded.str() + " seconds");
}

// A damaged level of a time-dependent data file fails what reads it, naming the file, where it
// would leave the network without its speeds by the hour; a route by length still goes.
TEST(Jvxhost, SaysADamagedTimeDependentFileWhereARouteReadsIt) {
  const kit::TempFolder folder;
  kit::WriteExampleTownNetwork(folder.path());
  const fs::path speeds = folder / "speeds.rdt";
  std::string bytes = kit::ReadFile(speeds);
  const auto word_at = [&](size_t at) {
    uint32_t word = 0;
    for (int i = 3; i >= 0; --i) word = word << 8 | static_cast<uint8_t>(bytes.at(at + i));
    return word;
  };
  // The first layer of level 0 names its next one 2^30 bytes further on.
  const uint32_t level = word_at(word_at(12) + 4);
  const uint32_t first_layer = word_at(level + 24);
  bytes.at(first_layer + 4 + 4 + 24 + 4 + 3) = 0x40;
  kit::WriteFile(speeds, bytes);

  const auto route = [&](const std::string& cost) {
    return Jvxhost({"route", folder.path().string(), "town", "--from", "0", "--to", "43", "--cost",
                    cost, "--at", "2024-01-08T08:00:00"});
  };
  const Outcome by_time = route("TrafficTime");
  EXPECT_EQ(by_time.status, 1);
  EXPECT_THAT(by_time.errors, ElementsAre("jvxhost: cannot route on " + folder.path().string() +
                                          "/town: The time-dependent data file " + speeds.string() +
                                          " is damaged. (0x80004005)"));
  EXPECT_EQ(route("Length").status, 0);
}

// That both describe and a route of the example town in `town` fail, saying that the network does
// not open and then `why`.
void ExpectTheTownNotToOpen(const fs::path& town, const std::string& why) {
  for (const std::string command : {"describe", "route"}) {
    std::vector<std::string> arguments = {command, town.string(), "town"};
    if (command == "route") arguments.insert(arguments.end(), {"--from", "0", "--to", "43"});
    const Outcome outcome = Jvxhost(arguments);
    EXPECT_EQ(outcome.status, 1) << why;
    EXPECT_THAT(outcome.errors,
                ElementsAre(testing::EndsWith("/town: The network town of " + town.string() +
                                              " does not open" + why)))
        << command;
  }
}

// The library says only that a network did not open; the command names the network, its folder and,
// where the folder shows it, the file to blame.
TEST(Jvxhost, NamesTheNetworkAndTheFileToBlameWhenANetworkDoesNotOpen) {
  const kit::TempFolder root;
  const auto replace = [](const fs::path& file, const std::string& from, const std::string& to) {
    std::string text = kit::ReadFile(file);
    const size_t at = text.find(from);
    ASSERT_NE(at, std::string::npos) << from;
    kit::WriteFile(file, text.replace(at, from.size(), to));
  };
  const std::pair<std::function<void(const fs::path&)>, std::string> kDamages[] = {
      {[](const fs::path& town) { kit::WriteFile(town / "town.rs", ""); },
       ": The description {}/town.rs is no XML."},
      {[&](const fs::path& town) {
         replace(town / "town.rs", "href=\"streets.jvx\"", "href=\"missing.jvx\"");
       },
       ": The file {}/missing.jvx, which town.rs names, is missing."},
      {[](const fs::path& town) { fs::remove(town / "streets.tpc"); },
       ": The file {}/streets.tpc, which town.rs names, is missing."},
      {[](const fs::path& town) { fs::remove(town / "speeds.rdt"); },
       ": The file {}/speeds.rdt, which town.rs names, is missing."},
      {[](const fs::path& town) { fs::remove(town / "streets.wt2"); },
       ": The level {}/streets.tpc has no weights: neither {}/streets.wt2 nor {}/streets.wtc is "
       "there."},
      {[](const fs::path& town) { kit::WriteFile(town / "town.rtt", "<RealtimeTraffic/>"); },
       ": The file {}/town.rtt gives no Url, the folder of its feed."},
      {[](const fs::path& town) { fs::create_directory(town / "town.rtt"); },
       ": The file {}/town.rtt cannot be read."},
      // A configuration that does not parse fails the open as one without its Url does.
      {[](const fs::path& town) { kit::WriteFile(town / "town.rtt", "junk"); },
       ": The file {}/town.rtt is no XML, so it names no feed."},
      {[](const fs::path& town) {
         kit::WriteFile(town / "town.rtt", "<!-- <a/> --><RealtimeTraffic Url=\"Z:\\feed\"");
       },
       ": The file {}/town.rtt does not close its element RealtimeTraffic, so it names no feed."},
      {[](const fs::path& town) { kit::WriteFile(town / "town.rtt", "<?xml version=\"1.0\"?>"); },
       ": The file {}/town.rtt holds no element, so it names no feed."},
      {[](const fs::path& town) {
         kit::WriteFile(town / "town.rtt",
                        "<RealtimeTrafficGPService ConnectionPropertiesFile=\"x.ags\" "
                        "ServiceName=\"Traffic\"/>");
       },
       ": The file {}/town.rtt gives no TaskName, which its service feed needs."},
      // A file that the folder shows to be wrong comes before what the description's XML shows.
      {[](const fs::path& town) {
         fs::remove(town / "streets.tpc");
         const std::string text = kit::ReadFile(town / "town.rs");
         kit::WriteFile(town / "town.rs", text.substr(0, text.rfind("</net:Routing>")));
       },
       ": The file {}/streets.tpc, which town.rs names, is missing."},
      // A description with a type definition, whose entities the host does not expand, is not
      // read as XML.
      {[&](const fs::path& town) {
         replace(town / "town.rs", "<net:Routing", "<!DOCTYPE net:Routing>\n<net:Routing");
         const std::string text = kit::ReadFile(town / "town.rs");
         kit::WriteFile(town / "town.rs", text.substr(0, text.rfind("</net:Routing>")));
       },
       "."},
      // What only a reading of the description tells is not guessed at, nor blamed on a
      // configuration that names a whole service feed, or none with another root element.
      {[&](const fs::path& town) { replace(town / "town.rs", "streets.NAME", "streets.NOFIELD"); },
       "."},
      {[&](const fs::path& town) {
         replace(town / "town.rs", "streets.NAME", "streets.NOFIELD");
         kit::WriteFile(town / "town.rtt", "<Traffic/>");
       },
       "."},
      {[&](const fs::path& town) {
         replace(town / "town.rs", "streets.NAME", "streets.NOFIELD");
         kit::WriteFile(town / "town.rtt", kit::ServiceFeed("x.ags", "Traffic", "FeedFolder"));
       },
       "."},
      // A reference is read as XML means it: not in a comment, and with its escapes.
      {[&](const fs::path& town) {
         replace(town / "town.rs", "<net:Network ", "<!-- href=\"old.jvx\" --><net:Network ");
         fs::remove(town / "streets.tpc");
       },
       ": The file {}/streets.tpc, which town.rs names, is missing."},
      {[&](const fs::path& town) {
         replace(town / "town.rs", "href=\"streets.jvx\"", "href=\"streets&amp;.jvx\"");
         fs::copy(town / "streets.jvx", town / "streets&amp;.jvx");
       },
       ": The file {}/streets&.jvx, which town.rs names, is missing."},
      // The control characters of a name show as escapes.
      {[&](const fs::path& town) {
         replace(town / "town.rs", "href=\"streets.jvx\"", "href=\"new&#10;line&#9;tab.jvx\"");
       },
       ": The file {}/new\\x0Aline\\x09tab.jvx, which town.rs names, is missing."},
      // A Url with blanks around its '=' names the feed, which is not to blame.
      {[&](const fs::path& town) {
         kit::WriteFile(town / "window.csv", "45299,45300\n");
         kit::WriteFile(town / "speeds.csv", "");
         const std::u16string url = kit::WindowsPath(town);
         kit::WriteFile(town / "town.rtt",
                        "<RealtimeTraffic Url = \"" + std::string(url.begin(), url.end()) + "\"/>");
         replace(town / "town.rs", "streets.NAME", "streets.NOFIELD");
       },
       "."},
  };
  int case_number = 0;
  for (const auto& [damage, said] : kDamages) {
    const fs::path town = root / std::to_string(case_number++);
    kit::WriteExampleTownNetwork(town);
    damage(town);
    std::string cause = said;
    for (size_t at; (at = cause.find("{}")) != std::string::npos;) {
      cause.replace(at, 2, town.string());
    }
    ExpectTheTownNotToOpen(town, cause + " (0x80004005)");
  }
}

// Where the description is not well-formed XML, or is no network's, the host's own reading of it
// names it, and the line where that shows; in UTF-16 as in UTF-8.
TEST(Jvxhost, NamesTheDescriptionAndItsLineWhereItIsNoWellFormedXml) {
  const kit::TempFolder root;
  const auto line_at = [](const std::string& text, size_t at) {
    return "is not well-formed XML: at line " +
           std::to_string(1 + std::count(text.begin(), text.begin() + at, '\n')) + ", ";
  };
  const auto ended = [&](const std::string& text) { return line_at(text, text.size()); };
  const auto cut_before_last_line = [](std::string text) {
    return text.substr(0, text.rfind("</net:Routing>"));
  };
  struct Damage {
    std::function<std::string(std::string)> damage;
    std::function<std::string(const std::string&)> where;
    std::string said;
    bool utf16 = false;
  };
  const Damage kDamages[] = {
      {[](std::string text) { return text.substr(0, 1000); }, ended, "it ends within markup"},
      {cut_before_last_line, ended, "it ends before <net:Routing> is closed"},
      {[](std::string text) { return text.substr(0, text.find('\n') + 1); }, ended,
       "it ends without an element"},
      {[](std::string text) {
         return text.replace(text.find("</net:Sources>"), 14, "</net:Sourcs>");
       },
       [&](const std::string& text) { return line_at(text, text.find("</net:Sourcs>")); },
       "</net:Sourcs> closes <net:Sources>"},
      {[](const std::string&) { return std::string("<foo/>"); },
       [](const std::string&) { return std::string(); },
       "describes no network: its root element is foo, not net:Routing"},
      {cut_before_last_line, ended, "it ends before <net:Routing> is closed", true},
  };
  int case_number = 0;
  for (const auto& [damage, where, said, utf16] : kDamages) {
    const fs::path town = root / std::to_string(case_number++);
    kit::WriteExampleTownNetwork(town);
    const std::string text = damage(kit::ReadFile(town / "town.rs"));
    kit::WriteFile(town / "town.rs", utf16 ? AsUtf16(text) : text);
    const std::string cause = where(text) + said;
    ExpectTheTownNotToOpen(
        town, ": The description " + town.string() + "/town.rs " + cause + ". (0x80004005)");
  }
}

// A description in UTF-16, in either byte order and with or without its mark, is read for the
// files that it names as one in UTF-8 is, and is not blamed for what another file does.
TEST(Jvxhost, NamesTheFileToBlameThatADescriptionInUtf16Names) {
  for (const bool little_endian : {true, false}) {
    for (const bool marked : {true, false}) {
      SCOPED_TRACE(std::string(little_endian ? "little" : "big") + (marked ? ", marked" : ""));
      const kit::TempFolder town;
      kit::WriteExampleTownNetwork(town.path());
      kit::WriteFile(town / "town.rs",
                     AsUtf16(kit::ReadFile(town / "town.rs"), little_endian, marked));
      ASSERT_EQ(Jvxhost({"describe", town.path().string(), "town"}).status, 0);
      const fs::path topology = town / "streets.tpc";
      const std::string whole = kit::ReadFile(topology);
      kit::WriteFile(topology, whole.substr(0, whole.size() / 2));
      EXPECT_THAT(
          Jvxhost({"describe", town.path().string(), "town"}).errors,
          ElementsAre(testing::EndsWith("/town: The network town of " + town.path().string() +
                                        " does not open. (0x80004005)")))
          << "a description that opens is not blamed";
      fs::remove(topology);
      EXPECT_THAT(
          Jvxhost({"describe", town.path().string(), "town"}).errors,
          ElementsAre(testing::EndsWith(": The file " + topology.string() +
                                        ", which town.rs names, is missing. (0x80004005)")));
    }
  }
}

// Runs the program as another user, who may not read what the test's owner may; or as this one
// where it is that user already.
Outcome AsAnotherUser(const std::vector<std::string>& arguments, bool already_refused) {
  if (already_refused) return Jvxhost(arguments);
  std::vector<std::string> as_another = {"--reuid=65534", "--regid=65534", "--clear-groups",
                                         JVXHOST};
  as_another.insert(as_another.end(), arguments.begin(), arguments.end());
  return tools_test::RunProgram("setpriv", as_another);
}

// What the user may not read is said so, by every command alike.
TEST(Jvxhost, SaysWhatCannotBeReadByEveryCommand) {
  const kit::TempFolder root;
  fs::permissions(root.path(),
                  fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
  const auto everyone = fs::perms::owner_all | fs::perms::others_read | fs::perms::others_exec;
  const fs::path closed = root / "closed";
  const fs::path town = root / "town";
  kit::WriteExampleTown(closed);
  kit::WriteExampleTownNetwork(closed / "roads");
  kit::WriteExampleTown(town);
  kit::WriteExampleTownNetwork(town / "roads");
  for (const fs::path& folder : {town, town / "roads"}) {
    for (const auto& entry : fs::directory_iterator(folder))
      fs::permissions(entry.path(), everyone);
    fs::permissions(folder, everyone);
  }
  fs::permissions(town / "places.jvi", fs::perms::none);
  fs::permissions(town / "roads" / "streets.tpc", fs::perms::none);
  const fs::path weighed = root / "weighed";
  kit::WriteExampleTownNetwork(weighed);
  for (const auto& entry : fs::directory_iterator(weighed)) fs::permissions(entry.path(), everyone);
  fs::permissions(weighed, everyone);
  fs::permissions(weighed / "streets.wt2", fs::perms::none);
  // A folder that may be read but not searched shows names that lead nowhere.
  const fs::path searchless = root / "searchless";
  const fs::path searchless_roads = root / "searchless_roads";
  kit::WriteExampleTown(searchless);
  kit::WriteExampleTownNetwork(searchless_roads);
  for (const fs::path& folder : {searchless, searchless_roads}) {
    for (const auto& entry : fs::directory_iterator(folder))
      fs::permissions(entry.path(), everyone);
    fs::permissions(folder, fs::perms::owner_all | fs::perms::others_read);
  }
  // A traffic configuration that cannot be read leaves the network without its feed no more than
  // one without its Url does.
  const fs::path fed = root / "fed";
  kit::WriteExampleTownNetwork(fed);
  kit::WriteFile(fed / "town.rtt", "<RealtimeTraffic Url=\"Z:\\feed\"/>");
  for (const auto& entry : fs::directory_iterator(fed)) fs::permissions(entry.path(), everyone);
  fs::permissions(fed, everyone);
  fs::permissions(fed / "town.rtt", fs::perms::none);
  fs::permissions(closed, fs::perms::none);
  std::error_code refused;
  const fs::directory_iterator listing(closed, refused);

  const std::string places = (town / "places").string();
  const std::pair<std::vector<std::string>, std::string> kCases[] = {
      {{"rows", closed.string(), "streets"},
       "cannot read the rows of " + closed.string() +
           "/streets: The folder cannot be read. "
           "(0x80070005)"},
      {{"list", searchless.string()},
       "cannot list the datasets of " + searchless.string() +
           ": The folder cannot be read. (0x80070005)"},
      {{"rows", searchless.string(), "streets"},
       "cannot read the rows of " + (searchless / "streets").string() +
           ": The folder cannot be read. (0x80070005)"},
      {{"route", searchless_roads.string(), "town", "--from", "0", "--to", "43"},
       "cannot route on " + (searchless_roads / "town").string() +
           ": The folder cannot be read. (0x80070005)"},
      {{"route", (closed / "roads").string(), "town", "--from", "0", "--to", "43"},
       "cannot open the folder " + (closed / "roads").string() +
           ": The folder cannot be read. (0x80070005)"},
      {{"rows", town.string(), "places"},
       "cannot read the rows of " + places + ": Failed to open jvx file (" + places +
           ".jvx). not supported (" + places + ".jvi). Its spatial index " + places +
           ".jvi cannot be read. (0x80040211)"},
      {{"route", (town / "roads").string(), "town", "--from", "0", "--to", "43"},
       "cannot route on " + (town / "roads/town").string() + ": The network town of " +
           (town / "roads").string() + " does not open: The file " +
           (town / "roads/streets.tpc").string() +
           ", which town.rs names, cannot be read. "
           "(0x80004005)"},
      {{"route", weighed.string(), "town", "--from", "0", "--to", "43"},
       "cannot route on " + (weighed / "town").string() + ": The network town of " +
           weighed.string() + " does not open: The file " + (weighed / "streets.wt2").string() +
           " cannot be read. (0x80004005)"},
      {{"route", fed.string(), "town", "--from", "0", "--to", "43"},
       "cannot route on " + (fed / "town").string() + ": The network town of " + fed.string() +
           " does not open: The file " + (fed / "town.rtt").string() +
           " cannot be read. (0x80004005)"},
  };
  for (const auto& [arguments, message] : kCases) {
    const Outcome outcome = AsAnotherUser(arguments, static_cast<bool>(refused));
    EXPECT_EQ(outcome.status, 1) << message;
    EXPECT_THAT(outcome.out, IsEmpty());
    EXPECT_THAT(outcome.errors, ElementsAre("jvxhost: " + message));
  }
  fs::permissions(closed, fs::perms::owner_all);
}

TEST(Jvxhost, NamesTheMissingSpatialIndexOfATableThatDoesNotOpen) {
  const kit::TempFolder folder;
  kit::WriteExampleTown(folder.path());
  fs::remove(folder / "places.jvi");
  const std::string places = (folder / "places").string();
  const Outcome outcome = Jvxhost({"rows", folder.path().string(), "places"});
  EXPECT_EQ(outcome.status, 1);
  EXPECT_THAT(
      outcome.errors,
      ElementsAre("jvxhost: cannot read the rows of " + places + ": Failed to open jvx file (" +
                  places + ".jvx). not supported (" + places + ".jvi). Its spatial index " +
                  places + ".jvi is missing. (0x80040211)"));
  // A table without shapes needs none.
  EXPECT_EQ(Jvxhost({"rows", folder.path().string(), "events"}).status, 0);
}

// A table that does not open for its own file is not said to want its spatial index, though it has
// none: one without shapes needs none, one of the second format opens without it, and one of the
// first fails before it looks for it.
TEST(Jvxhost, BlamesNoSpatialIndexForATableThatFailsByItself) {
  using enum kit::FieldType;
  const kit::TempFolder folder;
  struct Case {
    std::string name;
    kit::Table table;
  };
  const std::vector<Case> cases = {
      {"plain", {.format = kit::Format::k1, .fields = {{"N", kInteger}}, .rows = {{1}}}},
      {"points",
       {.format = kit::Format::k1, .fields = {{"S", kPoint}}, .rows = {{kit::Point{5, 7}}}}},
      {"second", {.fields = {{"S", kPoint}}, .rows = {{kit::Point{5, 7}}}}},
  };
  for (const auto& [name, table] : cases) {
    const fs::path file = folder / (name + ".jvx");
    kit::WriteTable(file, table);
    fs::remove(folder / (name + ".jvi"));
    // The first format's signature, or the second's version, is one that does not open.
    std::string bytes = kit::ReadFile(file);
    bytes[table.format == kit::Format::k1 ? 0 : 4] ^= 1;
    kit::WriteFile(file, bytes);
    const std::string path = (folder / name).string();
    const Outcome outcome = Jvxhost({"rows", folder.path().string(), name});
    EXPECT_EQ(outcome.status, 1) << name;
    EXPECT_THAT(outcome.errors, ElementsAre("jvxhost: cannot read the rows of " + path +
                                            ": Failed to open jvx file (" + path +
                                            ".jvx). not supported (0x80040211)"))
        << name;
  }
}

// A spatial index cut short fails a box naming the file, and one that is a folder is said to be.
TEST(Jvxhost, NamesTheSpatialIndexThatCannotBeRead) {
  const kit::TempFolder folder;
  kit::WriteExampleTown(folder.path());
  const fs::path index = folder / "places.jvi";
  const std::string whole = kit::ReadFile(index);
  const std::string places = (folder / "places").string();
  for (size_t length = 0; length < whole.size(); length += 7) {
    kit::WriteFile(index, whole.substr(0, length));
    const Outcome outcome =
        Jvxhost({"rows", folder.path().string(), "places", "--box", "-250", "-250", "250", "150"});
    EXPECT_EQ(outcome.status, 1);
    EXPECT_THAT(outcome.errors,
                ElementsAre("jvxhost: cannot read the rows of " + places +
                            ": inconsistent stored data (" + index.string() + ") (0x80004005)"))
        << length;
  }
  fs::remove(index);
  fs::create_directory(index);
  const Outcome outcome = Jvxhost({"rows", folder.path().string(), "places"});
  EXPECT_EQ(outcome.status, 1);
  EXPECT_THAT(
      outcome.errors,
      ElementsAre("jvxhost: cannot read the rows of " + places + ": Failed to open jvx file (" +
                  places + ".jvx). not supported (" + index.string() + "). Its spatial index " +
                  index.string() + " is a folder. (0x80040211)"));
}

// A table of the second format opens without a spatial index that does not open, and a box then
// fails saying which file is wrong and why, as a table of the first format fails to open.
TEST(Jvxhost, SaysWhyABoxOfASecondFormatTableHasNoSpatialIndex) {
  const kit::TempFolder root;
  fs::permissions(root.path(),
                  fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
  const fs::path folder = root / "maps";
  const fs::path elsewhere = root / "elsewhere";
  fs::create_directory(folder);
  fs::create_directory(elsewhere);
  kit::WriteTable(folder / "t.jvx", {.fields = {{.name = "SHAPE", .type = kit::FieldType::kPoint}},
                                     .rows = {{kit::Point{5, 7}}}});
  const fs::path index = folder / "t.jvi";
  const std::string whole = kit::ReadFile(index);
  const auto everyone = fs::perms::owner_all | fs::perms::others_read | fs::perms::others_exec;
  for (const fs::path& path : {folder, folder / "t.jvx", index}) fs::permissions(path, everyone);
  const std::vector<std::string> box = {"rows", folder.string(), "t", "--box", "0", "0", "9", "9"};
  ASSERT_EQ(Jvxhost(box).status, 0);

  struct Case {
    std::function<void()> make;
    std::string problem;
  };
  const Case kCases[] = {
      {[&] { fs::create_directory(index); }, "is a folder"},
      {[&] { fs::create_directory_symlink(elsewhere, index); }, "is a folder"},
      {[&] {}, "is missing"},
      {[&] { fs::create_symlink(root / "nothing", index); }, "is missing"},
      {[&] {
         kit::WriteFile(index, whole);
         fs::permissions(index, fs::perms::none);
       },
       "cannot be read"},
  };
  for (const auto& [make, problem] : kCases) {
    fs::remove(index);
    make();
    // Where this user may read the file all the same, another runs the program.
    const bool refused = !std::ifstream(index);
    const Outcome outcome = AsAnotherUser(box, refused);
    EXPECT_EQ(outcome.status, 1) << problem;
    EXPECT_THAT(outcome.errors,
                ElementsAre("jvxhost: cannot read the rows of " + (folder / "t").string() +
                            ": The operation failed. Its spatial index " + index.string() + " " +
                            problem + ". (0x80004005)"));
    // The table opens all the same.
    EXPECT_EQ(AsAnotherUser({"rows", folder.string(), "t"}, refused).status, 0) << problem;
  }
}

// The library's text of a table that is not there cuts a path near the limit short, and a name
// that begins with a blank follows a separator.
TEST(Jvxhost, ShowsThePathOfAMissingTableWhole) {
  const kit::TempFolder root;
  for (const size_t units : {257, 258, 259}) {
    // "Z:", the folder and "\nosuch.jvx".
    const size_t folder_length = units - 2 - 11;
    const fs::path folder =
        root / std::string(folder_length - root.path().string().size() - 1, 'a' + units % 26);
    fs::create_directory(folder);
    const std::string table = (folder / "nosuch.jvx").string();
    ASSERT_EQ(table.size() + 2, units);
    const Outcome outcome = Jvxhost({"rows", folder.string(), "nosuch"});
    EXPECT_EQ(outcome.status, 1);
    EXPECT_THAT(outcome.errors, ElementsAre(testing::EndsWith("/nosuch: file or path not found (" +
                                                              table + ") (0x80004005)")))
        << units;
  }  // A name that begins with a blank keeps the separator before it.
  for (const std::string name : {" ", "  x"}) {
    const Outcome outcome = Jvxhost({"rows", root.path().string(), name});
    EXPECT_THAT(outcome.errors, ElementsAre("jvxhost: cannot read the rows of " +
                                            (root / name).string() + ": file or path not found (" +
                                            (root / (name + ".jvx")).string() + ") (0x80004005)"));
  }
}

// The host's list leaves out a table file that does not open; the command says which.
TEST(Jvxhost, NamesTheTablesThatTheListLeavesOut) {
  const kit::TempFolder folder;
  kit::WriteTable(folder / "t.jvx", {.fields = {{"N", kit::FieldType::kInteger}}, .rows = {{7}}});
  kit::WriteFile(folder / "empty.jvx", "");
  fs::create_directory(folder / "folder.jvx");
  fs::create_symlink(folder / "nowhere", folder / "dangling.jvx");
  const Outcome outcome = Jvxhost({"list", folder.path().string()});
  EXPECT_EQ(outcome.status, 0);
  EXPECT_THAT(Lines(outcome.out),
              ElementsAre(testing::MatchesRegex("NAME +KIND +BYTES"), StartsWith("t.jvx ")));
  EXPECT_THAT(outcome.errors,
              ElementsAre("jvxhost: left out empty.jvx, which does not open as a table",
                          "jvxhost: left out folder.jvx, which does not open as a table",
                          "jvxhost: left out dangling.jvx, which does not open as a table"));
}

// A name that is no UTF-8, or holds a backslash or a control character, is shown so that the
// shell's $'...' types it back, and no byte of it breaks the line or works on the terminal: in the
// list, in a description's heading and in a failure.
TEST(Jvxhost, ShowsANameThatIsNoUtf8EscapedAndReadsItBack) {
  const std::pair<std::string, std::string> kNames[] = {
      {"x\xFF\xFE", "x\\xFF\\xFE"},
      {"a\\b", "a\\x5Cb"},
      {"new\nline", "new\\x0Aline"},
      {"red\x1B[31m", "red\\x1B[31m"},
  };
  for (const auto& [name, shown] : kNames) {
    const kit::TempFolder folder;
    kit::WriteTable(folder / "t.jvx", {.fields = {{"N", kit::FieldType::kInteger}}, .rows = {{7}}});
    const std::string path = folder.path().native() + "/";
    ASSERT_EQ(std::rename((path + "t.jvx").c_str(), (path + name + ".jvx").c_str()), 0);
    const Outcome listing = Jvxhost({"list", folder.path().string()});
    EXPECT_EQ(listing.status, 0);
    EXPECT_THAT(Lines(listing.out), ElementsAre(testing::_, StartsWith(shown + ".jvx "))) << shown;
    for (const std::string& dataset : {name, name + ".jvx"}) {
      const Outcome rows = Jvxhost({"rows", folder.path().string(), dataset, "--json"});
      EXPECT_EQ(rows.status, 0) << shown << testing::PrintToString(rows.errors);
      const std::vector<json> features = Features(rows);
      ASSERT_THAT(features, SizeIs(1)) << shown;
      EXPECT_EQ(features[0]["id"], 0);
    }
    const Outcome described = Jvxhost({"describe", folder.path().string(), name});
    EXPECT_EQ(described.status, 0) << shown;
    EXPECT_THAT(Lines(described.out), testing::Contains(shown + ".jvx: JVX Table"));
    const Outcome missing = Jvxhost({"rows", folder.path().string(), name + "-"});
    EXPECT_EQ(missing.status, 1);
    EXPECT_THAT(missing.errors,
                ElementsAre("jvxhost: cannot read the rows of " + path + shown +
                            "-: file or path not found (" + path + shown + "-.jvx) (0x80004005)"));
  }
}

// The names of fields alike, as describe and rows show them.
TEST(Jvxhost, ShowsTheNameOfAFieldEscaped) {
  const std::pair<std::string, std::string> kNames[] = {
      {"a\\b", "a\\x5Cb"},
      {"new\nline", "new\\x0Aline"},
      {"red\x1B[31m", "red\\x1B[31m"},
  };
  for (const auto& [name, shown] : kNames) {
    const kit::TempFolder folder;
    kit::WriteTable(folder / "t.jvx",
                    {.fields = {{name, kit::FieldType::kInteger}}, .rows = {{7}}});
    const Outcome described = Jvxhost({"describe", folder.path().string(), "t"});
    EXPECT_EQ(described.status, 0) << shown;
    EXPECT_THAT(Lines(described.out), testing::Contains(StartsWith("  " + shown + "  ")));
    const Outcome rows = Jvxhost({"rows", folder.path().string(), "t"});
    EXPECT_EQ(rows.status, 0) << shown;
    EXPECT_THAT(Lines(rows.out), ElementsAre(testing::EndsWith("  " + shown), testing::_));
  }
}

// The arguments that a message quotes, and the lines of a feed, show as a name does.
TEST(Jvxhost, ShowsTheArgumentsAndTheFeedLinesThatItQuotesEscaped) {
  const std::pair<std::vector<std::string>, std::string> kUsages[] = {
      {{"frob\n\xFF"},
       "jvxhost: frob\\x0A\\xFF is none of the commands list, describe, rows, route (see jvxhost "
       "--help)"},
      {{"route", ".", "town", "--from", "1", "--to", "2", "--at", "\x1B[2J"},
       "jvxhost route: --at: \\x1B[2J is no YYYY-MM-DDTHH:MM:SS (see jvxhost route --help)"},
      {{"list", ".", "x\ny"},
       "jvxhost list: The following argument was not expected: x\\x0Ay (see jvxhost list --help)"},
  };
  for (const auto& [arguments, message] : kUsages) {
    const Outcome outcome = Jvxhost(arguments);
    EXPECT_EQ(outcome.status, 2) << message;
    EXPECT_THAT(outcome.errors, ElementsAre(message));
  }

  const FedNetwork fed;
  fs::create_directory(fed.feed);
  kit::WriteFile(fed.feed / "window.csv", "45299,45300\n");
  kit::WriteFile(fed.feed / "speeds.csv", "1,45299,45300,\x1B[2J\xFF\n");
  const Outcome outcome = fed.Route();
  EXPECT_EQ(outcome.status, 1);
  EXPECT_THAT(outcome.errors,
              ElementsAre(fed.Failure((fed.feed / "speeds.csv").string() +
                                      ", line 1: \"1,45299,45300,\\x1B[2J\\xFF\" is no record: a "
                                      "record is the numbers key,from,to,speed, and the file has "
                                      "no header line. (0x80070057)")));
}

// The search settles streets in the order of their cost, so a cost below 0 or past every number
// would give a route that is no shortest one, or none at all, while it claims to be.
TEST(Jvxhost, RefusesACostThatIsNegativeOrNotFinite) {
  const kit::TempFolder folder;
  kit::WriteExampleTownNetwork(folder.path());
  const fs::path description = folder / "town.rs";
  const std::string town = kit::ReadFile(description);
  const std::string kTime = "Length * 5793.649987 / BaselineTrafficSpeed";
  ASSERT_THAT(town, HasSubstr(kTime));
  const std::pair<std::string, std::string> kCases[] = {
      {"0 - Length", "-0.045136015862226486"},
      {"Length * 1e300 * 1e300", "inf"},
      {"(Length * 1e300 * 1e300) - (Length * 1e300 * 1e300)", "nan"},
  };
  for (const auto& [time, value] : kCases) {
    std::string changed = town;
    changed.replace(changed.find(kTime), kTime.size(), time);
    kit::WriteFile(description, changed);
    const Outcome outcome =
        Jvxhost({"route", folder.path().string(), "town", "--from", "0", "--to", "43"});
    EXPECT_EQ(outcome.status, 1) << time;
    EXPECT_THAT(outcome.out, IsEmpty());
    EXPECT_THAT(outcome.errors,
                ElementsAre(AllOf(StartsWith("jvxhost: cannot route on " + folder.path().string() +
                                             "/town: The street 0 costs "),
                                  HasSubstr(value + " seconds by \"Time\", where a route needs "
                                                    "a finite cost of 0 or more."))))
        << time;
  }

  // A turn's cost counts alike.
  const kit::TempFolder drawn;
  const kit::Network network(kit::DrawNetwork("A---B---C", {.costed_turns = {{"ABC", -100}}}));
  kit::WriteNetwork(drawn.path(), network);
  const Outcome turn = Jvxhost(RouteBetween(drawn.path(), network.model(), "AB", "BC"));
  EXPECT_EQ(turn.status, 1);
  EXPECT_THAT(turn.errors, ElementsAre(AllOf(StartsWith("jvxhost: cannot route on " +
                                                        drawn.path().string() + "/town: The turn "),
                                             HasSubstr(" costs -100 seconds by \"Time\""))));
}

// The programs that write the example town and the benchmark's data explain themselves, and take
// no option or count that they do not know for a folder or a number.
TEST(DataPrograms, ExplainThemselvesAndRefuseABadOptionOrCountWithStatus2) {
  for (const char* program : {WRITE_EXAMPLE_TOWN, BENCHDATA}) {
    const Outcome help = tools_test::RunProgram(program, {"--help"});
    EXPECT_EQ(help.status, 0) << program;
    EXPECT_THAT(help.out, StartsWith("usage: ")) << program;
    EXPECT_THAT(help.errors, IsEmpty()) << program;
  }
  EXPECT_FALSE(fs::exists("--help"));

  const kit::TempFolder scratch;
  // An option that they do not know is said so and makes no folder; a folder that begins with '-'
  // goes after --.
  const std::pair<std::vector<std::string>, std::string> kOptions[] = {
      {{WRITE_EXAMPLE_TOWN, "-x"}, "write_example_town: -x is no option"},
      {{BENCHDATA, "-D", "10", "10"}, "benchdata: -D is no option"},
      {{BENCHDATA, "data", "10", "10", "--tables-only"}, "benchdata: --tables-only is no option"},
  };
  for (const auto& [command, message] : kOptions) {
    const Outcome outcome = tools_test::RunProgram(
        command[0], std::vector<std::string>(command.begin() + 1, command.end()));
    EXPECT_EQ(outcome.status, 2) << message;
    EXPECT_THAT(outcome.errors,
                ElementsAre(message + " (a FOLDER that begins with '-' goes after --)"));
  }
  const Outcome both =
      tools_test::RunProgram(BENCHDATA, {"data", "10", "10", "--table-only", "--hourly-speeds"});
  EXPECT_EQ(both.status, 2);
  EXPECT_THAT(both.errors, ElementsAre("benchdata: --table-only writes the table alone, so not "
                                       "with --hourly-speeds"));
  EXPECT_FALSE(fs::exists("-x"));
  EXPECT_FALSE(fs::exists("-D"));
  EXPECT_FALSE(fs::exists("data"));
  const auto in_scratch = [&](const std::string& command) {
    return tools_test::RunProgram("sh",
                                  {"-c", "cd '" + scratch.path().string() + "' && " + command});
  };
  EXPECT_EQ(in_scratch(std::string(WRITE_EXAMPLE_TOWN) + " -- -x").status, 0);
  EXPECT_TRUE(fs::exists(scratch / "-x" / "roads" / "town.rs"));
  EXPECT_EQ(in_scratch(std::string(BENCHDATA) + " --table-only -- -D 3 2").status, 0);
  EXPECT_TRUE(fs::exists(scratch / "-D" / "streets.jvx"));

  const fs::path data = scratch / "data";
  const std::pair<std::vector<std::string>, std::string> kWrong[] = {
      {{"-5", "10"}, "RECORDS must be a whole number from 1 to 100000000, not \"-5\""},
      {{"abc", "10"}, "RECORDS must be a whole number from 1 to 100000000, not \"abc\""},
      {{"0", "10"}, "RECORDS must be a whole number from 1 to 100000000, not \"0\""},
      {{"+5", "10"}, "RECORDS must be a whole number from 1 to 100000000, not \"+5\""},
      {{"100000001", "10"},
       "RECORDS must be a whole number from 1 to 100000000, not \"100000001\""},
      {{"18446744073709551621", "10"},
       "RECORDS must be a whole number from 1 to 100000000, not \"18446744073709551621\""},
      {{"10", ""}, "SIDE must be a whole number from 2 to 5000, not \"\""},
      {{"10", "1"}, "SIDE must be a whole number from 2 to 5000, not \"1\""},
      {{"10", "5001"}, "SIDE must be a whole number from 2 to 5000, not \"5001\""},
      {{"10", "7x"}, "SIDE must be a whole number from 2 to 5000, not \"7x\""},
  };
  for (const auto& [counts, message] : kWrong) {
    std::vector<std::string> arguments = {data.string()};
    arguments.insert(arguments.end(), counts.begin(), counts.end());
    const Outcome outcome = tools_test::RunProgram(BENCHDATA, arguments);
    EXPECT_EQ(outcome.status, 2) << message;
    EXPECT_THAT(outcome.errors, ElementsAre("benchdata: " + message));
    EXPECT_FALSE(fs::exists(data)) << message;
  }
  EXPECT_EQ(tools_test::RunProgram(BENCHDATA, {data.string(), "3", "2", "--table-only"}).status, 0);
  EXPECT_TRUE(fs::exists(data / "streets.jvx"));
}

// A feed's unit and speeds are taken only where they mean what the feed says: a unit that the host
// does not know would read the speeds in the network's own unit, and a speed that no float holds
// would be dropped or read as 0 without a word.
TEST(Jvxhost, RefusesAFeedsUnknownUnitAndSpeedsThatNoFloatHolds) {
  const FedNetwork fed;
  const fs::path& feed = fed.feed;
  const std::string speeds = (feed / "speeds.csv").string();
  const std::string unit = (feed / "unit.csv").string();
  const std::string kUnknownUnit =
      " is no speed unit that the host knows: 31 is kilometres an hour, and speeds are in the "
      "network's own unit without the file. (0x80070057)";
  const std::string kNoFloat =
      " is no number of 0 or more that a 32-bit float holds (1.1754944e-38 to 3.4028235e+38). "
      "(0x80070057)";
  const std::pair<std::string, std::string> kCases[] = {
      {"unit.csv:99999\n", unit + ", line 1: the code 99999" + kUnknownUnit},
      {"unit.csv:-1\n", unit + ", line 1: the code -1" + kUnknownUnit},
      {"unit.csv/", "The file " + unit + " cannot be read. (0x80040211)"},
      {"speeds.csv/", "The file " + speeds + " cannot be read. (0x80040211)"},
      {"speeds.csv:1,45299,45300,3.5e38\n", speeds + ", line 1: the speed 3.5e+38" + kNoFloat},
      {"speeds.csv:1,45299,45300,4\n1,45299,45300,1e39\n",
       speeds + ", line 2: the speed 1e+39" + kNoFloat},
      {"speeds.csv:1,45299,45300,1e-300\n", speeds + ", line 1: the speed 1e-300" + kNoFloat},
      {"speeds.csv:1,45299,45300,-4\n", speeds + ", line 1: the speed -4" + kNoFloat},
      {"speeds.csv:1,45299,45300,4\n1,45300.5,45300.5,4\n",
       speeds + ", line 2: \"from\" 45300.5 is not before \"to\" 45300.5, so the speed holds at "
                "no time. (0x80070057)"},
      {"speeds.csv:1,45300,45299,4\n",
       speeds + ", line 1: \"from\" 45300 is not before \"to\" 45299, so the speed holds at no "
                "time. (0x80070057)"},
  };
  for (const auto& [file, message] : kCases) {
    fs::remove_all(feed);
    kit::WriteFile(feed / "window.csv", "45299,45300\n");
    kit::WriteFile(feed / "speeds.csv", "1,45299,45300,4\n");
    const size_t colon = file.find(':');
    if (colon == file.npos) {
      fs::remove(feed / file.substr(0, file.size() - 1));
      fs::create_directory(feed / file.substr(0, file.size() - 1));
    } else {
      kit::WriteFile(feed / file.substr(0, colon), file.substr(colon + 1));
    }
    const Outcome outcome = fed.Route();
    EXPECT_EQ(outcome.status, 1) << file;
    EXPECT_THAT(outcome.errors, ElementsAre(fed.Failure(message)));
  }
  // A speed of 0 gives its time no live speed, and a whole float is taken.
  for (const char* taken : {"1,45299,45300,0\n", "1,45299,45300,3.4e38\n"}) {
    kit::WriteFile(feed / "speeds.csv", taken);
    fs::remove(feed / "unit.csv");
    EXPECT_EQ(fed.Route().status, 0) << taken;
  }

  // An empty Url would have the root folder read as the feed.
  const kit::TempFolder unnamed;
  kit::WriteNetwork(unnamed.path(), fed.network);
  kit::WriteFile(unnamed / "town.rtt", "<RealtimeTraffic Url=\" \"/>\n");
  EXPECT_THAT(Jvxhost(RouteBetween(unnamed.path(), fed.network.model(), "AB", "BC",
                                   {"--cost", "TrafficTime", "--at", "2024-01-08T12:00:00"}))
                  .errors,
              ElementsAre("jvxhost: cannot route on " + unnamed.path().string() +
                          "/town: The traffic configuration names no feed folder: its Url is "
                          "empty. (0x80070057)"));
}

// A drawn network whose street AB "TimedClosure" closes: each street is 400 m at 36 km/h, 40 s.
// From the start of AB to the middle of BX takes 60 s, and the way round by C and D 80 s more.
class ClosedStreet {
 public:
  ClosedStreet() {
    for (kit::Street& street : model_.streets) {
      street.speed = 36;
      street.length = 400;
    }
  }

  // A folder with AB closed at those times.
  std::unique_ptr<kit::TempFolder> ClosedAt(std::vector<kit::TimeSpan> closures) {
    auto folder = std::make_unique<kit::TempFolder>();
    model_.street("AB").closures = std::move(closures);
    kit::WriteNetwork(folder->path(), kit::Network(model_));
    return folder;
  }

  // A position on a street, as --from takes it: "0" is its start.
  std::string At(std::string_view street, std::string_view position) const {
    return std::to_string(model_.StreetNumber(street)) + ":" + std::string(position);
  }

  // The seconds from `from` to the middle of BX, leaving at `at`.
  double Route(const kit::TempFolder& folder, const std::string& from, const std::string& at) {
    const Outcome outcome =
        Jvxhost({"route", folder.path().string(), "town", "--from", from, "--to", At("BX", "0.5"),
                 "--cost", "Time", "--restrict", "TimedClosure", "--at", at, "--json"});
    EXPECT_EQ(outcome.status, 0) << at << testing::PrintToString(outcome.errors);
    return outcome.status == 0 ? json::parse(outcome.out)["total"].get<double>() : -1;
  }

 private:
  kit::NetworkModel model_ = kit::DrawNetwork(R"(
    W---A---B---X
        |   |
        C---D     )");
};

// A closure holds through the last second of its rule, and ends at the second that an exclusion
// ends: a route that reaches the closed street waits for the second it opens, or goes round when
// that is sooner.
TEST(Jvxhost, RoutesWaitForAClosedStreetUpToTheLastSecondOfItsClosure) {
  ClosedStreet town;
  const auto mornings = town.ClosedAt({kit::Daily(7, 9)});
  const auto nights = town.ClosedAt({kit::Daily(0, 0), {{.hour = 2}, {.hour = 4, .flag = true}}});
  const std::string from_a = town.At("AB", "0");
  // 20 s before A, on WA.
  const std::string before_a = town.At("AW", "0.5");
  struct Case {
    const kit::TempFolder* folder;
    std::string from;
    std::string at;
    double total;
  };
  std::vector<Case> cases = {
      {mornings.get(), from_a, "2024-03-04T06:59:59", 60},
      {mornings.get(), from_a, "2024-03-04T07:00:00", 140},
      {mornings.get(), from_a, "2024-03-04T08:59:59", 61},
      {mornings.get(), from_a, "2024-03-04T09:00:00", 60},
      {mornings.get(), before_a, "2024-03-04T08:59:38", 82},
      {mornings.get(), before_a, "2024-03-04T08:59:39", 81},
      {mornings.get(), before_a, "2024-03-04T08:59:40", 80},
  };
  for (int day = 1; day <= 10; ++day) {
    const std::string date = (day < 10 ? "2024-03-0" : "2024-03-") + std::to_string(day);
    for (const auto& [time, total] : {std::pair{"01:59:59", 61.0}, std::pair{"02:00:00", 60.0},
                                      std::pair{"03:59:59", 60.0}, std::pair{"04:00:00", 140.0}}) {
      cases.push_back({nights.get(), from_a, date + "T" + time, total});
    }
  }
  for (const Case& c : cases)
    EXPECT_NEAR(town.Route(*c.folder, c.from, c.at), c.total, 1e-6) << c.from << " at " << c.at;
}

// Weeks 52 to 2 of the year close AB from the Sunday of week 52 through weeks 53 and 1 to the last
// second of week 2 of the next year. The fifth Friday from the end of June and July, as one span,
// closes it from that of June to midnight after that of August, which falls in July: from 2 June
// to 29 July 2023. The routes start 20 s before A.
TEST(Jvxhost, RoutesGoRoundAStreetClosedAcrossTheNewYearOrInAWeekOfTheNextMonth) {
  ClosedStreet town;
  const auto winter = town.ClosedAt({{{.kind = kit::RuleKind::kWeekOfYear, .week = 52},
                                      {.kind = kit::RuleKind::kWeekOfYear, .week = 2}}});
  const kit::TimeRule fifth_friday_from_the_end = {
      .kind = kit::RuleKind::kWeekFromEnd, .month = 6, .week = 5, .weekday = 6};
  kit::TimeRule to_july = fifth_friday_from_the_end;
  to_july.month = 7;
  const auto summer = town.ClosedAt({{fifth_friday_from_the_end, to_july}});
  struct Case {
    const kit::TempFolder* folder;
    const char* at;
    double total;
  };
  const Case cases[] = {
      {winter.get(), "2023-12-23T23:59:39", 80},  {winter.get(), "2023-12-23T23:59:40", 160},
      {winter.get(), "2023-12-27T12:00:00", 160}, {winter.get(), "2023-12-31T12:00:00", 160},
      {winter.get(), "2024-01-03T12:00:00", 160}, {winter.get(), "2024-01-10T12:00:00", 160},
      {winter.get(), "2024-01-13T23:59:39", 81},  {winter.get(), "2024-01-13T23:59:40", 80},
      {winter.get(), "2024-06-15T12:00:00", 80},  {winter.get(), "2024-12-21T23:59:40", 160},
      {winter.get(), "2025-01-11T23:59:39", 81},  {winter.get(), "2025-01-11T23:59:40", 80},
      {summer.get(), "2023-06-01T23:59:39", 80},  {summer.get(), "2023-06-01T23:59:40", 160},
      {summer.get(), "2023-06-30T12:00:00", 160}, {summer.get(), "2023-07-28T12:00:00", 160},
      {summer.get(), "2023-07-28T23:59:40", 81},  {summer.get(), "2023-07-28T23:59:41", 80},
  };
  const std::string before_a = town.At("AW", "0.5");
  for (const Case& c : cases) {
    EXPECT_NEAR(town.Route(*c.folder, before_a, c.at), c.total, 1e-6)
        << (c.folder == winter.get() ? "winter" : "summer") << ", at " << c.at;
  }
}

// A number past what the clause's 64-bit integers hold is refused rather than wrapped into another,
// and digits past the range of doubles keep the value.
TEST(Jvxhost, RefusesAnIntegerPastSixtyFourBitsAndRoundsToAnyDigits) {
  const kit::TempFolder folder;
  kit::WriteExampleTown(folder.path());
  const std::string town = folder.path().string();
  const auto rows = [&](const std::string& where, std::vector<std::string> more = {}) {
    std::vector<std::string> arguments = {"rows", town, "streets", "--where", where, "--json"};
    arguments.insert(arguments.end(), more.begin(), more.end());
    return Jvxhost(arguments);
  };
  const Outcome all = rows("KPH > -9223372036854775808");
  ASSERT_EQ(all.status, 0) << testing::PrintToString(all.errors);
  const size_t streets = Features(all).size();
  ASSERT_GT(streets, 0u);
  for (const char* where : {"ROUND(KPH, 400) = KPH", "ROUND(LENGTH, 309) > 0",
                            "ROUND(LENGTH, -400) = 0", "TRUNCATE(LENGTH, 400) > 0"}) {
    const Outcome outcome = rows(where);
    EXPECT_EQ(outcome.status, 0) << where << testing::PrintToString(outcome.errors);
    EXPECT_THAT(Features(outcome), SizeIs(streets)) << where;
  }
  const std::vector<std::string> box = {"--box", "-100000", "-100000", "100000", "100000"};
  for (const char* where : {"KPH = 18446744073709551724", "KPH > 9223372036854775808",
                            "LENGTH < 9223372036854775808"}) {
    for (const std::vector<std::string>& more : {std::vector<std::string>{}, box}) {
      const Outcome outcome = rows(where, more);
      EXPECT_EQ(outcome.status, 1) << where;
      EXPECT_THAT(outcome.out, IsEmpty()) << where;
      EXPECT_THAT(outcome.errors, ElementsAre("jvxhost: cannot read the rows of " + town +
                                              "/streets: The where clause is not valid: " + where +
                                              " (0x80040207)"));
    }
  }
}

// A dataset's name names a table of the folder or of a folder below it, and of no other.
TEST(Jvxhost, ReadsATableOfTheFolderOrBelowItByNameAndOfNoOtherFolder) {
  const kit::TempFolder folder;
  kit::WriteExampleTown(folder.path() / "town");
  fs::create_directory(folder.path() / "town" / "roads");
  fs::copy_file(folder.path() / "town" / "streets.jvx",
                folder.path() / "town" / "roads" / "streets.jvx");
  const std::string town = (folder.path() / "town").string();
  const Outcome streets = Jvxhost({"rows", town, "streets"});
  ASSERT_EQ(streets.status, 0);
  const Outcome below = Jvxhost({"rows", town, "roads/streets"});
  EXPECT_EQ(below.status, 0);
  EXPECT_THAT(below.errors, ElementsAre());
  EXPECT_EQ(below.out, streets.out);
  // A backslash is a character of a POSIX name, so the last is a file of the folder that is not
  // there, and it shows as an escape; the library refuses the others as names that leave the
  // folder.
  const struct {
    std::string name;
    std::string shown;
    std::string not_found;
  } kCases[] = {
      {"../town/streets", "../town/streets", "../town/streets"},
      {"roads/../streets", "roads/../streets", "roads/../streets"},
      {town + "/streets", town + "/streets", town + "/streets"},
      {"roads\\streets", "roads\\x5Cstreets", town + "/roads\\x5Cstreets.jvx"},
  };
  for (const auto& [name, shown, not_found] : kCases) {
    const Outcome outcome = Jvxhost({"rows", town, name});
    EXPECT_EQ(outcome.status, 1) << name;
    EXPECT_THAT(outcome.errors,
                ElementsAre("jvxhost: cannot read the rows of " + town + "/" + shown +
                            ": file or path not found (" + not_found + ") (0x80004005)"));
  }
  // The table of an upper level of a network lies in its data folder, and reads as it does in the
  // workspace of that folder.
  const fs::path levels = kit::SamplesFolder() / "networks/levels-three";
  const Outcome level = Jvxhost({"rows", levels.string(), "town.rsx/level2.rdc"});
  EXPECT_EQ(level.status, 0);
  EXPECT_THAT(level.errors, ElementsAre());
  EXPECT_EQ(level.out, Jvxhost({"rows", (levels / "town.rsx").string(), "level2.rdc"}).out);
  EXPECT_THAT(Lines(level.out), testing::SizeIs(testing::Gt(2)));
}

// Lines that reach the largest coordinate keep the table's extent and are found by a box, also
// where each shape is stored apart with its own box.
TEST(Jvxhost, ATableThatReachesTheLargestCoordinateShowsItsExtentAndRows) {
  constexpr int32_t kMax = 2147483647;
  for (const kit::Format format : {kit::Format::k1, kit::Format::k2}) {
    for (const kit::Codec codec :
         {kit::Codec::kShape, kit::Codec::kSeparatedShape, kit::Codec::kSeparatedShapeWithBoxes}) {
      SCOPED_TRACE(testing::Message() << "format " << static_cast<int>(format) << ", codec "
                                      << static_cast<int>(codec));
      const kit::TempFolder folder;
      kit::WriteTable(folder / "edge.jvx",
                      {.format = format,
                       .fields = {{.name = "SHAPE",
                                   .type = kit::FieldType::kPolyline,
                                   .coding = {.codec = codec},
                                   .shape = {.scale = format == kit::Format::k1 ? 1.1e6 : 1.0}}},
                       .rows = {{kit::Line({{1, 1}, {2, 2}})},
                                {kit::Line({{0, 0}, {kMax, 5}})},
                                {kit::Line({{kMax - 9, kMax - 9}, {kMax, kMax}})}}});
      const Outcome described = Jvxhost({"describe", folder.path().string(), "edge"});
      ASSERT_EQ(described.status, 0);
      EXPECT_THAT(described.out, HasSubstr(" 0 0 2147483647 2147483647  (xmin ymin xmax ymax)"));
      const auto rows = [&](std::initializer_list<const char*> box) {
        std::vector<std::string> arguments = {
            "rows", folder.path().string(), "edge", "--fields", "ObjectID", "--box"};
        arguments.insert(arguments.end(), box.begin(), box.end());
        const Outcome outcome = Jvxhost(arguments);
        EXPECT_EQ(outcome.status, 0) << testing::PrintToString(outcome.errors);
        return outcome.out;
      };
      EXPECT_EQ(rows({"0", "0", "10", "10"}), "ObjectID\n       0\n       1\n");
      EXPECT_EQ(rows({"-1e12", "-1e12", "1e12", "1e12"}),
                "ObjectID\n       0\n       1\n       2\n");
    }
  }
}

}  // namespace
