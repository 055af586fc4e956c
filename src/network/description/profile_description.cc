/*
 * Reads a profile's general section and its level sections, one section for each call. The keys
 * are looked up through a DescriptionSection, which also decodes file names.
 */
#include "network/description/profile_description.h"

#include "base/text/tokens.h"
#include "network/description/profile_section.h"
#include "network/road_groups/road_groups_file.h"

namespace jvx {
namespace {

std::vector<std::u16string> SplitWeightNames(std::u16string_view list) {
  // The names are copied, because `list` views a temporary string of the caller. "Length,
  // RoadGroup" gives two.
  std::vector<std::u16string> names;
  while (const auto name = TokenizeNext(list, u", ")) names.emplace_back(*name);
  return names;
}

}  // namespace

ProfileNetwork ReadIniGeneralSection(NetworkDescriptionMemo& memo, std::u16string_view path,
                                     const Counted<CSMLLDatabaseI>& streets,
                                     const CKeyDecoderI* decoder) {
  const DescriptionSection general(path, kGeneralSection, decoder);
  ProfileNetwork network;
  // This assigns the tables as a whole, so it must come before the road groups are set, or it
  // would overwrite them.
  network.tables = OpenNetworkTablesIni(memo, path, streets, decoder);
  network.alternative_folder = general.FindPath(u"AlternativeFolder").value_or(u"");
  network.tables.default_groups = LoadRoadGroupsFile(general.RequirePath(u"DefaultGroups"));
  // Copied from the defaults, which therefore have to be loaded first.
  network.tables.working_groups = CopyRoadGroups(*network.tables.default_groups);
  return network;
}

ProfileLevel ReadIniLevelSection(std::u16string_view path, uint32_t level, uint32_t level_count,
                                 const CKeyDecoderI* decoder) {
  const DescriptionSection section(path, LevelSectionName(level), decoder);
  ProfileLevel result;
  result.path = section.RequirePath(u"TPC");
  // Of 2 levels, level 0 has exits unless DisableExits is 1, and level 1 has none whatever the key
  // says.
  result.attributes =
      CLevelAttributesImpl({.exits = level + 1 < level_count && !section.IsOn(u"DisableExits"),
                            .all_turns = section.IsOn(u"EnableAllTurns"),
                            .turn_angle_time = !section.IsOn(u"DisableTurnAngleTime"),
                            .turn_group_time = !section.IsOn(u"DisableTurnGroupTime")});
  result.weight_names = SplitWeightNames(section.Require(u"Weights"));
  return result;
}

}  // namespace jvx
