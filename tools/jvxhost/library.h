// Where a program of this folder finds the library that it loads.

#pragma once

#include <string>

namespace jvxhost {

// libjvx.so in the folder of the running program. Throws std::runtime_error when that folder
// cannot be found.
std::string LibraryBesideProgram();

}  // namespace jvxhost
