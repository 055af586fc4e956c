// The attributes that a network dataset offers, and the tables through which its value queries
// find where each attribute lies on each level: the built-in ones, the cost weights of the first
// level, and the restrictions that every level carries.

#include <algorithm>
#include <optional>

#include "base/text/compare.h"
#include "com/host_objects.h"
#include "netdataset/attribute_names.h"
#include "netdataset/attribute_parameter.h"
#include "netdataset/network_attribute.h"
#include "netdataset/network_dataset.h"
#include "netdataset/parameter_array.h"
#include "network/description/network_description.h"
#include "network/level/level.h"
#include "network/services/edge_source.h"
#include "network/time/evaluator.h"
#include "network/turn/source.h"
#include "network/weight_description.h"
#include "network/weights/info.h"
#include "values/units.h"

namespace jvx {
namespace {

// Attribute ids of the weights of a network: costs, then restrictions.
constexpr uint32_t kFirstCostAttributeId = 50;
// Costs take 50 to 99 and restrictions 100 upwards. The ids must not overlap, because
// FinishAttributeTables uses them as indexes into one table.
constexpr uint32_t kFirstRestrictionAttributeId = 100;
// These ids must agree with those in BuiltinAttributeDefinitions, as the code below recognizes the
// attributes by them.
constexpr uint32_t kTimeAttributeId = 1;
constexpr uint32_t kTrafficTimeAttributeId = 5;
constexpr uint32_t kTimeZoneAttributeId = 4;

// Weights that must not be offered again as cost attributes. "length" and "time" are read through
// built-in attributes, and "statictime" goes into the traffic fields of the time attributes.
bool IsBuiltinWeightName(std::u16string_view name) {
  for (std::u16string_view builtin : {u"length", u"time", u"statictime", u"StaticSpeed"}) {
    if (EqualsNoCase(name, builtin)) return true;
  }
  return false;
}

bool IsTimeAttribute(uint32_t id) {
  return id == kTimeAttributeId || id == kTrafficTimeAttributeId;
}

// Only the first level's fields are searched, so the description must have at least one level. The
// result points into the description; it is null for a field that is not described.
const FieldDefinition* FindFieldDef(const CNetworkDataDescriptor& description,
                                    std::u16string_view name) {
  for (const FieldDefinition& field : description.GetLevels()[0].attributes) {
    if (EqualsNoCase(field.name, name)) return &field;
  }
  return nullptr;
}

// The factor that takes an engine value in `base` units to `reported` units.
double UnitFactor(HostUnit base, HostUnit reported) {
  const HostUnitInfo* from = FindHostUnit(base);
  const HostUnitInfo* to = FindHostUnit(reported);
  // A length cannot be turned into a time, so differing kinds fail, as does a unit that the host
  // table lacks.
  if (!from || !to || from->kind != to->kind) ThrowComError(E_FAIL);
  // Each factor is the unit's size on a scale common to its kind. With 1 for seconds and 60 for
  // minutes the result is 1/60, and 120 engine seconds are reported as 2 minutes.
  return from->factor / to->factor;
}

ComPtr<IArray> MakeParameterArray() {
  return MakeCom<JVXNetworkAttributeParameterArray>().As<IArray>();
}

void AddParameter(IArray& parameters, std::u16string_view name, const Variant& value,
                  NetworkParameterUsageType usage) {
  // An empty value has no type of its own. VT_R8 makes a later PutValue convert what the host puts
  // to a double.
  const VARTYPE type = value.vt == VT_EMPTY ? VT_R8 : value.vt;
  ThrowIfFailed(parameters.Add(
      MakeCom<JVXNetworkAttributeParameter>(name, type, value, value, usage).As<IUnknown>().get()));
}

// Restrictions of either numbering of the kinds; none for any other usage.
std::optional<RestrictionKind> RestrictionKindOf(WeightUsage usage) {
  switch (static_cast<uint32_t>(usage)) {
    case 2:
    case 6:
      return RestrictionKind::kPlain;
    case 4:
    case 7:
      return RestrictionKind::kAboveLimit;
    case 5:
    case 8:
      return RestrictionKind::kBelowLimit;
    default:
      return std::nullopt;
  }
}

// The element types that use a restriction by default: those for which it changes over time.
uint32_t TimedElementMask(const CNetWeightInfoI& weight) {
  // A weight that varies over time on edges and turns but not on junctions gives 1 | 2 = 3.
  return (weight.HasTimeDependentEvaluator(ElementKind::kEdge) ? kEdgeMaskBit : 0u) |
         (weight.HasTimeDependentEvaluator(ElementKind::kTurn) ? kTurnMaskBit : 0u) |
         (weight.HasTimeDependentEvaluator(ElementKind::kJunction) ? kJunctionMaskBit : 0u);
}

}  // namespace

// The restriction weights that every level that should carry them does carry, by the same kind.
void JVXNetworkDataset::CollectEngineWeights() {
  // The first level leads: a restriction that only higher levels carry is never considered.
  CNetworkLevelI& first = *network_->BorrowLevel(0);
  for (uint32_t w = 0; w < first.GetWeightCount(); ++w) {
    const CNetWeightInfoI& weight = *first.GetWeight(w);
    // The "FT_" and "TF_" halves of a directional weight carry the directional bit, so they fall
    // to the default: the host is offered the weight that the engine pairs from them.
    const WeightUsage usage = weight.GetUsageType();
    const std::optional<RestrictionKind> kind = RestrictionKindOf(usage);
    if (!kind) continue;
    const bool edges = weight.HasEvaluator(ElementKind::kEdge);
    const bool turns = weight.HasEvaluator(ElementKind::kTurn);
    // A weight that only junctions can evaluate is not offered, since the field tables cover edges
    // and turns alone.
    if (!edges && !turns) continue;
    bool everywhere = true;
    for (uint32_t l = 1; l < network_->GetLevelCount() && everywhere; ++l) {
      CNetworkLevelI& level = *network_->BorrowLevel(l);
      // A weight with edge values must be on each level. One for turns alone is excused on a level
      // without turns, where it would have nothing to restrict.
      if (!edges && !(turns && level.GetElementCount(ElementKind::kTurn) != 0)) continue;
      const std::optional<uint32_t> found = level.FindWeight(weight.GetName());
      // The usage codes themselves must agree, not just the kinds: 2 on the first level and 6 on
      // another are both plain restrictions, yet the weight is dropped.
      everywhere = found && level.GetWeight(*found)->GetUsageType() == usage;
    }
    if (!everywhere) continue;
    const std::optional<double> soft = weight.GetExtraValue();
    // The position in restrictions_ is the `usage` that the field definitions store and also the
    // offset of the attribute's id, so the order must stay as it is once attributes are built.
    restrictions_.push_back({.name = std::u16string(weight.GetName()),
                             .kind = *kind,
                             .use_by_default = weight.GetFlag(),
                             .element_mask = TimedElementMask(weight),
                             .soft = soft.has_value(),
                             .soft_factor = soft.value_or(1),
                             .edges = edges,
                             .turns = turns,
                             .parameter_pending = true,
                             .parameter = nullptr});
  }
}

// Finds the weight of an attribute on every level and appends one entry to edge_fields_. `usage`
// is an index into restrictions_, or -1 for other attributes. The result is 1 if a value depends
// on time and 0 if none does; no result means that the edges cannot supply the attribute, and then
// nothing has been appended.
std::optional<uint32_t> JVXNetworkDataset::BuildEdgeFieldDef(uint32_t definition, int32_t usage) {
  const AttributeDefinition& attribute = definitions_[definition];
  AttributeFieldDef field;
  field.definition = definition;
  field.factor = attribute.factor;
  field.usage = usage;
  uint32_t flags = 0;
  // Restrictions are marked special too but still read a weight, so a usage of 0 or more leads
  // here as well.
  if (!attribute.special || usage >= 0) {
    bool has_traffic = false;
    for (const NetworkLevelRecord& level : levels_) {
      const std::optional<uint32_t> weight = level.edges->FindWeight(attribute.field_name);
      // A single level without the weight rules out the attribute, because a query may need the
      // value on any level.
      if (!weight) return std::nullopt;
      field.fields.push_back(*weight);
      flags |= level.edges->IsWeightTimeDependent(*weight);
      if (usage < 0 && IsTimeAttribute(attribute.id)) {
        const std::optional<uint32_t> static_time = level.edges->FindWeight(u"statictime");
        // A level without "statictime" repeats its ordinary weight, which keeps traffic_fields
        // parallel to fields. With ordinary weights 4, 4, 4 and "statictime" at 7 on levels 0 and
        // 2, the result is 7, 4, 7.
        field.traffic_fields.push_back(static_time.value_or(*weight));
        if (static_time) {
          flags |= level.edges->IsWeightTimeDependent(*static_time);
          has_traffic |= level.level == 0;
        }
      }
    }
    // Only a "statictime" on level 0 makes the second list count; one found on higher levels alone
    // is discarded.
    if (!has_traffic) field.traffic_fields.clear();
  } else {
    if (attribute.id == kTimeZoneAttributeId) {
      for (const NetworkLevelRecord& level : levels_) {
        if (!level.edges->HasTimeZones()) return std::nullopt;
      }
    }
    // The special id fills the slot of a weight index on every level: road class over three levels
    // gives 100002 three times.
    field.fields.assign(levels_.size(), static_cast<uint32_t>(attribute.special_field));
  }
  edge_fields_.push_back(std::move(field));
  // Matched by name rather than id, because a cost weight called "TrafficTime" takes the place of
  // the built-in attribute.
  if (flags != 0 && EqualsNoCase(attribute.name, u"TrafficTime")) traffic_attribute_ = attribute.id;
  return flags;
}

// The counterpart for turns, with the same meaning of `usage` and result. It is more lenient: one
// level with the weight is enough, and the others get kNoField. If only level 1 of two has it, at
// index 3, the fields are kNoField, 3.
std::optional<uint32_t> JVXNetworkDataset::BuildTurnFieldDef(uint32_t definition, int32_t usage) {
  const AttributeDefinition& attribute = definitions_[definition];
  AttributeFieldDef field;
  field.definition = definition;
  field.factor = attribute.factor;
  field.usage = usage;
  uint32_t flags = 0;
  CTurnSourceI& turns = *turn_source_.turns;
  if (!attribute.special || usage >= 0) {
    bool found_any = false;
    for (uint32_t l = 0; l < network_->GetLevelCount(); ++l) {
      std::optional<CTurnSourceI::TurnWeight> weight;
      // Turn weights are looked up only on levels that have turns, and only in a turn source in
      // its current state.
      if (network_->BorrowLevel(l)->GetElementCount(ElementKind::kTurn) != 0 &&
          turns.GetSourceState() == TurnSourceState::kCurrent) {
        weight = turns.FindTurnWeight(l, attribute.field_name);
      }
      // A weight that the level keeps for its edges alone gives its turns nothing to read.
      if (weight && !weight->has_turn_values) weight.reset();
      field.fields.push_back(weight ? weight->index : AttributeFieldDef::kNoField);
      if (weight) {
        found_any = true;
        flags |= turns.GetTurnWeightKind(l, weight->index) != kNoTimeStep;
      }
    }
    // Over a legacy turns file a restriction still stands for its prohibited turns.
    const bool legacy = turn_source_.turns->GetSourceState() == TurnSourceState::kLegacy;
    // The entry is then kept with kNoField on each level. A cost has no such meaning without
    // values and is left out.
    if (!found_any && !(usage >= 0 && legacy)) return std::nullopt;
  } else {
    // Of the special values, turns can supply only the time zone; road class and hierarchy come
    // from edges alone.
    if (attribute.id != kTimeZoneAttributeId || !turns.HasTimeZones()) return std::nullopt;
    flags = 1;
    field.fields.assign(levels_.size(), static_cast<uint32_t>(attribute.special_field));
  }
  turn_fields_.push_back(std::move(field));
  return flags;
}

// The units that the description reports an attribute in, and the factor from the engine's.
void JVXNetworkDataset::ResolveUnits(AttributeDefinition& attribute, bool builtin) {
  HostUnit base = HostUnit::kUnknown;
  if (builtin) {
    // The engine's own units for the built-in weights: miles for length, seconds for time.
    // Built-in attributes on other fields keep the units and factor of their definition.
    if (EqualsNoCase(attribute.field_name, u"length")) base = HostUnit::kMiles;
    if (EqualsNoCase(attribute.field_name, u"time")) base = HostUnit::kSeconds;
    if (base == HostUnit::kUnknown) return;
  }
  const FieldDefinition* described = FindFieldDef(*description_, attribute.field_name);
  if (!builtin) {
    // A cost weight has no fixed engine unit, so its description must name one; without it the
    // build fails.
    if (!described || described->units == HostUnit::kUnknown) ThrowComError(E_FAIL);
    const HostUnitInfo* unit = FindHostUnit(described->units);
    if (!unit) ThrowComError(E_FAIL);
    // Any kind but time is tried as a length in miles, and UnitFactor throws if it is not one.
    base = unit->kind == HostUnitKind::kTime ? HostUnit::kSeconds : HostUnit::kMiles;
  }
  // Reached without a described unit only for a built-in weight, which then keeps the units and
  // factor of its definition.
  if (!described || described->units == HostUnit::kUnknown) return;
  attribute.factor = UnitFactor(base, described->units);
  attribute.units = static_cast<uint32_t>(described->units);
}

void JVXNetworkDataset::BuildNetworkAttributes() {
  // Must come first: the mask below and the restriction attributes are taken from restrictions_.
  CollectEngineWeights();
  CNetworkLevelI& first = *network_->BorrowLevel(0);
  std::vector<std::u16string> cost_weights;
  for (uint32_t w = 0; w < first.GetWeightCount(); ++w) {
    const CNetWeightInfoI& weight = *first.GetWeight(w);
    if (weight.GetUsageType() == WeightUsage::kCost && !IsBuiltinWeightName(weight.GetName())) {
      cost_weights.emplace_back(weight.GetName());
    }
  }
  // Cost ids would run into the restrictions' from the fifty-first on.
  if (cost_weights.size() > kFirstRestrictionAttributeId - kFirstCostAttributeId) {
    ThrowComError(E_FAIL);
  }
  // The built-in attribute gives way to a cost weight of the same name, so that the host does not
  // see two.
  const bool traffic_time_wanted =
      network_->HasTimeDependentData() &&
      std::none_of(cost_weights.begin(), cost_weights.end(),
                   [](const std::u16string& name) { return EqualsNoCase(name, u"TrafficTime"); });
  // The element kinds on which at least one restriction changes over time; `add` merges them into
  // the time attributes.
  uint32_t restriction_mask = 0;
  for (const AttributeUsageRecord& record : restrictions_) restriction_mask |= record.element_mask;

  const auto attributes = CreateHostInstance<IArray>(kArrayClass);
  // Builds one attribute completely or leaves no trace of it in the tables. False means that the
  // network lacks it, which callers may ignore: the ids of later attributes do not move up to fill
  // the gap.
  const auto add = [&](AttributeDefinition attribute, bool builtin, int32_t usage,
                       const ComPtr<IArray>& parameters, SpeedTableLinks links) -> bool {
    // Restrictions are skipped, as they have no unit and ResolveUnits would throw for one that is
    // not described.
    if (builtin || usage < 0) ResolveUnits(attribute, builtin);
    const size_t edges_before = edge_fields_.size();
    const size_t turns_before = turn_fields_.size();
    // Pushed before it is known to be usable, because the field builders read the definition by
    // its index.
    definitions_.push_back(attribute);
    const uint32_t index = static_cast<uint32_t>(definitions_.size() - 1);
    bool has_elements = false;
    if (usage < 0 || restrictions_[usage].edges) {
      if (const auto flags = BuildEdgeFieldDef(index, usage)) {
        has_elements = true;
        // A restriction's mask already comes from TimedElementMask, so only costs and built-in
        // attributes gain bits here.
        if (*flags != 0 && usage < 0) definitions_[index].element_mask |= kEdgeMaskBit;
      }
    }
    if (usage < 0 || restrictions_[usage].turns) {
      if (const auto flags = BuildTurnFieldDef(index, usage)) {
        has_elements = true;
        if (*flags != 0 && usage < 0) definitions_[index].element_mask |= kTurnMaskBit;
      }
    }
    const bool hierarchy = attribute.usage_type == 3;
    // A hierarchy ranks levels against each other, so a network with a single level does not offer
    // one.
    if (!has_elements || (hierarchy && levels_.size() < 2)) {
      // Undoes whatever the builders appended, so that no field entry refers to the definition
      // removed next.
      edge_fields_.resize(edges_before);
      turn_fields_.resize(turns_before);
      definitions_.pop_back();
      // The network cannot do without a length: it does not open.
      if (attribute.required) ThrowComError(E_FAIL);
      return false;
    }
    // The stored copy has the mask bits set above, which the parameter `attribute` lacks. The
    // reference holds until definitions_ grows again.
    AttributeDefinition& kept = definitions_[index];
    // Built-in time attributes are known by id, costs by their reported unit: one in minutes, code
    // 21, counts as time.
    const bool time_weight =
        builtin ? IsTimeAttribute(kept.id) : usage < 0 && kept.units >= 20 && kept.units <= 23;
    if (time_weight) {
      // Has to precede the creation of the object, which receives the mask as a value.
      kept.element_mask |= restriction_mask;
      marked_attributes_.push_back(kept.id);
    }
    const auto object = MakeCom<JVXNetworkAttribute>(
        NetworkAttributeFields{
            .id = static_cast<int32_t>(kept.id),
            .name = kept.name,
            .data_type = static_cast<NetworkAttributeDataType>(kept.data_type),
            .usage_type = static_cast<NetworkAttributeUsageType>(kept.usage_type),
            .units = static_cast<int32_t>(kept.units),
            .use_by_default = kept.use_by_default,
            .element_mask = kept.element_mask},
        parameters.get(), std::move(links));
    ThrowIfFailed(attributes->Add(object.As<IUnknown>().get()));
    if (hierarchy) hierarchy_attribute_ = object.As<INetworkAttribute>();
    return true;
  };

  // Iterates by copy, as the shared definitions are constant while mask, units and factor are
  // filled in for this network.
  for (AttributeDefinition attribute : BuiltinAttributeDefinitions()) {
    if (attribute.id == kTrafficTimeAttributeId && !traffic_time_wanted) continue;
    attribute.element_mask = 0;
    const auto parameters = MakeParameterArray();
    SpeedTableLinks links;
    // Time alone gets the speed parameters and the links to the speed tables; TrafficTime has
    // neither.
    if (attribute.id == kTimeAttributeId) links = SpeedParameters(*parameters);
    add(std::move(attribute), /*builtin=*/true, -1, parameters, std::move(links));
  }
  for (uint32_t j = 0; j < cost_weights.size(); ++j) {
    AttributeDefinition attribute = CostAttributeTemplate();
    // The id follows the position in cost_weights: the third weight gets 50 + 2 = 52 even if the
    // second was not added.
    attribute.id = kFirstCostAttributeId + j;
    attribute.name = attribute.field_name = cost_weights[j];
    add(std::move(attribute), /*builtin=*/false, -1, MakeParameterArray(), {});
  }
  for (uint32_t k = 0; k < restrictions_.size(); ++k) {
    const AttributeUsageRecord& record = restrictions_[k];
    AttributeDefinition attribute = RestrictionAttributeTemplate();
    attribute.id = kFirstRestrictionAttributeId + k;
    attribute.name = attribute.field_name = record.name;
    attribute.use_by_default = record.use_by_default;
    attribute.element_mask = record.element_mask;
    const auto parameters = MakeParameterArray();
    // A limit needs a value to compare with. The parameter bears the restriction's name and stays
    // empty until the host puts one.
    if (record.kind != RestrictionKind::kPlain) {
      AddParameter(*parameters, record.name, Variant(), NetworkParameterUsageType::kGeneral);
    }
    if (record.soft) {
      AddParameter(*parameters, u"SoftRestrictionFactor", Variant(record.soft_factor),
                   NetworkParameterUsageType::kRestriction);
    }
    // Passing `k` as the usage ties the fields to restrictions_[k], whose id is 100 + k.
    add(std::move(attribute), /*builtin=*/false, static_cast<int32_t>(k), parameters, {});
  }
  // The array is published only after the lookup tables have been completed from it.
  FinishAttributeTables(*attributes);
  attributes_array_ = attributes;
}

// Time's parameters: one speed for each road group, which the host may change.
SpeedTableLinks JVXNetworkDataset::SpeedParameters(IArray& parameters) {
  CNetworkLevelI& first = *network_->BorrowLevel(0);
  SpeedTableLinks links{.network = network_,
                        .speeds = first.GetWorkingRoadGroups(),
                        .default_speeds = first.GetDefaultRoadGroups(),
                        .comparer = nullptr};
  // Without speed tables Time has no parameters, and the empty links say so to the attribute.
  if (!links.has_tables()) return {};
  // Created once and then shared by later calls on this dataset.
  if (!comparer_) comparer_ = MakeCounted<CRoadGroupsComparer>(links.speeds, links.default_speeds);
  links.comparer = comparer_;
  for (uint32_t group = 0; group < links.speeds->GetCount(); ++group) {
    const std::optional<float> speed = links.speeds->GetValue(group);
    const std::optional<float> stored = links.default_speeds->GetValue(group);
    // Failing instead of skipping a group keeps each parameter's position equal to its road
    // group's number.
    if (!speed || !stored) ThrowComError(E_FAIL);
    // The value is the working speed and the default is the stored one, so the host can see what
    // has been changed.
    const auto parameter = MakeCom<JVXNetworkAttributeParameter>(
        links.speeds->GetName(group), VT_R4, Variant(*speed), Variant(*stored),
        NetworkParameterUsageType::kGeneral);
    ThrowIfFailed(parameters.Add(parameter.As<IUnknown>().get()));
  }
  return links;
}

void JVXNetworkDataset::FinishAttributeTables(IArray& attributes) {
  const int32_t count = Ask(&attributes, &IArray::GetCount);
  // Sized once before the loop, so the references to entries taken below stay valid.
  attributes_.resize(count);
  for (int32_t i = 0; i < count; ++i) {
    NetworkAttributeEntry& entry = attributes_[i];
    entry.attribute = Ask(&attributes, &IArray::GetElement, i).As<INetworkAttribute>();
    const int32_t id = Ask(entry.attribute, &INetworkAttribute::GetID);
    // A sparse table from id to array position, with -1 for unused ids. Attributes 1, 50 and 100
    // alone give 101 slots, of which slot 50 holds 1.
    if (id >= std::ssize(attribute_ids_)) attribute_ids_.resize(id + 1, -1);
    attribute_ids_[id] = i;
  }
  const auto link = [&](std::vector<AttributeFieldDef>& fields, bool edges) {
    for (int32_t f = 0; f < std::ssize(fields); ++f) {
      // Goes from field entry to definition to id to attribute, and stores the entry's index
      // there, so that a query reaches its fields without a search.
      const AttributeDefinition& definition = definitions_[fields[f].definition];
      const int32_t entry = attribute_ids_[definition.id];
      if (entry < 0) continue;
      (edges ? attributes_[entry].edge_field : attributes_[entry].turn_field) = f;
      attributes_[entry].timeless = definition.id == kTimeAttributeId;
    }
  };
  // Both passes are needed, as an attribute may have values on edges, on turns or on both.
  link(edge_fields_, true);
  link(turn_fields_, false);
}

}  // namespace jvx
