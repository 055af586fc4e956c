#pragma once

#include <string>
#include <vector>

#include "kit/network/writer.h"
#include "kit/profile.h"

// How the two kinds of description tell of the columns of a level.

namespace kit {

std::vector<NetworkDescription::FieldDef> FieldDefsOf(const NetworkLayout& layout, uint32_t level,
                                                      const std::vector<Attribute>& columns);
NetworkDescription::Directions DefaultDirections();

struct ProfileFields {
  std::string weights;             // the value of the level's key "Weights"
  std::vector<std::string> lines;  // its section of the fields profile
};

ProfileFields ProfileFieldsOf(const std::vector<Attribute>& columns);

}  // namespace kit
