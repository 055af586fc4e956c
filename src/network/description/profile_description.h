// A network that is described by a profile (".rni"):
//
//   [General]
//   LevelsNum=2
//   DefaultGroups=C:\town\speeds.grp
//   AlternativeFolder=D:\town          optional
//   [Level1]
//   TPC=C:\town\streets.tpc
//   Weights=Length, RoadGroup
//   DisableExits=1                     optional, like EnableAllTurns, DisableTurnAngleTime and
//                                      DisableTurnGroupTime; only the number 1 switches on
//
// "network/tables/network_tables.h" has the keys of the tables. File names go through `decoder`,
// unless that is null. A required key that is missing or empty, or whose name the decoder refuses,
// throws the plain CException.

#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "network/description/level_attributes.h"
#include "network/tables/network_tables.h"

namespace jvx {

struct ProfileNetwork {
  NetworkTables tables;               // with both sets of road groups
  std::u16string alternative_folder;  // may be empty
};

// Opens the tables, one for each level, and reads the road groups.
ProfileNetwork ReadIniGeneralSection(NetworkDescriptionMemo& memo, std::u16string_view path,
                                     const Counted<CSMLLDatabaseI>& streets,
                                     const CKeyDecoderI* decoder);

struct ProfileLevel {
  std::u16string path;  // the topology file
  CLevelAttributesImpl attributes;
  std::vector<std::u16string> weight_names;
};

// `level` counts from 0.
ProfileLevel ReadIniLevelSection(std::u16string_view path, uint32_t level, uint32_t level_count,
                                 const CKeyDecoderI* decoder);

}  // namespace jvx
