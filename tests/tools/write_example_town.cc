// Usage: write_example_town FOLDER
// Writes the example town of the kit into FOLDER, and its network into FOLDER/roads, for ./run to
// show.

#include <exception>
#include <filesystem>
#include <iostream>
#include <string_view>

#include "kit/example_town.h"

namespace {

constexpr int kWrongUsage = 2;
constexpr std::string_view kUsage =
    "usage: write_example_town FOLDER\n"
    "Writes the example town's tables into FOLDER and its street network into FOLDER/roads.\n";

}  // namespace

int main(int argc, char** argv) {
  const std::string_view argument = argc == 2 ? argv[1] : "";
  if (argument == "--help" || argument == "-h") {
    std::cout << kUsage;
    return 0;
  }
  // A folder whose name begins with '-' is given as ./-name, so that no mistyped option becomes
  // a folder.
  if (argc != 2 || argument.empty() || argument.starts_with('-')) {
    std::cerr << kUsage.substr(0, kUsage.find('\n') + 1);
    return kWrongUsage;
  }
  try {
    kit::WriteExampleTown(argv[1]);
    kit::WriteExampleTownNetwork(std::filesystem::path(argv[1]) / "roads");
    return 0;
  } catch (const std::exception& error) {
    std::cerr << "write_example_town: " << error.what() << '\n';
    return 1;
  }
}
