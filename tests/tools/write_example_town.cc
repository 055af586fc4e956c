// Usage: write_example_town FOLDER
// Writes the example town of the kit into FOLDER, and its network into FOLDER/roads, for ./run to
// show.

#include <exception>
#include <filesystem>
#include <iostream>

#include "kit/example_town.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "Usage: write_example_town FOLDER\n";
    return 2;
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
