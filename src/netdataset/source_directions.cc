/*
 * Builds the objects that tell the host which table fields hold street names, shields, the
 * administrative area and other attributes that directions quote. Both builders copy the
 * directions' mappings into a MappingList and let each step take out the names it uses;
 * BuildAttributeFieldMappings must run last, as it treats what is left as quoted attributes. A
 * mapping's value is a name, not yet a field: ResolveMappedField follows it through the String
 * field definitions until a formula names a field of the table. Street names and the
 * administrative area must resolve, while an edge source can do without shields and quoted
 * attributes.
 */
#include "netdataset/source_directions.h"

#include <algorithm>
#include <utility>

#include "base/text/compare.h"
#include "base/text/number_text.h"
#include "com/host_objects.h"
#include "netdataset/shields.h"
#include "network/description/directions_description.h"
#include "network/description/network_description.h"
#include "platform/com/calls.h"
#include "tables/table.h"

namespace jvx {
namespace {

// What a build has not used yet of the directions' mappings.
class MappingList {
 public:
  explicit MappingList(std::span<const DescriptionParam> mappings)
      : mappings_(mappings.begin(), mappings.end()) {}

  // Removes and gives the value of the first mapping of that name.
  std::optional<std::u16string> Take(std::u16string_view name) {
    // A second mapping of the same name stays in the list, for a later Take or for the quoted
    // attributes.
    const auto found = std::find_if(mappings_.begin(), mappings_.end(), [&](const auto& mapping) {
      return EqualsNoCase(mapping.name, name);
    });
    if (found == mappings_.end()) return std::nullopt;
    std::u16string value = std::move(found->value);
    mappings_.erase(found);
    return value;
  }
  bool empty() const { return mappings_.empty(); }
  const std::vector<DescriptionParam>& rest() const { return mappings_; }

 private:
  std::vector<DescriptionParam> mappings_;
};

// The table name and field definitions that one source resolves against. `fields` is only a view,
// so the definitions must outlive this object.
struct FieldList {
  std::u16string table;
  std::span<const FieldDefinition> fields;

  std::u16string Resolve(std::u16string_view name) const {
    std::optional<std::u16string> field = ResolveMappedField(fields, table, name);
    if (!field) ThrowComError(E_FAIL);
    return std::move(*field);
  }
};

// The first set has no number: for "name", n = 0 gives "name" and n = 1 gives "name1".
std::u16string WithIndex(std::u16string_view text, uint32_t n) {
  return n == 0 ? std::u16string(text) : std::u16string(text) + IntegerToText(n);
}

// The first token of a formula that names a field of `table`: bare, or qualified with its name.
struct FieldReference {
  std::u16string name;
  bool qualified = false;
};

// Blanks, parentheses and equals signs separate tokens, and a token qualified with another table
// is passed over. For the table "net", "L.D WHERE L.K = net.F" skips L.D, WHERE and L.K and gives
// F, qualified. A bare token wins at once, even when a qualified one follows.
std::optional<FieldReference> ParseFieldReference(std::u16string_view text,
                                                  std::u16string_view table) {
  size_t at = 0;
  while (at < text.size()) {
    const size_t start = text.find_first_not_of(u" ()=", at);
    if (start == std::u16string_view::npos) break;
    const size_t end = std::min(text.find_first_of(u" ()=", start), text.size());
    const std::u16string_view token = text.substr(start, end - start);
    at = end;
    if (EqualsNoCase(token, u"WHERE")) continue;
    const size_t point = token.find(u'.');
    if (point == std::u16string_view::npos) return FieldReference{std::u16string(token), false};
    if (EqualsNoCase(token.substr(0, point), table)) {
      return FieldReference{std::u16string(token.substr(point + 1)), true};
    }
  }
  return std::nullopt;
}

ComPtr<IArray> BuildStreetNameFields(const FieldList& fields, MappingList& mappings) {
  using Setter = HRESULT (IStreetNameFields::*)(LPCOLESTR);
  static constexpr std::pair<std::u16string_view, Setter> kParts[] = {
      {u"prefix", &IStreetNameFields::PutPrefixFieldName},
      {u"pretype", &IStreetNameFields::PutPrefixTypeFieldName},
      {u"type", &IStreetNameFields::PutSuffixTypeFieldName},
      {u"suffix", &IStreetNameFields::PutSuffixFieldName},
      {u"direction", &IStreetNameFields::PutDirectionFieldName},
      {u"full_name", &IStreetNameFields::PutFullNameFieldName},
      {u"language", &IStreetNameFields::PutLanguageFieldName},
  };
  const auto sets = CreateHostInstance<IArray>(kArrayClass);
  for (uint32_t n = 0;; ++n) {
    // Numbering must have no gap: with name, name1 and name3 the loop ends at name2, and name3
    // stays in the list for the quoted attributes.
    const std::optional<std::u16string> name = mappings.Take(WithIndex(u"name", n));
    if (!name) break;
    const auto set = CreateHostInstance<IStreetNameFields>(kStreetNameFieldsClass);
    ThrowIfFailed(set->PutStreetNameFieldName(fields.Resolve(*name).c_str()));
    for (const auto& [key, put] : kParts) {
      if (const auto value = mappings.Take(WithIndex(key, n))) {
        ThrowIfFailed(((*set).*put)(fields.Resolve(*value).c_str()));
      }
    }
    // Priority counts from 1, so "name" gets 1 and "name1" gets 2.
    ThrowIfFailed(set->PutPriority(static_cast<int32_t>(n + 1)));
    ThrowIfFailed(sets->Add(set.As<IUnknown>().get()));
  }
  return sets;
}

// The attributes that directions quote besides those they read otherwise. Null when none is left.
ComPtr<IArray> BuildAttributeFieldMappings(const FieldList& fields, MappingList& mappings) {
  // These are taken only to be dropped, so that they do not turn up among the quoted attributes
  // below.
  for (const std::u16string_view used :
       {u"shape", u"time", u"length", u"dir_ft_fld", u"dir_tf_fld"}) {
    mappings.Take(used);
  }
  if (mappings.empty()) return nullptr;
  const auto array = CreateHostInstance<IArray>(kArrayClass);
  for (const DescriptionParam& mapping : mappings.rest()) {
    const std::optional<std::u16string> field =
        ResolveMappedField(fields.fields, fields.table, mapping.value);
    // A mapping that leads to no field of the table is skipped, so the array can be empty without
    // being null.
    if (!field) continue;
    const auto object = CreateHostInstance<IAttributeFieldMapping>(kAttributeFieldMappingClass);
    ThrowIfFailed(object->PutAttributeName(mapping.name.c_str()));
    for (const auto direction : {EdgeDirection::kAlong, EdgeDirection::kAgainst}) {
      ThrowIfFailed(object->PutFieldName(direction, field->c_str()));
    }
    ThrowIfFailed(array->Add(object.As<IUnknown>().get()));
  }
  return array;
}

int32_t CountOf(const ComPtr<IArray>& array) { return array ? Ask(array, &IArray::GetCount) : 0; }

}  // namespace

std::optional<std::u16string_view> FindStringFieldValue(std::span<const FieldDefinition> fields,
                                                        std::u16string_view name) {
  const auto definition = std::find_if(fields.begin(), fields.end(), [&](const auto& field) {
    return field.type == FormulaMode::kString && EqualsNoCase(field.name, name);
  });
  if (definition == fields.end()) return std::nullopt;
  return definition->value;
}

// For the table "net", with A = "B" and B = "net.F", the name A leads to the bare B, whose formula
// is qualified, and the result is F. A bare reference is the name of a definition and not yet a
// field, so if B had no String definition, the result would be empty.
std::optional<std::u16string> ResolveMappedField(std::span<const FieldDefinition> fields,
                                                 std::u16string_view table,
                                                 std::u16string_view name) {
  std::vector<std::u16string> seen;
  std::u16string current(name);
  while (true) {
    const std::optional<std::u16string_view> value = FindStringFieldValue(fields, current);
    if (!value) return std::nullopt;
    const std::optional<FieldReference> reference = ParseFieldReference(*value, table);
    if (!reference) return std::nullopt;
    if (reference->qualified) return reference->name;
    // Recording the name before the test catches a definition that refers to itself, such as A =
    // "A".
    seen.push_back(std::move(current));
    // A chain that comes back names nothing, however long it is.
    if (std::find(seen.begin(), seen.end(), reference->name) != seen.end()) return std::nullopt;
    current = reference->name;
  }
}

ComPtr<INetworkSourceDirections> BuildEdgeSourceDirections(const CNetworkDataDescriptor& network,
                                                           const CDirDataDescriptor& directions,
                                                           uint32_t level) {
  if (level >= network.GetLevelCount()) ThrowComError(E_INVALIDARG);
  MappingList mappings(directions.GetAttributeMapping());
  // The level's formulas must use these table names to be resolved: "streets" for level 0 and
  // "net" for the higher levels.
  const FieldList fields{level == 0 ? u"streets" : u"net", network.GetLevels()[level].attributes};
  const ComPtr<IArray> street_names = BuildStreetNameFields(fields, mappings);

  // The shield mappings are used up even when the shields fail, so that they never become mere
  // attributes; directions can do without the shields.
  const auto shields = CreateHostInstance<IShields>(kShieldsClass);
  const std::optional<std::u16string> number = mappings.Take(u"shield_num");
  const std::optional<std::u16string> shield = mappings.Take(u"shield");
  // A failure other than lack of memory is kept in the result, which decides below whether the
  // shields are attached.
  const HRESULT shields_result = ThrowIfOutOfMemory(
      BuildShields(network, fields.fields, fields.table, number, shield, *shields));

  std::u16string admin_area;
  // The parameter gives the name of a mapping, whose value then has to resolve to a field. Taking
  // it also keeps it out of the quoted attributes.
  if (const auto attribute = directions.FindParam(u"crossadminborder", u"netattribute")) {
    if (const auto value = mappings.Take(*attribute)) admin_area = fields.Resolve(*value);
  }
  const auto result = CreateHostInstance<INetworkSourceDirections>(kNetworkSourceDirectionsClass);
  ThrowIfFailed(result->PutStreetNameFields(street_names.get()));
  if (SUCCEEDED(shields_result)) ThrowIfFailed(result->PutShields(shields.As<IUnknown>().get()));
  if (!admin_area.empty()) ThrowIfFailed(result->PutAdminAreaFieldName(admin_area.c_str()));
  ComPtr<IArray> attributes;
  try {
    attributes = BuildAttributeFieldMappings(fields, mappings);
  } catch (const ComError& error) {
    // Directions can do without the attributes that they merely quote, but not without memory.
    if (error.result() == E_OUTOFMEMORY) throw;
  }
  if (attributes) ThrowIfFailed(result->PutAttributeFieldMappings(attributes.get()));
  return result;
}

ComPtr<INetworkSourceDirections> BuildJunctionSourceDirections(
    const CNetworkDataDescriptor& network, const CDirDataDescriptor& directions) {
  MappingList mappings(directions.GetJunctionAttributeMapping());
  const FieldList fields{u"junctions", network.GetJunctionAttributes()};
  const ComPtr<IArray> street_names = BuildStreetNameFields(fields, mappings);
  // Unlike in an edge source, a host failure here is not swallowed and leaves the function as a
  // ComError.
  const ComPtr<IArray> attributes = BuildAttributeFieldMappings(fields, mappings);
  // An array of attributes may exist and yet be empty, so the counts decide and not the pointers.
  if (CountOf(street_names) == 0 && CountOf(attributes) == 0) return nullptr;
  const auto result = CreateHostInstance<INetworkSourceDirections>(kNetworkSourceDirectionsClass);
  ThrowIfFailed(result->PutStreetNameFields(street_names.get()));
  if (attributes) ThrowIfFailed(result->PutAttributeFieldMappings(attributes.get()));
  return result;
}

}  // namespace jvx
