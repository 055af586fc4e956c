/*
 * Loads the network block of an XML description into a CNetworkDataDescriptor and answers lookups
 * by index and id on it. Load depends on position for the first part, where the optional tables
 * and then the hierarchy follow the sources as siblings, and finds the time domains and junctions
 * by tag afterwards. The Read helpers each build a value from one node and return it whole, while
 * errors leave through the reader's Fail, which does not return. Levels end up sorted and without
 * gaps, so an index into them is the level's order less 1.
 */
#include "network/description/network_description.h"

#include <algorithm>
#include <utility>

#include "base/text/number_text.h"
#include "network/description/lookup.h"
#include "network/description/xml_reader.h"

namespace jvx {
namespace {

constexpr std::u16string_view kSources = u"net:Sources";
constexpr std::u16string_view kTables = u"net:Tables";
constexpr std::u16string_view kHierarchy = u"net:Hierarchy";
constexpr std::u16string_view kLevel = u"net:Level";
constexpr std::u16string_view kParams = u"net:Params";
constexpr std::u16string_view kAttributes = u"net:Attributes";
constexpr std::u16string_view kFields = u"jvx:Fields";
constexpr std::u16string_view kFieldDef = u"jvx:FieldDef";
constexpr std::u16string_view kTimeDomains = u"net:TimeDomains";
constexpr std::u16string_view kTimeDomain = u"net:TimeDomain";

// The words of each enumeration, in the order of its numbers.
constexpr std::u16string_view kTypeWords[] = {u"Geometry", u"String", u"Float", u"Boolean"};
constexpr std::u16string_view kElementWords[] = {u"edge", u"junction", u"turn"};
constexpr std::u16string_view kUsageWords[] = {u"cost",
                                               u"hierarchy",
                                               u"restriction",
                                               u"descriptor",
                                               u"restrictionminallowed",
                                               u"restrictionmaxallowed"};

// Turns a word into the enumerator whose number is the word's index: "Restriction" matches index 2
// of kUsageWords and gives AttributeUsage::kRestriction. The tables must therefore keep the order
// of their enumerations, without gaps. An unknown word gives nullopt, and the caller decides
// whether that is an error.
template <typename Enum>
std::optional<Enum> ParseWord(std::span<const std::u16string_view> words,
                              std::u16string_view word) {
  for (size_t i = 0; i < words.size(); ++i) {
    if (EqualsNoCase(words[i], word)) return static_cast<Enum>(i);
  }
  return std::nullopt;
}

FieldDefinition ReadField(const DescriptionReader& reader, const XmlNode& element) {
  FieldDefinition field;
  field.name = reader.Required(element, u"name", kFieldDef);
  const auto type =
      ParseWord<FormulaMode>(kTypeWords, reader.Required(element, u"type", kFieldDef));
  // An unknown type ends the load, unlike an unknown usage type further down.
  if (!type) reader.Fail(kFieldDef);
  field.type = *type;
  field.value = reader.Required(element, u"value", kFieldDef);

  // Missing or empty units leave kUnknown, but a text that names no unit is an error, so that it
  // does not pass for a field without units.
  if (const auto units = XmlGetAttribute(element, u"units"); units && !units->empty()) {
    const std::optional<HostUnit> code = FindHostUnitCode(*units);
    if (!code) reader.Fail(kFieldDef);
    field.units = *code;
  }
  // An unknown word is tolerated here and becomes kUnspecified, the one usage that kUsageWords has
  // no word for.
  if (const auto usage = XmlGetAttribute(element, u"usagetype")) {
    field.usage =
        ParseWord<AttributeUsage>(kUsageWords, *usage).value_or(AttributeUsage::kUnspecified);
  }
  return field;
}

// Serves both the levels and the junctions, and so holds both to at least one field.
std::vector<FieldDefinition> ReadFields(const DescriptionReader& reader,
                                        const XmlNode& attributes) {
  const XmlNode& container = reader.FirstChild(attributes, kFields);
  std::vector<FieldDefinition> fields;
  for (const XmlNode* element : reader.Children(container, kFieldDef, kFields)) {
    fields.push_back(ReadField(reader, *element));
  }
  if (fields.empty()) reader.Fail(kFields);
  return fields;
}

LevelDefinition ReadLevel(const DescriptionReader& reader, const XmlNode& element) {
  LevelDefinition level;
  // Only converted here; whether it fits can be told once all levels are read, in
  // ReadNetworkHierarchy.
  level.order = TextToInt32(reader.Required(element, u"order", kLevel));
  level.href = reader.Resolve(reader.Required(element, u"href", kLevel));
  const XmlNode& params = reader.FirstChild(element, kParams);
  reader.ReadParams(params, kParams, level.params);
  // The attributes are taken from the element right after the params, so nothing may stand between
  // the two.
  level.attributes = ReadFields(reader, reader.Expect(XmlNextSiblingElement(params), kAttributes));
  return level;
}

std::vector<LevelDefinition> ReadNetworkHierarchy(const DescriptionReader& reader,
                                                  const XmlNode& hierarchy) {
  std::vector<LevelDefinition> levels;
  for (const XmlNode* element : reader.Children(hierarchy, kLevel, kLevel)) {
    levels.push_back(ReadLevel(reader, *element));
  }
  // Without this test an empty hierarchy would pass, since the loop below would have nothing to
  // check.
  if (levels.empty()) reader.Fail(kHierarchy);

  // The levels may be written in any order, but sorted they must run 1, 2, 3 and so on. Orders 2,
  // 1, 3 pass; 1, 3 fails at index 1, where 2 is expected, and so does the duplicate in 1, 1.
  std::ranges::sort(levels, {}, &LevelDefinition::order);
  for (size_t i = 0; i < levels.size(); ++i) {
    // The order is signed and the index unsigned; cmp_not_equal compares their true values,
    // without converting a negative order first.
    if (std::cmp_not_equal(levels[i].order, i + 1)) reader.Fail(kHierarchy);
  }
  return levels;
}

TimeDomain ReadTimeDomain(const DescriptionReader& reader, const XmlNode& element) {
  TimeDomain domain;
  domain.attribute = reader.Required(element, u"attribute", kTimeDomain);
  const auto type = ParseWord<TimeDomainElement>(
      kElementWords, reader.Required(element, u"elementtype", kTimeDomain));
  // A href2 that is not empty wins over href, which is required only in its absence.
  std::u16string href = XmlGetAttribute(element, u"href2").value_or(u"");
  if (href.empty()) href = reader.Required(element, u"href", kTimeDomain);
  // Tested after the paths, so when the href is missing as well, that is what gets reported.
  if (!type) reader.Fail(kTimeDomains);
  domain.element_type = *type;
  domain.path = reader.Resolve(href);
  return domain;
}

std::vector<TimeDomain> ReadTimeDomains(const DescriptionReader& reader, const XmlNode& container) {
  // A container without child elements is an error, while one that has only elements of other
  // names gives an empty list.
  if (!XmlFirstChildElement(container)) reader.Fail({});
  std::vector<TimeDomain> domains;
  for (const XmlNode* element : XmlChildElements(container)) {
    if (XmlNodeNameEquals(*element, kTimeDomain)) {
      domains.push_back(ReadTimeDomain(reader, *element));
    }
  }
  return domains;
}

}  // namespace

void CNetworkDataDescriptor::Load(std::u16string_view path) {
  const DescriptionReader reader(path);
  // Set after the reader is built, so if that throws, the old path stays.
  path_ = path;
  const XmlNode& routing = reader.FirstChild(reader.document(), u"net:Routing");
  const XmlNode& network = reader.FirstChild(routing, u"net:Network");
  reader.CheckVersion(network);

  const XmlNode& sources = reader.FirstChild(network, kSources);
  reader.ReadTables(sources, kSources, sources_);
  const XmlNode* next = XmlNextSiblingElement(sources);
  if (next && XmlNodeNameEquals(*next, kTables)) {
    reader.ReadTables(*next, kTables, tables_);
    // Step over the tables, so that `next` is the place of the hierarchy whether or not there were
    // any.
    next = XmlNextSiblingElement(*next);
  }
  levels_ = ReadNetworkHierarchy(reader, reader.Expect(next, kHierarchy));

  if (const XmlNode* domains = FindChildElement(network, kTimeDomains)) {
    time_domains_ = ReadTimeDomains(reader, *domains);
  }
  // The block is optional, but once present it must have attributes with at least one field.
  if (const XmlNode* junctions = FindChildElement(network, u"net:Junctions")) {
    junction_attributes_ = ReadFields(reader, reader.FirstChild(*junctions, kAttributes));
  }
}

const TableDefinition* CNetworkDataDescriptor::GetFirstSource() const {
  return sources_.empty() ? nullptr : &sources_.front();
}

std::optional<std::u16string_view> CNetworkDataDescriptor::FindSourceHref(
    std::u16string_view id) const {
  return FindTableHref(sources_, id);
}

std::optional<std::u16string_view> CNetworkDataDescriptor::GetLevelHref(uint32_t level) const {
  if (level >= levels_.size()) return std::nullopt;
  return levels_[level].href;
}

std::optional<LevelAttribute> CNetworkDataDescriptor::GetLevelAttribute(uint32_t level,
                                                                        uint32_t index) const {
  // The level is tested first, so levels_ is not indexed with a level out of range.
  if (level >= levels_.size() || index >= levels_[level].attributes.size()) return std::nullopt;
  const FieldDefinition& field = levels_[level].attributes[index];
  return LevelAttribute{field.name, field.type, field.value};
}

}  // namespace jvx
