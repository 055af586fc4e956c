#pragma once

#include <filesystem>

namespace kit {

// Where the build has unpacked tests/data/samples.tar.xz: the folders tables/ and networks/.
std::filesystem::path SamplesFolder();

}  // namespace kit
