// Writes the benchmark's data into a folder: the streets table with its spatial and attribute
// indexes (streets.jvx), the same rows in SQLite (streets.sqlite), the grid network (network/,
// described by grid.rs) and the same graph as plain arrays (grid.arrays), and the same grid with
// its streets in the generator's order, row by row (network-rows/ and grid-rows.arrays).
//
//   benchdata FOLDER RECORDS SIDE [--table-only]
//
// With --table-only it writes the JVX table alone, to measure a table too large for the others.

#include <filesystem>
#include <iostream>
#include <string>

#include "bench/grid_arrays.h"
#include "bench/street_store.h"
#include "bench/street_table.h"
#include "kit/network/writer.h"

int main(int argc, char** argv) {
  const bool table_only = argc == 5 && std::string(argv[4]) == "--table-only";
  if (argc != (table_only ? 5 : 4)) {
    std::cerr << "usage: benchdata FOLDER RECORDS SIDE [--table-only]\n";
    return 2;
  }
  try {
    const std::filesystem::path folder = argv[1];
    const auto records = static_cast<uint32_t>(std::stoul(argv[2]));
    const auto side = static_cast<uint32_t>(std::stoul(argv[3]));
    std::filesystem::create_directories(folder);
    kit::WriteTable(folder / "streets.jvx", bench::StreetTable(records), bench::StreetIndexes());
    if (table_only) return 0;

    std::filesystem::create_directories(folder / "network");
    bench::WriteStreetStore((folder / "streets.sqlite").string(), records);

    const kit::Network network(bench::GridNetwork(side));
    kit::WriteNetwork(folder / "network", network, {.name = "grid"});
    bench::GridArrays::FromNetwork(network).Save(folder / "grid.arrays");

    std::filesystem::create_directories(folder / "network-rows");
    const kit::Network rows(bench::GridNetwork(side, bench::StreetOrder::kGenerator));
    kit::WriteNetwork(folder / "network-rows", rows, {.name = "grid"});
    bench::GridArrays::FromNetwork(rows).Save(folder / "grid-rows.arrays");
  } catch (const std::exception& error) {
    std::cerr << "benchdata: " << error.what() << '\n';
    return 1;
  }
  return 0;
}
