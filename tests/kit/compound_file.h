#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kit {

struct SubFile {
  std::u16string name;  // at most 256 units
  std::string bytes;
  uint32_t reserved = 0;  // unused bytes that follow
};

// The bytes of a compound file, such as a projection container.
std::string CompoundFile(const std::vector<SubFile>& sub_files);

}  // namespace kit
