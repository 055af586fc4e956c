#pragma once

#include <string>
#include <vector>

namespace kit {

struct RoadGroup {
  float speed = 1;
  std::string name = {};  // stored bytes
};

// The file that a profile network names as "DefaultGroups".
struct RoadGroupsFile {
  std::vector<RoadGroup> groups = {};
  bool named = false;  // else it is of the kind "STBL", which has no names
};

std::string Encode(const RoadGroupsFile& file);

}  // namespace kit
