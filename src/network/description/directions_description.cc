/*
 * Fills a CDirDataDescriptor from the driving directions block of an XML description and answers
 * lookups on it. Load goes through the block's child elements once and sends each by its tag to a
 * reader, which adds to the member lists through references; a tag that no branch knows is passed
 * over without an error. One function reads the mapping blocks both for the descriptor itself and
 * for each locale, so the two accept the same blocks. The lookups scan these lists from the front
 * and hand out views or pointers into them, so the lists must not change once loading is done.
 */
#include "network/description/directions_description.h"

#include <algorithm>
#include <utility>

#include "network/description/lookup.h"
#include "network/description/xml_reader.h"

namespace jvx {
namespace {

constexpr std::u16string_view kRouting = u"net:Routing";
constexpr std::u16string_view kDirections = u"dd:DrivingDirections";
constexpr std::u16string_view kTables = u"dd:Tables";
constexpr std::u16string_view kAttributes = u"dd:AttributesMapping";
constexpr std::u16string_view kJunctionAttributes = u"dd:JunctionAttributesMapping";
constexpr std::u16string_view kLandmarks = u"dd:Landmarks";
constexpr std::u16string_view kLandmark = u"dd:Landmark";
constexpr std::u16string_view kRoadGroups = u"dd:RoadGroups";
constexpr std::u16string_view kRoadGroupDef = u"dd:RoadGroupDef";
constexpr std::u16string_view kLocales = u"dd:Locales";
constexpr std::u16string_view kLocale = u"dd:Locale";

// Empty for a class that has none.
std::u16string_view GroupIdOf(RoadClass road_class) {
  // GetFilter looks these words up among the groupid values of the description, so they have to
  // agree with them in everything but case.
  switch (road_class) {
    case RoadClass::kRamp:
      return u"ramp";
    case RoadClass::kFerry:
      return u"ferry";
    case RoadClass::kHighway:
      return u"highway";
    case RoadClass::kRoundabout:
      return u"roundabout";
    case RoadClass::kMajorRoad:
      return u"majorroad";
    default:
      return {};
  }
}

// A block that occurs again adds to its list.
template <typename Entry>
std::vector<Entry>& ListToExtend(std::optional<std::vector<Entry>>& block) {
  // The list is created even if the block turns out to have no entries, so a block that is present
  // but empty stays distinct from one that is absent.
  return block ? *block : block.emplace();
}

// Gives an absent block and an empty one the same empty span, so callers need no case of their own
// for either. The span refers to the optional's own vector and copies nothing.
template <typename Entry>
std::span<const Entry> EntriesOf(const std::optional<std::vector<Entry>>& block) {
  return block ? std::span<const Entry>(*block) : std::span<const Entry>();
}

void ReadLandmarks(const DescriptionReader& reader, const XmlNode& container,
                   std::vector<Landmark>& landmarks) {
  for (const XmlNode* element : reader.Children(container, kLandmark, kLandmarks)) {
    // Only the type is set here; the params start empty and are filled in place before the
    // landmark is moved into the list.
    Landmark landmark = {reader.Required(*element, u"type", kLandmark)};
    reader.ReadParams(*element, kLandmark, landmark.params);
    landmarks.push_back(std::move(landmark));
  }
}

// Passes over any other block.
void ReadMapping(const DescriptionReader& reader, const XmlNode& block,
                 DirectionsMappings& mappings) {
  // The caller chooses the target, either the descriptor's own mappings or those of one locale.
  // ListToExtend runs only in the branch that matches, so a block that does not occur leaves its
  // list unset.
  if (XmlNodeNameEquals(block, kAttributes)) {
    reader.ReadParams(block, kAttributes, ListToExtend(mappings.attributes));
  } else if (XmlNodeNameEquals(block, kJunctionAttributes)) {
    reader.ReadParams(block, kJunctionAttributes, ListToExtend(mappings.junction_attributes));
  } else if (XmlNodeNameEquals(block, kLandmarks)) {
    ReadLandmarks(reader, block, ListToExtend(mappings.landmarks));
  }
}

// Stores each group as a name and value pair with the id as the name, which lets FindParamValue
// search the list. A repeated id is kept, but the search stops at the first.
void ReadRoadGroups(const DescriptionReader& reader, const XmlNode& container,
                    std::vector<DescriptionParam>& groups) {
  for (const XmlNode* element : reader.Children(container, kRoadGroupDef, kRoadGroups)) {
    std::u16string id = reader.Required(*element, u"groupid", kRoadGroupDef);
    std::u16string filter = reader.Required(*element, u"filter", kRoadGroupDef);
    // Conditions want double quotes, which are awkward to write in an attribute.
    std::ranges::replace(filter, u'\'', u'"');
    // By now a filter written as KIND = 'A' has become KIND = "A". Every apostrophe is replaced,
    // so a stored filter holds none.
    groups.push_back({std::move(id), std::move(filter)});
  }
}

void ReadLocales(const DescriptionReader& reader, const XmlNode& container,
                 std::vector<DirectionsLocale>& locales) {
  for (const XmlNode* element : reader.Children(container, kLocale, kLocales)) {
    DirectionsLocale locale;
    locale.language = reader.Required(*element, u"language", kLocale);
    locale.country = reader.Required(*element, u"country", kLocale);
    // The mapping blocks are direct children of the locale and may come in any order. A locale
    // without them keeps all its lists unset.
    for (const XmlNode* block : XmlChildElements(*element)) {
      ReadMapping(reader, *block, locale.mappings);
    }
    locales.push_back(std::move(locale));
  }
}

}  // namespace

// Road groups and locales are appended without clearing what is there, so this is meant to run
// once on each object.
void CDirDataDescriptor::Load(std::u16string_view path) {
  const DescriptionReader reader(path);
  const XmlNode& routing = reader.Expect(FindChildElement(reader.document(), kRouting), kRouting);
  const XmlNode& directions = reader.Expect(FindChildElement(routing, kDirections), kDirections);
  reader.CheckVersion(directions);

  // The blocks may stand in any order, and one that occurs again adds to what the earlier one
  // gave.
  for (const XmlNode* block : XmlChildElements(directions)) {
    if (XmlNodeNameEquals(*block, kTables)) {
      reader.ReadTables(*block, kTables, tables_);
    } else if (XmlNodeNameEquals(*block, kRoadGroups)) {
      ReadRoadGroups(reader, *block, road_groups_);
    } else if (XmlNodeNameEquals(*block, kLocales)) {
      ReadLocales(reader, *block, locales_);
    } else {
      ReadMapping(reader, *block, mappings_);
    }
  }
}

std::optional<std::u16string_view> CDirDataDescriptor::FindTable(std::u16string_view id) const {
  return FindTableHref(tables_, id);
}

std::span<const DescriptionParam> CDirDataDescriptor::GetAttributeMapping() const {
  return EntriesOf(mappings_.attributes);
}

std::span<const DescriptionParam> CDirDataDescriptor::GetJunctionAttributeMapping() const {
  return EntriesOf(mappings_.junction_attributes);
}

std::optional<std::u16string_view> CDirDataDescriptor::FindAttribute(
    std::u16string_view role) const {
  // Only the edge mapping is searched; a role that just the junction mapping has is not found
  // here.
  return FindParamValue(GetAttributeMapping(), role);
}

const Landmark* CDirDataDescriptor::FindLandmark(std::u16string_view type) const {
  for (const Landmark& landmark : EntriesOf(mappings_.landmarks)) {
    if (EqualsNoCase(landmark.type, type)) return &landmark;
  }
  return nullptr;
}

std::optional<std::u16string_view> CDirDataDescriptor::FindParam(std::u16string_view landmark_type,
                                                                 std::u16string_view name) const {
  const Landmark* landmark = FindLandmark(landmark_type);
  // An unknown landmark type and a known one without that param give the same empty result. Only
  // the first landmark of the type is searched, even if a later one has the param.
  return landmark ? FindParamValue(landmark->params, name) : std::nullopt;
}

std::optional<std::u16string_view> CDirDataDescriptor::GetFilter(RoadClass road_class) const {
  // For example, kRamp becomes "ramp", which also matches a groupid written as "Ramp".
  return FindParamValue(road_groups_, GroupIdOf(road_class));  // no stored id is empty
}

}  // namespace jvx
