// The stand-in host's command line: what a person or a script runs to read JVX tables. It loads
// libjvx.so from its own folder and goes through the host, as any host program would.

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <functional>
#include <iostream>
#include <new>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "host/objects/data_source.h"
#include "platform/com/com_error.h"
#include "platform/com/error_info.h"
#include "platform/path.h"
#include "tools/jvxhost/commands.h"
#include "tools/jvxhost/escaped_text.h"
#include "tools/jvxhost/failure.h"
#include "tools/jvxhost/folder_checks.h"
#include "tools/jvxhost/formatting.h"
#include "tools/jvxhost/library.h"
#include "tools/jvxhost/output.h"
#include "tools/jvxhost/route.h"

namespace {

constexpr int kFailure = 1;
constexpr int kWrongUsage = 2;

class UsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// None for an option that was not given; an empty text was given.
struct Arguments {
  std::string folder;
  std::string dataset;
  std::optional<std::string> class_index;
  std::vector<std::string> fields;
  std::string where;
  std::vector<std::string> box;
  std::optional<std::string> id;
  std::optional<std::string> limit;
  bool json = false;
  std::string from;
  std::string to;
  std::optional<std::string> cost;      // none: the network's default cost
  std::optional<std::string> restrict;  // empty: no restriction
  std::string uturns = "always";
  std::optional<std::string> at;
  bool hierarchy = false;
  std::optional<std::string> cache_size;
};

// The option as a message names it, and the text given to it: "--at: 2024-13-01T00:00:00".
std::string Given(const char* option, const std::string& text) {
  return std::string(option) + ": " + (text.empty() ? "an empty text" : text);
}

// A dataset's name as the host spells it: the file of those bytes, as the shell's $'...' gives
// them, which is how the list shows it, with a backslash as one of its bytes, as in the folder's
// path, and not the host's separator.
std::u16string HostName(const std::string& text) { return ToWindowsName(text); }

// Decimal only, and the whole text: CLI11 would also take "010" as eight and "-1" as a large count.
template <typename Number>
Number ParseNumber(const std::string& text, const char* option) {
  Number number = {};
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, number);
  const std::string problem = Given(option, text);
  if (error == std::errc::result_out_of_range) throw UsageError(problem + " is out of range");
  if (std::is_unsigned_v<Number> && text.starts_with('-')) {
    throw UsageError(problem + " is below 0");
  }
  if (error != std::errc() || stop != end || text.empty()) {
    throw UsageError(problem + " is not a number");
  }
  if constexpr (std::is_floating_point_v<Number>) {
    if (!std::isfinite(number)) throw UsageError(problem + " is not a finite number");
  }
  return number;
}

jvxhost::RowsRequest MakeRowsRequest(const Arguments& arguments) {
  jvxhost::RowsRequest request = {.dataset = HostName(arguments.dataset), .json = arguments.json};
  if (arguments.class_index) {
    request.class_index = ParseNumber<int32_t>(*arguments.class_index, "--class");
    if (request.class_index < 0) throw UsageError("--class: classes are counted from 0");
  }
  for (const std::string& field : arguments.fields) {
    if (field.empty()) throw UsageError("--fields: a field name is empty");
    request.query.fields.push_back(host::FromUtf8(field));
  }
  request.query.where = host::FromUtf8(arguments.where);
  if (!arguments.box.empty()) {
    const EnvelopeBounds box = {ParseNumber<double>(arguments.box[0], "--box"),
                                ParseNumber<double>(arguments.box[1], "--box"),
                                ParseNumber<double>(arguments.box[2], "--box"),
                                ParseNumber<double>(arguments.box[3], "--box")};
    if (box.empty()) throw UsageError("--box: a minimum exceeds its maximum");
    request.query.box = box;
  }
  if (arguments.id) {
    if (request.query.box || !request.query.where.empty()) {
      throw UsageError("--id: goes with neither --where nor --box");
    }
    request.query.object_id = ParseNumber<uint32_t>(*arguments.id, "--id");
  }
  if (arguments.limit) request.limit = ParseNumber<uint64_t>(*arguments.limit, "--limit");
  return request;
}

// The departures for which a network's times hold. Before day 0 of Automation dates the fraction
// of a date counts back from midnight, which the time tables' sums of days and minutes do not
// follow; from 9001-12-31T23:59:59 on, the network answers every time as though it had no times.
constexpr const char* kFirstDeparture = "1899-12-30T00:00:00";
constexpr const char* kLastDeparture = "9001-12-31T23:59:58";

// OID[:POS], the position 0.5 when left out.
jvxhost::RouteStop ParseStop(const std::string& text, const char* option) {
  const size_t colon = text.find(':');
  jvxhost::RouteStop stop = {.street = ParseNumber<uint32_t>(text.substr(0, colon), option)};
  if (colon != std::string::npos) {
    stop.position = ParseNumber<double>(text.substr(colon + 1), option);
    if (stop.position < 0 || stop.position > 1) {
      throw UsageError(Given(option, text) + " lies off the street: give 0 to 1");
    }
  }
  return stop;
}

jvxhost::RouteRequest MakeRouteRequest(const Arguments& arguments) {
  jvxhost::RouteRequest request = {
      .network = HostName(arguments.dataset),
      .from = ParseStop(arguments.from, "--from"),
      .to = ParseStop(arguments.to, "--to"),
      .cost = arguments.cost ? std::optional(host::FromUtf8(*arguments.cost)) : std::nullopt,
      .hierarchy = arguments.hierarchy,
      .json = arguments.json};
  if (const std::optional<std::string>& names = arguments.restrict) {
    request.restrictions.emplace();
    // An empty list is no name; a comma at either end or beside another leaves one empty.
    for (size_t at = 0; !names->empty() && at <= names->size();) {
      const size_t comma = std::min(names->find(',', at), names->size());
      if (comma == at) throw UsageError("--restrict: a name is empty in " + *names);
      request.restrictions->push_back(host::FromUtf8(names->substr(at, comma - at)));
      at = comma + 1;
    }
  }
  if (arguments.cache_size) {
    request.cache_size = ParseNumber<uint32_t>(*arguments.cache_size, "--cache-size");
    if (request.cache_size == 0u)
      throw UsageError("--cache-size: 0 holds no block: give 1 or more");
  }
  if (arguments.uturns == "always") {
    request.u_turns = BacktrackPolicy::kAlways;
  } else if (arguments.uturns == "never") {
    request.u_turns = BacktrackPolicy::kNever;
  } else if (arguments.uturns == "dead-ends") {
    request.u_turns = BacktrackPolicy::kAtDeadEnds;
  } else {
    throw UsageError(Given("--uturns", arguments.uturns) + " is none of always, never, dead-ends");
  }
  if (arguments.at) {
    request.departure = jvxhost::ParseDate(*arguments.at);
    if (!request.departure) {
      throw UsageError(Given("--at", *arguments.at) + " is no YYYY-MM-DDTHH:MM:SS");
    }
    if (*request.departure < *jvxhost::ParseDate(kFirstDeparture) ||
        *request.departure > *jvxhost::ParseDate(kLastDeparture)) {
      throw UsageError(Given("--at", *arguments.at) + " lies outside " + kFirstDeparture + " to " +
                       kLastDeparture + ", the times that a network's speeds are given for");
    }
  }
  return request;
}

// What a command does once the folder is open, holding the request that it built from its
// arguments before anything was opened.
using Runner = std::function<void(host::Workspace& workspace, std::ostream& out)>;

// A command of the program, one row of the table below.
struct Command {
  const char* name;
  std::string description;
  const char* failure;  // what was being done, as the failure line says: "cannot route on"
  bool names_dataset;   // else it reads the folder alone
  void (*add_arguments)(CLI::App& command, Arguments& arguments);
  Runner (*build)(const Arguments& arguments);  // throws UsageError
};

// An option that takes one text, which may be empty.
CLI::Option* AddText(CLI::App& command, const std::string& name, std::optional<std::string>& text,
                     const std::string& description) {
  return command.add_option_function<std::string>(
      name, [&text](const std::string& given) { text = given; }, description);
}

void AddFolder(CLI::App& command, Arguments& arguments) {
  command.add_option("FOLDER", arguments.folder, "A folder of JVX tables")->required();
}

void AddDataset(CLI::App& command, Arguments& arguments, const std::string& description) {
  AddFolder(command, arguments);
  command.add_option("DATASET", arguments.dataset, description)->required();
}

void AddDescribeArguments(CLI::App& describe, Arguments& arguments) {
  AddDataset(describe, arguments,
             "A table or a network of the folder: roads, roads.jvx, or town for town.rs");
}

void AddRowsArguments(CLI::App& rows, Arguments& arguments) {
  AddDataset(rows, arguments, "A table of the folder: roads or roads.jvx");
  AddText(rows, "--class", arguments.class_index,
          "The class, from 0, of a dataset with several shape fields")
      ->type_name("N");
  // Each option takes what it takes and no more, so that a "--" after it is kept for the names.
  rows.add_option("--fields", arguments.fields, "Only these fields, and the object id")
      ->delimiter(',')
      ->allow_extra_args(false)
      ->type_name("A,B");
  rows.add_option("--where", arguments.where,
                  "Only the rows that meet a condition, such as "
                  "\"KIND = 'highway' AND KPH > 50\"")
      ->type_name("TEXT");
  // The four values are taken as they stand, so that "-.5" is one of them and no option.
  rows.add_option("--box", arguments.box,
                  "Only the rows whose shape's envelope meets the box XMIN YMIN XMAX YMAX")
      ->type_size(4)
      ->expected(1)
      ->allow_extra_args(false)
      ->type_name("NUMBER");
  AddText(rows, "--id", arguments.id, "Only the row with this object id")->type_name("N");
  AddText(rows, "--limit", arguments.limit, "At most this many rows")->type_name("N");
  rows.add_flag("--json", arguments.json,
                "One GeoJSON Feature a line, with the object id as its id, coordinates in the "
                "table's own spatial reference, which describe prints, and polygon rings wound "
                "as RFC 7946 gives");
}

void AddRouteArguments(CLI::App& route, Arguments& arguments) {
  AddFolder(route, arguments);
  route.add_option("NETWORK", arguments.dataset, "A network of the folder: town")->required();
  route
      .add_option("--from", arguments.from,
                  "Where the route begins: a street's object id and "
                  "a fraction along its shape, 0.5 when left out")
      ->type_name("OID[:POS]")
      ->required();
  route.add_option("--to", arguments.to, "Where it ends, likewise")
      ->type_name("OID[:POS]")
      ->required();
  AddText(route, "--cost", arguments.cost,
          "The cost attribute that the route keeps low; the network's default cost when left "
          "out, where it marks one")
      ->type_name("NAME");
  AddText(route, "--restrict", arguments.restrict,
          "Exactly these restrictions, none for an empty list; the network's default ones when "
          "left out")
      ->expected(0, 1)
      ->type_name("A,B");
  // The default is said in words: CLI11 would show it as "dead-ends=always", which is no value.
  route
      .add_option("--uturns", arguments.uturns,
                  "Where the route may turn back; always when left out")
      ->type_name("always|never|dead-ends");
  AddText(
      route, "--at", arguments.at,
      std::string("The local time of departure, from ") + kFirstDeparture + " to " + kLastDeparture)
      ->type_name("YYYY-MM-DDTHH:MM:SS");
  route.add_flag("--hierarchy", arguments.hierarchy,
                 "Use the levels of the network's hierarchy, on a network that has them and a "
                 "\"Hierarchy\" attribute");
  AddText(route, "--cache-size", arguments.cache_size,
          "How many decoded blocks of the network the library keeps, shared out among "
          "their kinds as its caches do; by default as many as hold every topology "
          "block of the network's levels, within a budget of 1 GiB for them")
      ->type_name("S");
  route.add_flag(
      "--json", arguments.json,
      "{\"total\": number with every digit, or null, \"streets\": [{\"id\", \"from\", \"to\"}]}");
}

const std::vector<Command>& Commands() {
  static const std::vector<Command> kCommands = {
      {"list",
       "The datasets of a folder as the host lists them: names, kinds and sizes. A damaged table "
       "may be listed and fail only when it is read; a .jvx that the host leaves out (empty, cut "
       "short, a folder, a link to nothing) is named on standard error. A folder or a "
       "table that cannot be read, or a table's path past the host's limit of " +
           std::to_string(jvxhost::kLongestPath) + " units, is a failure",
       "cannot list the datasets of", false, AddFolder,
       [](const Arguments& arguments) -> Runner {
         return [folder = ToWindowsPath(arguments.folder)](host::Workspace& workspace,
                                                           std::ostream& out) {
           jvxhost::ListDatasets(workspace, folder, out, std::cerr);
         };
       }},
      {"describe",
       "A table's fields, shape type, extent, spatial reference and indexes, for each class; a "
       "network's sources of elements and its attributes",
       "cannot describe", true, AddDescribeArguments,
       [](const Arguments& arguments) -> Runner {
         return [dataset = HostName(arguments.dataset)](host::Workspace& workspace,
                                                        std::ostream& out) {
           jvxhost::DescribeDataset(workspace, dataset, out);
         };
       }},
      {"rows", "The rows of a dataset as an aligned table, printed as they are read",
       "cannot read the rows of", true, AddRowsArguments,
       [](const Arguments& arguments) -> Runner {
         return
             [request = MakeRowsRequest(arguments)](host::Workspace& workspace, std::ostream& out) {
               jvxhost::PrintRows(workspace, request, out);
             };
       }},
      {"route",
       "The shortest route between two points of streets, and what it costs, to a thousandth of "
       "its unit; a cost below 0 or not finite of a street or turn that the search meets fails "
       "the route. A network takes live traffic, for its cost \"TrafficTime\", from the feed "
       "folder that a file beside its description names: town.rtt beside town.rs, holding "
       "<RealtimeTraffic Url=\"Z:\\path\\to\\feed\"/> (drive Z: is /). The folder holds "
       "speeds.csv and window.csv, and unit.csv for speeds in kilometres an hour, as the README "
       "says",
       "cannot route on", true, AddRouteArguments,
       [](const Arguments& arguments) -> Runner {
         return [request = MakeRouteRequest(arguments)](host::Workspace& workspace,
                                                        std::ostream& out) {
           jvxhost::PrintRoute(workspace, request, out);
         };
       }},
  };
  return kCommands;
}

// Without this, CLI11 answers a word that names no command with "A subcommand is required".
void CheckCommandName(int argc, char** argv) {
  if (argc < 2 || argv[1][0] == '-') return;
  const std::string_view word = argv[1];
  std::string names;
  for (const Command& command : Commands()) {
    if (word == command.name) return;
    names += (names.empty() ? "" : ", ") + std::string(command.name);
  }
  throw UsageError(std::string(word) + " is none of the commands " + names);
}

int WrongUsage(const CLI::App& app, std::string_view message) {
  std::string command = "jvxhost";
  for (const CLI::App* subcommand : app.get_subcommands()) command += " " + subcommand->get_name();
  std::cerr << command << ": " << jvxhost::EscapedText(message) << " (see " << command
            << " --help)\n";
  return kWrongUsage;
}

// CLI11 takes a word that begins with '-' but not with a digit for an option, and keeps one that
// no command knows aside, which it reports only after a FOLDER or DATASET that is missing for it.
int WrongUsage(const CLI::App& app, const CLI::ParseError& error) {
  for (const std::string& word : app.remaining(true)) {
    if (word.size() > 1 && word[0] == '-' && !std::isdigit(static_cast<unsigned char>(word[1]))) {
      return WrongUsage(app, word + " is no option (a name that begins with '-' goes after --)");
    }
  }
  return WrongUsage(app, error.what());
}

int Fail(std::string_view action, std::string_view subject, const std::exception& error,
         std::u16string_view folder = {}) {
  std::cout.flush();
  std::cerr << "jvxhost: " << jvxhost::FailureLine(action, subject, error, folder) << '\n';
  return kFailure;
}

int Run(const Command& command, const Arguments& arguments, const Runner& run) {
  const std::string library = jvxhost::LibraryBesideProgram();
  ComPtr<IWorkspaceFactory> factory;
  try {
    factory = host::LoadDataSource(library);
  } catch (const std::exception& error) {
    return Fail("cannot load", library, error);
  }

  const std::u16string windows_folder = ToWindowsPath(arguments.folder);
  const std::string folder = ToPosixPath(windows_folder).value_or(arguments.folder);
  ComPtr<host::Workspace> workspace;
  try {
    workspace = host::OpenWorkspace(factory, arguments.folder);
  } catch (const std::exception& error) {
    try {
      jvxhost::CheckFolderOpen(windows_folder);
    } catch (const ComError& cause) {
      return Fail("cannot open the folder", folder, cause, windows_folder);
    }
    return Fail("cannot open the folder", folder, error, windows_folder);
  }

  const std::u16string dataset = HostName(arguments.dataset);
  const std::string subject = command.names_dataset ? folder + "/" + arguments.dataset : folder;
  try {
    if (command.names_dataset) {
      jvxhost::CheckDatasetPath(windows_folder, dataset);
    } else {
      jvxhost::CheckFolderListing(windows_folder);
    }
    run(*workspace, std::cout);
  } catch (const jvxhost::OutputError& error) {
    return Fail("cannot write to", "standard output", error);
  } catch (const ComError& error) {
    if (!command.names_dataset) return Fail(command.failure, subject, error, windows_folder);
    const ComError failure(
        error.result(), error.description().empty() ? TakeErrorDescription() : error.description());
    try {
      return Fail(command.failure, subject,
                  jvxhost::ExplainFailedRead(windows_folder, dataset, failure,
                                             {.box = !arguments.box.empty()}),
                  windows_folder);
    } catch (const ComError& cause) {
      return Fail(command.failure, subject, cause, windows_folder);
    }
  } catch (const std::exception& error) {
    return Fail(command.failure, subject, error, windows_folder);
  }
  return 0;
}

// A command that could not write all that it meant to fails.
int CheckOutput(int status) {
  if (status != 0) return status;
  try {
    jvxhost::FlushOutput(std::cout);
  } catch (const jvxhost::OutputError& error) {
    return Fail("cannot write to", "standard output", error);
  }
  return status;
}

}  // namespace

// Memory that runs out outside the commands' own reports, as the command line is set up or while a
// failure is worded, ends in a line that needs none.
int main(int argc, char** argv) try {
  std::ios::sync_with_stdio(false);
  const jvxhost::StandardOutput output;
  CLI::App app("Reads the JVX tables of a folder through the stand-in host.", "jvxhost");
  app.require_subcommand(1);
  app.set_version_flag("--version", "jvxhost " JVX_VERSION);
  app.footer(
      "A name, a path or a message shows each byte that is no UTF-8, a backslash or a control "
      "character as \\xFF, to be typed back as $'\\xFF'. A FOLDER, DATASET or NETWORK that begins "
      "with '-' goes after --: jvxhost rows . -- -a. "
      "Exit status: 0 on success, 1 for a failure, also of writing the output (one line on "
      "standard error), 2 for wrong usage.");
  Arguments arguments;
  std::vector<std::pair<const CLI::App*, const Command*>> subcommands;
  for (const Command& command : Commands()) {
    CLI::App* subcommand = app.add_subcommand(command.name, command.description);
    command.add_arguments(*subcommand, arguments);
    subcommands.emplace_back(subcommand, &command);
  }

  try {
    CheckCommandName(argc, argv);
    app.parse(argc, argv);
    const CLI::App* chosen = app.get_subcommands().front();
    const Command& command = *std::find_if(subcommands.begin(), subcommands.end(), [&](auto& row) {
                                return row.first == chosen;
                              })->second;
    const Runner run = command.build(arguments);
    // The library stays loaded to the end, as in most hosts: unloading it first would gain
    // nothing, and trips the leak checker of the sanitizer builds over the per-thread data of the
    // libraries that leave with it.
    return CheckOutput(Run(command, arguments, run));
  } catch (const CLI::CallForHelp& help) {
    return CheckOutput(app.exit(help));
  } catch (const CLI::CallForVersion& version) {
    return CheckOutput(app.exit(version));
  } catch (const CLI::ParseError& error) {
    return WrongUsage(app, error);
  } catch (const UsageError& error) {
    return WrongUsage(app, error.what());
  } catch (const std::exception& error) {
    return Fail("cannot start", "jvxhost", error);
  }
} catch (const std::bad_alloc&) {
  std::fputs("jvxhost: out of memory\n", stderr);
  return kFailure;
}
