// Writes the benchmark's data into a folder: the streets table with its spatial and attribute
// indexes (streets.jvx), the same rows in SQLite (streets.sqlite), the grid network (network/,
// described by grid.rs) and the same graph as plain arrays (grid.arrays), and the same grid with
// its streets in the generator's order, row by row (network-rows/ and grid-rows.arrays).
//
//   benchdata FOLDER RECORDS SIDE [--table-only | --hourly-speeds]
//
// With --table-only it writes the JVX table alone, to measure a table too large for the others.
// With --hourly-speeds it also writes the grid with hourly speeds on its highways and major roads
// (network-hourly/), slower in the rush hours as in the example town (kit::AddRushHours), for
// routes by "TrafficTime".
// A count that is not a whole number in its range is wrong usage, status 2, and so is an option
// that it does not know or both options; a FOLDER that begins with '-' goes after --. --help
// prints the usage.

#include <cctype>
#include <charconv>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "bench/grid_arrays.h"
#include "bench/street_store.h"
#include "bench/street_table.h"
#include "kit/example_town.h"
#include "kit/network/writer.h"

namespace {

constexpr int kWrongUsage = 2;
// Past these the writing takes hours and more memory than a workstation holds; the grid's side
// also bounds its Z-order key, which spreads 16 bits.
constexpr uint32_t kMostRecords = 100'000'000;
constexpr uint32_t kMostSide = 5'000;

constexpr std::string_view kUsage =
    "usage: benchdata FOLDER RECORDS SIDE [--table-only | --hourly-speeds]\n"
    "Writes the benchmark's data into FOLDER: RECORDS streets (1 to 100000000) as a JVX table and\n"
    "in SQLite, and a SIDE x SIDE grid network (SIDE 2 to 5000) with the same graph as plain\n"
    "arrays. With --table-only it writes the JVX table alone; with --hourly-speeds it also writes\n"
    "the grid with hourly speeds on its highways and major roads, in network-hourly. A FOLDER "
    "that\n"
    "begins with '-' goes after --.\n";

// A whole number in [least, most], written with digits alone.
std::optional<uint32_t> ParseCount(std::string_view text, uint32_t least, uint32_t most) {
  uint32_t count = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), count);
  if (text.empty() || error != std::errc() || end != text.data() + text.size() || count < least ||
      count > most) {
    return std::nullopt;
  }
  return count;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string_view> arguments(argv + 1, argv + argc);
  if (arguments.size() == 1 && (arguments[0] == "--help" || arguments[0] == "-h")) {
    std::cout << kUsage;
    return 0;
  }
  // A word that begins with '-' and no digit is an option, and one that the program does not know
  // is no folder; a count below 0 is a count, which ParseCount refuses.
  bool table_only = false;
  bool hourly_speeds = false;
  std::vector<std::string_view> values;
  for (size_t i = 0; i < arguments.size(); ++i) {
    const std::string_view argument = arguments[i];
    if (argument == "--") {
      values.insert(values.end(), arguments.begin() + static_cast<std::ptrdiff_t>(i) + 1,
                    arguments.end());
      break;
    }
    if (argument == "--table-only") {
      table_only = true;
    } else if (argument == "--hourly-speeds") {
      hourly_speeds = true;
    } else if (argument.size() > 1 && argument[0] == '-' &&
               !std::isdigit(static_cast<unsigned char>(argument[1]))) {
      std::cerr << "benchdata: " << argument
                << " is no option (a FOLDER that begins with '-' goes after --)\n";
      return kWrongUsage;
    } else {
      values.push_back(argument);
    }
  }
  if (table_only && hourly_speeds) {
    std::cerr << "benchdata: --table-only writes the table alone, so not with --hourly-speeds\n";
    return kWrongUsage;
  }
  if (values.size() != 3 || values[0].empty()) {
    std::cerr << kUsage.substr(0, kUsage.find('\n') + 1);
    return kWrongUsage;
  }
  const std::optional<uint32_t> records = ParseCount(values[1], 1, kMostRecords);
  if (!records) {
    std::cerr << "benchdata: RECORDS must be a whole number from 1 to " << kMostRecords
              << ", not \"" << values[1] << "\"\n";
    return kWrongUsage;
  }
  const std::optional<uint32_t> side = ParseCount(values[2], 2, kMostSide);
  if (!side) {
    std::cerr << "benchdata: SIDE must be a whole number from 2 to " << kMostSide << ", not \""
              << values[2] << "\"\n";
    return kWrongUsage;
  }
  try {
    const std::filesystem::path folder(values[0]);
    std::filesystem::create_directories(folder);
    kit::WriteTable(folder / "streets.jvx", bench::StreetTable(*records), bench::StreetIndexes());
    if (table_only) return 0;

    std::filesystem::create_directories(folder / "network");
    bench::WriteStreetStore((folder / "streets.sqlite").string(), *records);

    const kit::Network network(bench::GridNetwork(*side));
    kit::WriteNetwork(folder / "network", network, {.name = "grid"});
    bench::GridArrays::FromNetwork(network).Save(folder / "grid.arrays");

    std::filesystem::create_directories(folder / "network-rows");
    const kit::Network rows(bench::GridNetwork(*side, bench::StreetOrder::kGenerator));
    kit::WriteNetwork(folder / "network-rows", rows, {.name = "grid"});
    bench::GridArrays::FromNetwork(rows).Save(folder / "grid-rows.arrays");

    if (hourly_speeds) {
      std::filesystem::create_directories(folder / "network-hourly");
      kit::NetworkModel hourly = bench::GridNetwork(*side);
      kit::AddRushHours(hourly);
      kit::WriteNetwork(folder / "network-hourly", kit::Network(std::move(hourly)),
                        {.name = "grid"});
    }
  } catch (const std::exception& error) {
    std::cerr << "benchdata: " << error.what() << '\n';
    return 1;
  }
  return 0;
}
