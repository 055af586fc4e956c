// Usage: write_example_town FOLDER
// Writes the example town of the kit into FOLDER, and its network into FOLDER/roads, for ./run to
// show.

#include <exception>
#include <filesystem>
#include <iostream>
#include <string_view>
#include <vector>

#include "kit/example_town.h"

namespace {

constexpr int kWrongUsage = 2;
constexpr std::string_view kUsage =
    "usage: write_example_town FOLDER\n"
    "Writes the example town's tables into FOLDER and its street network into FOLDER/roads.\n"
    "A FOLDER that begins with '-' goes after --, or is written ./-name.\n";

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string_view> arguments(argv + 1, argv + argc);
  if (arguments.size() == 1 && (arguments[0] == "--help" || arguments[0] == "-h")) {
    std::cout << kUsage;
    return 0;
  }
  // An option that the program does not know is no folder, so that no mistyped option becomes one.
  std::vector<std::string_view> folders;
  for (size_t i = 0; i < arguments.size(); ++i) {
    if (arguments[i] == "--") {
      folders.insert(folders.end(), arguments.begin() + static_cast<std::ptrdiff_t>(i) + 1,
                     arguments.end());
      break;
    }
    if (arguments[i].size() > 1 && arguments[i].starts_with('-')) {
      std::cerr << "write_example_town: " << arguments[i]
                << " is no option (a FOLDER that begins with '-' goes after --)\n";
      return kWrongUsage;
    }
    folders.push_back(arguments[i]);
  }
  if (folders.size() != 1 || folders[0].empty()) {
    std::cerr << kUsage.substr(0, kUsage.find('\n') + 1);
    return kWrongUsage;
  }
  try {
    const std::filesystem::path folder(folders[0]);
    kit::WriteExampleTown(folder);
    kit::WriteExampleTownNetwork(folder / "roads");
    return 0;
  } catch (const std::exception& error) {
    std::cerr << "write_example_town: " << error.what() << '\n';
    return 1;
  }
}
