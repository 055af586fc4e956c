#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "network/description/definitions.h"
#include "network/road_groups/road_class.h"

namespace jvx {

struct Landmark {
  std::u16string type;
  std::vector<DescriptionParam> params = {};

  bool operator==(const Landmark&) const = default;
};

// The blocks that a locale may have its own form of. One that is not there is empty.
struct DirectionsMappings {
  std::optional<std::vector<DescriptionParam>> attributes;
  std::optional<std::vector<DescriptionParam>> junction_attributes;
  std::optional<std::vector<Landmark>> landmarks;
};

struct DirectionsLocale {
  std::u16string language;
  std::u16string country;
  DirectionsMappings mappings = {};
};

// The "dd:DrivingDirections" block of an XML description. It is loaded once and then only read;
// what it hands out lives as long as it does. Every search takes the first match, without regard to
// case, and none looks into a locale.
class CDirDataDescriptor : public CRoadGroupFilterGetI {
 public:
  // Throws as CNetworkDataDescriptor::Load does.
  void Load(std::u16string_view path);

  // The table's path.
  std::optional<std::u16string_view> FindTable(std::u16string_view id) const;

  // From roles, such as "Length" and "Time", to the names of attributes.
  std::span<const DescriptionParam> GetAttributeMapping() const;
  std::span<const DescriptionParam> GetJunctionAttributeMapping() const;
  std::optional<std::u16string_view> FindAttribute(std::u16string_view role) const;

  // Null when there is none.
  const Landmark* FindLandmark(std::u16string_view type) const;
  std::optional<std::u16string_view> FindParam(std::u16string_view landmark_type,
                                               std::u16string_view name) const;

  std::optional<std::u16string_view> GetFilter(RoadClass road_class) const override;

  std::span<const DirectionsLocale> GetLocales() const { return locales_; }

 private:
  std::vector<TableDefinition> tables_;
  DirectionsMappings mappings_;
  std::vector<DescriptionParam> road_groups_;  // group ids and their filters
  std::vector<DirectionsLocale> locales_;
};

}  // namespace jvx
