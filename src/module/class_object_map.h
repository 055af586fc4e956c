#pragma once

#include <vector>

#include "com/class_map.h"

namespace jvx {

// The library's classes, each with a new class object.
std::vector<ClassMapEntry> MakeClassObjectMap();

}  // namespace jvx
