// The dataset's helper: levels and sources for the objects that the dataset hands out, the binding
// of elements, and attribute values of edges, junctions and turns. The value reads allocate
// nothing; only the first test of a limited restriction looks its parameter up.

#include <algorithm>
#include <array>
#include <limits>
#include <optional>
#include <span>

#include "base/checked.h"
#include "base/exception.h"
#include "host/api/errors.h"
#include "netdataset/edge_attribute_evaluator.h"
#include "netdataset/element_base.h"
#include "netdataset/network_dataset.h"
#include "network/road_groups/road_group_calc.h"
#include "network/road_groups/road_groups.h"
#include "network/services/edge_source.h"
#include "network/services/junction_source.h"
#include "network/turn/source.h"
#include "network/weights/evaluator.h"
#include "tables/table.h"

namespace jvx {
namespace {

// Engine values become the attribute's data type; 0x80042289 has been ruled out before.
HRESULT StoreAttributeValueVariant(NetworkAttributeDataType type, double value, VARIANT* out) {
  return jvx::StoreAttributeValueVariant(value, type, out);
}

constexpr FractionSpan kWholeEdge = {0, 1};

void StoreBool(bool value, VARIANT* out) {
  out->vt = VT_BOOL;
  out->boolVal = ToVariantBool(value);
}

void StoreValidity(const TimedValue& value, ValidityInterval* validity) {
  if (validity) *validity = {value.valid_from, value.valid_to};
}

// The raw road group of an edge of a level without road-group calculation.
constexpr int32_t kNoRoadGroup = -1;

// The engine's road classes in the order of the host's.
uint32_t HostRoadClass(int32_t raw) {
  constexpr uint32_t kHostClasses[] = {3, 4, 2, 1, 5, 0, 6};
  return raw >= 0 && raw < 7 ? kHostClasses[raw] : 0;
}

// A boolean parameter counts as 1 or 0.
std::optional<double> ParameterNumber(const VARIANT& value) {
  if (value.vt == VT_BOOL) return value.boolVal ? 1.0 : 0.0;
  return PlainNumberOf(value);
}

// Marks the edges, of those not yet marked, for which the weight times `factor` is other than 0,
// reading the weight for all of them at once; false, with nothing read or marked, where some edge
// may lack a value.
bool ReadRestrictionsOfEdges(const StaticEdgeWeight& weight, double factor,
                             std::span<const DirectedEdge> edges, std::span<uint8_t> restricted) {
  // In pieces that fit on the stack: a star has a handful of edges.
  constexpr size_t kPiece = 32;
  std::array<DirectedEdge, kPiece> unmarked;
  std::array<size_t, kPiece> unmarked_at;
  std::array<double, kPiece> values;
  for (size_t start = 0; start < edges.size();) {
    size_t count = 0;
    for (; start < edges.size() && count < kPiece; ++start) {
      if (restricted[start]) continue;
      unmarked[count] = edges[start];
      unmarked_at[count++] = start;
    }
    if (!weight.ReadAll(std::span(unmarked).first(count), std::span(values).first(count))) {
      return false;
    }
    for (size_t i = 0; i < count; ++i) {
      restricted[unmarked_at[i]] = values[i] * factor != 0.0 ? 1 : 0;
    }
  }
  return true;
}

// StaticWeightOf for a weight that the level has not been asked for yet.
[[gnu::noinline]] const StaticEdgeWeight* FindStaticWeight(NetworkLevelRecord& level,
                                                           uint32_t weight) {
  std::vector<StaticEdgeWeight>& found = level.static_weights;
  const StaticEdgeWeight resolved = level.edges->FindStaticEdgeWeight(weight);
  if (!resolved) return nullptr;
  if (weight >= found.size()) found.resize(size_t{weight} + 1);
  found[weight] = resolved;
  return &found[weight];
}

// The weight of the level for reads without a time; null where the level reads it another way.
// Found once, then read at every value of the weight.
inline const StaticEdgeWeight* StaticWeightOf(NetworkLevelRecord& level, uint32_t weight) {
  const std::vector<StaticEdgeWeight>& found = level.static_weights;
  if (weight < found.size() && found[weight]) return &found[weight];
  return FindStaticWeight(level, weight);
}

// The fields whose values the dataset makes rather than reads from a weight.
bool IsSpecialField(uint32_t id) {
  switch (static_cast<SpecialFieldId>(id)) {
    case SpecialFieldId::kRoadClass:
    case SpecialFieldId::kHierarchy:
    case SpecialFieldId::kTimeZoneID:
      return true;
    default:
      return false;
  }
}

}  // namespace

int32_t JVXNetworkDataset::ReadEdgeRoadGroup(NetworkLevelRecord& level, DirectedEdge edge) {
  if (!level.road_groups || !level.table) return kNoRoadGroup;
  if (!level.road_groups->HasGroups()) return static_cast<int32_t>(RoadClass::kOther);
  const EdgeTableRecord row = level.edges->GetEdgeRecord(edge);
  const std::optional<RecordPosition> position = level.table->GetIDCracker().SplitID(row.record_id);
  const Counted<IM::CSTRecordI> record =
      position ? ReadRecord(*level.table, *position, level.road_group_fields) : nullptr;
  // A record that the table lacks, or whose value the groups need and cannot be read, has no
  // road class: it is not of the rest.
  if (!record) ThrowComError(E_FAIL);
  const std::optional<RoadClass> group = level.road_groups->GetGroupOfRecord(*record);
  if (!group) ThrowComError(E_FAIL);
  return static_cast<int32_t>(*group);
}

NetworkLevelRecord& JVXNetworkDataset::EdgeLevel(uint32_t source_id) {
  if ((source_id & ~kSourceLevelMask) != 0 || source_id >= levels_.size()) {
    ThrowComError(kErrorBadSourceId);
  }
  return levels_[source_id];
}

const NetworkAttributeEntry& JVXNetworkDataset::Attribute(int32_t id) const {
  if (id < 0 || id >= std::ssize(attribute_ids_) || attribute_ids_[id] < 0) {
    ThrowComError(kErrorAttributeIdNotMapped);
  }
  return attributes_[attribute_ids_[id]];
}

NetworkAttributeDataType JVXNetworkDataset::DataTypeOf(const NetworkAttributeEntry& entry) {
  NetworkAttributeDataType type{};
  ThrowIfFailed(entry.attribute->GetDataType(&type));
  return type;
}

uint32_t JVXNetworkDataset::EdgeFieldOf(const AttributeFieldDef& field, uint32_t level) const {
  if (!field.traffic_fields.empty() && comparer_ && comparer_->AreEqual()) {
    return field.traffic_fields[level];
  }
  return field.fields[level];
}

bool JVXNetworkDataset::ApplyRestrictionTest(const AttributeFieldDef& field, double value) {
  if (field.usage < 0) return value != 0.0;
  AttributeUsageRecord& usage = restrictions_[field.usage];
  if (usage.kind == RestrictionKind::kPlain) return value != 0.0;
  if (!usage.parameter && usage.parameter_pending) {
    usage.parameter_pending = false;
    ComPtr<INetworkAttribute> attribute;
    ThrowIfFailed(GetAttributeByName(usage.name.c_str(), attribute.Put()));
    const auto parameters =
        Ask(attribute.As<INetworkAttribute2>(), &INetworkAttribute2::GetParameters);
    const int32_t count = parameters ? Ask(parameters, &IArray::GetCount) : 0;
    for (int32_t i = 0; i < count; ++i) {
      const auto parameter =
          Ask(parameters, &IArray::GetElement, i).As<INetworkAttributeParameter2>();
      if (Ask(parameter, &INetworkAttributeParameter2::GetParameterUsageType) ==
          NetworkParameterUsageType::kGeneral) {
        usage.parameter = parameter.As<INetworkAttributeParameter>();
        break;
      }
    }
  }
  if (!usage.parameter) return false;
  // The host may change the limit at any time: read it each time.
  Variant limit;
  ThrowIfFailed(usage.parameter->GetValue(&limit));
  const std::optional<double> parameter = ParameterNumber(limit);
  if (!parameter) return false;
  return usage.kind == RestrictionKind::kAboveLimit ? value > *parameter : *parameter > value;
}

HRESULT JVXNetworkDataset::GetNetworkLevelCount(uint32_t* out) {
  return HandOut(out, static_cast<uint32_t>(levels_.size()));
}

HRESULT JVXNetworkDataset::GetLevelNumber(int32_t level_index, uint32_t* out) {
  if (!out) return E_POINTER;
  if (level_index < 0 || level_index >= std::ssize(levels_)) return E_INVALIDARG;
  return HandOut(out, levels_[level_index].level);
}

HRESULT JVXNetworkDataset::GetEdgeSource(uint32_t source_id, Counted<CEdgeSourceI>* out) {
  if (!out) return E_POINTER;
  return Guard([&] {
    *out = EdgeLevel(source_id).edges;
    return S_OK;
  });
}

HRESULT JVXNetworkDataset::GetJunctionSource(Counted<CJunctionSourceI>* out) {
  if (!out) return E_POINTER;
  *out = junction_source_.junctions;
  return S_OK;
}

HRESULT JVXNetworkDataset::GetTurnSource(Counted<CTurnSourceI>* out) {
  if (!out) return E_POINTER;
  *out = turn_source_.turns;
  return S_OK;
}

HRESULT JVXNetworkDataset::CreateEdgeElement(INetworkElement** out) {
  return HandOutMade(out, kNetworkElementIid, [&] {
    if (!services_.elements.edge) ThrowComError(E_NOTIMPL);
    return services_.elements.edge(*this);
  });
}

HRESULT JVXNetworkDataset::CreateJunctionElement(INetworkElement** out) {
  return HandOutMade(out, kNetworkElementIid, [&] {
    if (!services_.elements.junction) ThrowComError(E_NOTIMPL);
    return services_.elements.junction(*this, junction_source_.junctions, junction_source_.id);
  });
}

HRESULT JVXNetworkDataset::CreateTurnElement(INetworkElement** out) {
  return HandOutMade(out, kNetworkElementIid, [&] {
    if (!services_.elements.turn) ThrowComError(E_NOTIMPL);
    return services_.elements.turn(*this, turn_source_.turns, turn_source_.id);
  });
}

HRESULT JVXNetworkDataset::GetEdgeCostValue(uint32_t source_id, DirectedEdge edge,
                                            int32_t attribute, const TimeQuery& when,
                                            FractionSpan span, const AdjustmentReference* context,
                                            VARIANT* value, ValidityInterval* validity) {
  if (!value) return E_POINTER;
  if (validity) *validity = {};
  return Guard([&] {
    NetworkLevelRecord& level = EdgeLevel(source_id);
    const NetworkAttributeEntry& entry = Attribute(attribute);
    const NetworkAttributeDataType type = DataTypeOf(entry);
    if (entry.edge_field < 0) return StoreAttributeValueVariant(type, 0, value);
    const AttributeFieldDef& field = edge_fields_[entry.edge_field];
    const uint32_t weight = EdgeFieldOf(field, source_id);
    const TimeQuery at = entry.timeless ? TimeQuery{} : when;
    const Stretch stretch = {span.from * kEdgeEnd, span.to * kEdgeEnd};
    // The host's adjustments are in the unit of the attribute, which the weight's value reaches
    // through the field's factor.
    std::optional<AdjustmentReference> adjustments;
    if (context) {
      adjustments = *context;
      adjustments->unit_factor = field.factor;
    }
    const TimedValue result =
        adjustments ? level.edges->GetAdjustedEdgeValue(edge, weight, at, stretch, *adjustments)
                    : level.edges->GetEdgeValue(edge, weight, at, stretch);
    StoreValidity(result, validity);
    if (result.no_value) {
      value->vt = VT_NULL;
      return S_OK;
    }
    return StoreAttributeValueVariant(type, result.value * field.factor, value);
  });
}

// Inline: a search reads a value edge after edge, and the call's frame was a fifth of the read.
[[gnu::always_inline]] inline EdgeDescriptorReading JVXNetworkDataset::ReadEdgeDescriptor(
    NetworkLevelRecord& level, uint32_t source_id, const NetworkAttributeEntry& entry,
    DirectedEdge edge, const TimeQuery& when, const FractionSpan& span,
    ValidityInterval* validity) {
  using Kind = EdgeDescriptorReading::Kind;
  if (entry.edge_field < 0) return {Kind::kTyped, 0};
  const AttributeFieldDef& field = edge_fields_[entry.edge_field];
  const uint32_t id = EdgeFieldOf(field, source_id);
  switch (static_cast<SpecialFieldId>(id)) {
    case SpecialFieldId::kRoadClass:
      return {Kind::kTyped, static_cast<double>(HostRoadClass(ReadEdgeRoadGroup(level, edge)))};
    case SpecialFieldId::kHierarchy:
      return {Kind::kTyped, static_cast<double>(static_cast<int32_t>(level.hierarchy))};
    case SpecialFieldId::kTimeZoneID:
      return {Kind::kInteger,
              static_cast<double>(static_cast<int32_t>(level.edges->GetEdgeTimeZone(edge)))};
    default:
      break;
  }
  // A value of the edge as it becomes a reading: the verdict of a restriction, else the value.
  const auto reading = [&](const TimedValue& result) -> EdgeDescriptorReading {
    StoreValidity(result, validity);
    if (result.no_value) {
      // No restriction holds where there is no value.
      return field.usage >= 0 ? EdgeDescriptorReading{Kind::kBoolean, 0} : EdgeDescriptorReading{};
    }
    const double scaled = result.value * field.factor;
    if (field.usage < 0) return {Kind::kTyped, scaled};
    // A plain restriction holds for any value but zero; only a limit needs its parameter.
    const bool holds = restrictions_[field.usage].kind == RestrictionKind::kPlain
                           ? scaled != 0.0
                           : ApplyRestrictionTest(field, scaled);
    return {Kind::kBoolean, holds ? 1.0 : 0.0};
  };
  const TimeQuery at = entry.timeless ? TimeQuery{} : when;
  if (const StaticEdgeWeight* weight =
          at.mode == TimeMode::kNoTime ? StaticWeightOf(level, id) : nullptr) {
    // What the level answers without a time, without its lookups of the weight.
    double stored = 0;
    if (!TakeValue(weight->Read(edge), &stored)) {
      return reading({.no_value = true, .sources = kStaticSource});
    }
    // The whole edge has all of its value.
    const double share = span.from == 0 && span.to == 1
                             ? 1.0
                             : StretchShare({span.from * kEdgeEnd, span.to * kEdgeEnd});
    return reading({.value = stored * share, .sources = kStaticSource});
  }
  return reading(
      level.edges->GetEdgeValue(edge, id, at, {span.from * kEdgeEnd, span.to * kEdgeEnd}));
}

HRESULT JVXNetworkDataset::GetEdgeDescriptorValue(uint32_t source_id, DirectedEdge edge,
                                                  int32_t attribute, const TimeQuery& when,
                                                  FractionSpan span, VARIANT* value,
                                                  ValidityInterval* validity) {
  if (!value) return E_POINTER;
  if (validity) *validity = {};
  return Guard([&] {
    NetworkLevelRecord& level = EdgeLevel(source_id);
    const NetworkAttributeEntry& entry = Attribute(attribute);
    const NetworkAttributeDataType type = DataTypeOf(entry);
    const EdgeDescriptorReading reading =
        ReadEdgeDescriptor(level, source_id, entry, edge, when, span, validity);
    switch (reading.kind) {
      case EdgeDescriptorReading::Kind::kTyped:
        return StoreAttributeValueVariant(type, reading.value, value);
      case EdgeDescriptorReading::Kind::kBoolean:
        StoreBool(reading.value != 0, value);
        return S_OK;
      case EdgeDescriptorReading::Kind::kInteger:
        value->vt = VT_I4;
        value->lVal = static_cast<int32_t>(reading.value);
        return S_OK;
      case EdgeDescriptorReading::Kind::kNull:
        break;
    }
    value->vt = VT_NULL;
    return S_OK;
  });
}

HRESULT JVXNetworkDataset::TestEdgeRestriction(NetworkLevelRecord& level, uint32_t source_id,
                                               const NetworkAttributeEntry& entry,
                                               DirectedEdge edge, bool* restricted) {
  const EdgeDescriptorReading reading =
      ReadEdgeDescriptor(level, source_id, entry, edge, {}, kWholeEdge, nullptr);
  switch (reading.kind) {
    case EdgeDescriptorReading::Kind::kBoolean:
      *restricted = reading.value != 0;
      return S_OK;
    case EdgeDescriptorReading::Kind::kTyped:
      switch (DataTypeOf(entry)) {
        case NetworkAttributeDataType::kBoolean:
          *restricted = reading.value != 0.0;  // NaN holds
          return S_OK;
        case NetworkAttributeDataType::kInteger:
        case NetworkAttributeDataType::kFloat:
        case NetworkAttributeDataType::kDouble:
          return E_UNEXPECTED;
      }
      return E_INVALIDARG;  // as storing the value of an unknown type answers
    case EdgeDescriptorReading::Kind::kInteger:
    case EdgeDescriptorReading::Kind::kNull:
      break;
  }
  return E_UNEXPECTED;
}

HRESULT JVXNetworkDataset::GetEdgeRestriction(uint32_t source_id, DirectedEdge edge,
                                              int32_t attribute, bool* restricted) {
  if (!restricted) return E_POINTER;
  return Guard([&] {
    NetworkLevelRecord& level = EdgeLevel(source_id);
    return TestEdgeRestriction(level, source_id, Attribute(attribute), edge, restricted);
  });
}

HRESULT JVXNetworkDataset::GetEdgeRestrictions(uint32_t source_id, DirectedEdge edge,
                                               std::span<const int32_t> attributes,
                                               bool* restricted) {
  if (!restricted) return E_POINTER;
  return Guard([&] {
    *restricted = false;
    if (attributes.empty()) return S_OK;
    NetworkLevelRecord& level = EdgeLevel(source_id);
    for (const int32_t attribute : attributes) {
      const NetworkAttributeEntry& entry = Attribute(attribute);
      // Without a value on edges, an edge has the zero of the type: a boolean never holds.
      if (entry.edge_field < 0 && DataTypeOf(entry) == NetworkAttributeDataType::kBoolean) {
        continue;
      }
      bool holds = false;
      if (const HRESULT result = TestEdgeRestriction(level, source_id, entry, edge, &holds);
          FAILED(result)) {
        return result;
      }
      if (holds) {
        *restricted = true;
        break;
      }
    }
    return S_OK;
  });
}

HRESULT JVXNetworkDataset::GetRestrictionsOfEdges(uint32_t source_id,
                                                  std::span<const DirectedEdge> edges,
                                                  std::span<const int32_t> attributes,
                                                  std::span<uint8_t> restricted, bool* stored) {
  if (restricted.size() != edges.size()) return E_INVALIDARG;
  std::fill(restricted.begin(), restricted.end(), uint8_t{0});
  bool from_weights = true;
  if (stored) *stored = false;
  if (attributes.empty() || edges.empty()) return S_OK;
  if ((source_id & ~kSourceLevelMask) != 0 || source_id >= levels_.size()) return S_FALSE;
  NetworkLevelRecord& level = levels_[source_id];
  // An attribute that holds for an edge leaves the later ones untested for it, as edge by edge.
  for (const int32_t attribute : attributes) {
    if (attribute < 0 || attribute >= std::ssize(attribute_ids_) || attribute_ids_[attribute] < 0) {
      return S_FALSE;
    }
    const NetworkAttributeEntry& entry = attributes_[attribute_ids_[attribute]];
    if (entry.edge_field < 0) {
      // Without a value on edges a boolean never holds; any other type, or a type that cannot be
      // read, is left to the edge-by-edge test, which reports its failure.
      NetworkAttributeDataType type{};
      if (SUCCEEDED(entry.attribute->GetDataType(&type)) &&
          type == NetworkAttributeDataType::kBoolean) {
        continue;
      }
      return S_FALSE;
    }
    const AttributeFieldDef& field = edge_fields_[entry.edge_field];
    if (field.usage >= 0 && restrictions_[field.usage].kind != RestrictionKind::kPlain) {
      return S_FALSE;
    }
    try {
      // A plain restriction of a stored weight holds where the edge has a value other than 0, as
      // ReadEdgeDescriptor reads it; the weight is found once for all the edges.
      const uint32_t id = EdgeFieldOf(field, source_id);
      const StaticEdgeWeight* weight =
          field.usage >= 0 && !IsSpecialField(id) ? StaticWeightOf(level, id) : nullptr;
      if (weight && ReadRestrictionsOfEdges(*weight, field.factor, edges, restricted)) continue;
      for (size_t i = 0; i < edges.size(); ++i) {
        if (restricted[i]) continue;
        bool holds = false;
        if (weight) {
          double stored = 0;
          holds = TakeValue(weight->Read(edges[i]), &stored) && stored * field.factor != 0.0;
        } else if (TestEdgeRestriction(level, source_id, entry, edges[i], &holds) != S_OK) {
          return S_FALSE;
        }
        restricted[i] = holds ? 1 : 0;
      }
      if (!weight) from_weights = false;
    } catch (...) {
      return S_FALSE;
    }
  }
  if (stored) *stored = from_weights;
  return S_OK;
}

HRESULT JVXNetworkDataset::GetStoredValuesVersion(uint32_t* version) {
  if (!version) return E_POINTER;
  if (!network_) return E_UNEXPECTED;
  *version = network_->GetFlushCount();
  return S_OK;
}

HRESULT JVXNetworkDataset::GetEdgeFieldState(uint32_t source_id, DirectedEdge edge,
                                             int32_t attribute, uint32_t* out) {
  if (!out) return E_POINTER;
  return Guard([&] {
    const NetworkAttributeEntry& entry = Attribute(attribute);
    if (entry.edge_field < 0) return HandOut(out, 0u);
    NetworkLevelRecord& level = EdgeLevel(source_id);
    const uint32_t weight = EdgeFieldOf(edge_fields_[entry.edge_field], source_id);
    if (weight >= level.edges->GetWeightCount()) return HandOut(out, 0u);
    return HandOut(out, static_cast<uint32_t>(level.edges->GetWeightFlag(edge, weight)));
  });
}

HRESULT JVXNetworkDataset::GetJunctionValue(const MacroJunction&, int32_t attribute,
                                            VARIANT* value) {
  if (!value) return E_POINTER;
  return Guard(
      [&] { return StoreAttributeValueVariant(DataTypeOf(Attribute(attribute)), 0, value); });
}

HRESULT JVXNetworkDataset::GetTurnValue(const TurnRecord& turn, int32_t attribute,
                                        const TimeQuery& when, VARIANT* value,
                                        ValidityInterval* validity) {
  if (!value) return E_POINTER;
  if (validity) *validity = {};
  return Guard([&] {
    const NetworkAttributeEntry& entry = Attribute(attribute);
    const NetworkAttributeDataType type = DataTypeOf(entry);
    if (entry.turn_field < 0) return StoreAttributeValueVariant(type, 0, value);
    const AttributeFieldDef& field = turn_fields_[entry.turn_field];
    // A turn without a row is one that a legacy turns file prohibits.
    if (!turn.HasRow()) return StoreAttributeValueVariant(type, field.usage >= 0, value);
    const uint32_t id = field.fields.at(turn.data_level);
    if (id == static_cast<uint32_t>(SpecialFieldId::kTimeZoneID)) {
      value->vt = VT_I4;
      value->lVal = static_cast<int32_t>(Turns().GetTurnTimeZone(turn));
      return S_OK;
    }
    // A level without the weight has no value for its turns: the zero of the type.
    if (id == AttributeFieldDef::kNoField) {
      return StoreAttributeValueVariant(type, 0, value);
    }
    const TimedValue result = Turns().GetTurnWeightValue(turn, id, when);
    StoreValidity(result, validity);
    const bool plain_restriction =
        field.usage >= 0 && restrictions_[field.usage].kind == RestrictionKind::kPlain;
    const double stored = result.no_value ? 0 : result.value;
    if (result.no_value && !plain_restriction) {
      return StoreAttributeValueVariant(type, 0, value);
    }
    const double scaled = stored * field.factor;
    if (field.usage >= 0) {
      StoreBool(ApplyRestrictionTest(field, scaled), value);
      return S_OK;
    }
    return StoreAttributeValueVariant(type, scaled, value);
  });
}

HRESULT JVXNetworkDataset::GetTurnFieldState(const TurnRecord& turn, int32_t attribute,
                                             uint32_t* out) {
  if (!out) return E_POINTER;
  if (!turn.HasRow()) return HandOut(out, 0u);
  return Guard([&] {
    const NetworkAttributeEntry& entry = Attribute(attribute);
    if (entry.turn_field < 0) return HandOut(out, 0u);
    const uint32_t id = turn_fields_[entry.turn_field].fields.at(turn.data_level);
    if (id == AttributeFieldDef::kNoField) return HandOut(out, 0u);
    return HandOut(out, static_cast<uint32_t>(Turns().GetTurnWeightFlag(turn, id)));
  });
}

HRESULT JVXNetworkDataset::BindEdgeElement(uint32_t source_id, const EdgePartRecord& part,
                                           const Counted<CForwardStarAdjustmentsContainer>& context,
                                           INetworkElement* element) {
  if (!element) return E_POINTER;
  const auto binding = BindingOf<IJVXNetworkEdge>(element);
  if (!binding) return E_FAIL;
  return Guard([&] {
    const EdgeIdentity id =
        EdgeLevel(source_id).edges->EIDFromDirectedEdge(part.edge, part.against);
    return binding->SetElement(source_id, id.eid,
                               id.against() ? EdgeDirection::kAgainst : EdgeDirection::kAlong, part,
                               context);
  });
}

HRESULT JVXNetworkDataset::BindJunctionElement(
    const MacroJunction& junction, const Counted<CForwardStarAdjustmentsContainer>& context,
    INetworkElement* element) {
  if (!element) return E_POINTER;
  const auto binding = BindingOf<IJVXNetworkJunction>(element);
  if (!binding) return E_NOINTERFACE;
  return binding->SetElementFromRecord(junction, context);
}

HRESULT JVXNetworkDataset::BindTurnElementEdges(const CEdgeCursor* edges,
                                                INetworkElement* element) {
  if (!edges || !element) return E_POINTER;
  const auto binding = BindingOf<IJVXNetworkTurn>(element);
  if (!binding) return E_NOINTERFACE;
  return binding->SetElementFromEdges(edges);
}

HRESULT JVXNetworkDataset::BindTurnElementRecord(const TurnRecord& turn, INetworkElement* element) {
  if (!element) return E_POINTER;
  const auto binding = BindingOf<IJVXNetworkTurn>(element);
  if (!binding) return E_NOINTERFACE;
  return binding->SetElementFromRecord(turn);
}

HRESULT JVXNetworkDataset::GetTimeZoneState(uint8_t* in_use, uint32_t* state) {
  if (!in_use || !state) return E_POINTER;
  *in_use = time_zones_in_use_;
  if (time_zones_in_use_) *state = 4;
  return S_OK;
}

HRESULT JVXNetworkDataset::DecodeEdgeEID(uint32_t eid, EdgeDirection direction, uint32_t* level,
                                         EdgePartRecord* part) {
  if (!level || !part) return E_POINTER;
  uint32_t decoded = 0;
  if (eid & 1) {
    uint32_t rest = eid >> 1;
    while (rest & 1) {
      rest >>= 1;
      ++decoded;
    }
  }
  if (decoded >= levels_.size()) return kErrorEidOutOfRange;
  return Guard([&] {
    const EdgeDirection wanted = IsEdgeDirection(direction) ? direction : EdgeDirection::kNone;
    // The directed edge found runs as wanted: its against flag need not be read again.
    const DirectedEdge edge = levels_[decoded].edges->DirectedEdgeFromEID(eid, wanted);
    *part = {.edge = edge, .against = wanted == EdgeDirection::kAgainst};
    *level = levels_[decoded].level;
    return S_OK;
  });
}

HRESULT JVXNetworkDataset::IsMarkedAttribute(uint32_t attribute, VARIANT_BOOL* out) {
  if (!out) return E_POINTER;
  *out = ToVariantBool(std::find(marked_attributes_.begin(), marked_attributes_.end(), attribute) !=
                       marked_attributes_.end());
  return S_OK;
}

}  // namespace jvx
