/*
 * Reads what the live feed cache needs to know of a network from the network's own weights, and
 * the members of an extended feed key from a table. The two weight evaluators look their weight up
 * by name on every level when they are made; a query then decodes the edge key into a level and an
 * edge and reads the value there. The hyperedge helper maps an edge onto the level below and gives
 * each covered edge with its share. The key table finds its member fields once and afterwards
 * loads one record at a time, keeping the last.
 */
#include "traffic/live/network_helpers.h"

#include <limits>
#include <string>

#include "base/checked.h"
#include "base/exception.h"
#include "network/level/level.h"
#include "platform/com/com_error.h"
#include "query/table_factory.h"
#include "tables/engine/open.h"
#include "tables/table.h"
#include "values/record.h"

namespace jvx {
namespace {

// One weight on every level of the network.
class LevelWeight {
 public:
  // Each level either adds one entry or ends the construction with an exception, so an index into
  // `weights_` is a level number. Locate relies on this when it checks a key's level against the
  // size of `weights_`.
  LevelWeight(CStreetsNetDataSourceI& network, std::u16string_view name) : network_(network) {
    for (uint32_t index = 0; index < network.GetLevelCount(); ++index) {
      CNetworkLevelI* level = network.BorrowLevel(index);
      ThrowNotSupportedIfFalse(level != nullptr);
      const std::optional<uint32_t> weight = level->FindWeight(name);
      ThrowNotSupportedIfFalse(weight.has_value());
      weights_.push_back(*weight);
    }
  }

 protected:
  // The level and the directed edge of a key. Throws ComError for a key beyond the network.
  std::pair<CNetworkLevelI*, DirectedEdge> Locate(uint32_t edge_key,
                                                  TrafficDirection direction) const {
    const DecodedEdgeKey key = DecodeEdgeKey(edge_key);
    if (key.level >= weights_.size()) ThrowComError(E_INVALIDARG);
    return {network_.BorrowLevel(key.level), DirectedEdgeOf(key, direction)};
  }
  // Does not check the level itself: call it only with a key that Locate has accepted, as both
  // evaluators do.
  uint32_t WeightOf(uint32_t edge_key) const { return weights_[DecodeEdgeKey(edge_key).level]; }

 private:
  CStreetsNetDataSourceI& network_;
  std::vector<uint32_t> weights_;
};

class CJVXNetTrafficKeyAttrEvaluator final : public CTrafficKeyAttributeEvaluatorI,
                                             private LevelWeight {
 public:
  explicit CJVXNetTrafficKeyAttrEvaluator(CStreetsNetDataSourceI& network)
      : LevelWeight(network, kTrafficKeyWeight) {}

  int32_t GetKey(uint32_t edge_key, TrafficDirection direction) override {
    const auto [level, edge] = Locate(edge_key, direction);
    // An edge without a value has no feed key. A value that does not fit an int32_t becomes the
    // smallest one, -2147483648, which lies below kFirstExtendedKey and so counts as an extended
    // key, -2 - (-2147483648) = 2147483646.
    const std::optional<double> value =
        level->GetWeightValue(edge, ElementKind::kEdge, WeightOf(edge_key));
    if (!value) return kNoTrafficKey;
    return TruncateToInteger<int32_t>(*value).value_or(std::numeric_limits<int32_t>::min());
  }
};

class CJVXNetSpeedAttrEvaluator final : public CSpeedAttributeEvaluatorI, private LevelWeight {
 public:
  CJVXNetSpeedAttrEvaluator(CStreetsNetDataSourceI& network, std::u16string_view name)
      : LevelWeight(network, name) {}

  TimedValue GetSpeed(uint32_t edge_key, TrafficDirection direction, double time) override {
    const auto [level, edge] = Locate(edge_key, direction);
    const TimedValue value =
        level->EvaluateWeightAt(edge, ElementKind::kEdge, WeightOf(edge_key), time);
    // A missing speed is an error here and not an empty answer, as the interface has it.
    if (value.no_value) ThrowComError(E_FAIL);
    return value;
  }
};

class CJVXNetHyperEdgeHelper final : public CHyperEdgeHelperI {
 public:
  explicit CJVXNetHyperEdgeHelper(CStreetsNetDataSourceI& network) : network_(network) {
    for (uint32_t index = 0; index < network.GetLevelCount(); ++index) {
      ThrowNotSupportedIfFalse(network.BorrowLevel(index) != nullptr);
    }
  }

  void GetCoveredEdges(uint32_t edge_key, TrafficDirection direction,
                       std::vector<CoveredEdge>& covered) override {
    const DecodedEdgeKey key = DecodeEdgeKey(edge_key);
    // Level 0 has no level below it to map onto. Refusing it here also keeps `key.level - 1`
    // further down from wrapping around.
    if (key.level == 0 || key.level >= network_.GetLevelCount()) ThrowComError(E_INVALIDARG);
    network_.BorrowLevel(key.level)->MapEdgePartInto(DirectedEdgeOf(key, direction), Stretch{},
                                                     parts_);
    covered.clear();
    for (const EdgePart& part : parts_) {
      // Each covered edge weighs with the share of the hyperedge that it spans.
      covered.push_back({.edge_key = EdgeKeyOf(part.edge, key.level - 1),
                         .direction = DirectionOf(part.edge),
                         .from = part.positions.from / kEdgeEnd,
                         .to = part.positions.to / kEdgeEnd});
    }
  }

 private:
  CStreetsNetDataSourceI& network_;
  // A buffer kept between calls to spare allocations, so one helper must not serve two calls at
  // the same time.
  CEdgesCollection parts_;
};

}  // namespace

std::unique_ptr<CTrafficKeyAttributeEvaluatorI> MakeTrafficKeyEvaluator(
    CStreetsNetDataSourceI& network) {
  return std::make_unique<CJVXNetTrafficKeyAttrEvaluator>(network);
}

std::unique_ptr<CSpeedAttributeEvaluatorI> MakeSpeedEvaluator(CStreetsNetDataSourceI& network,
                                                              std::u16string_view speed_weight) {
  return std::make_unique<CJVXNetSpeedAttrEvaluator>(network, speed_weight);
}

std::unique_ptr<CHyperEdgeHelperI> MakeHyperEdgeHelper(CStreetsNetDataSourceI& network) {
  return std::make_unique<CJVXNetHyperEdgeHelper>(network);
}

// An empty path passes a null table on to the other constructor, which then looks for no fields,
// and GetKeys answers every key with an empty list.
CJVXNetExtendedTrafficKeyTable::CJVXNetExtendedTrafficKeyTable(std::u16string_view path)
    : CJVXNetExtendedTrafficKeyTable([&]() -> Counted<CCommonDatabaseI> {
        if (path.empty()) return nullptr;
        const Counted<CSMLLDatabaseI> table = CreateTableFactory()->OpenTable(path);
        ThrowIMExceptionIfFalse(static_cast<bool>(table));
        return CreateSMCommonDatabase(table, table->CreateBlockSet(1));
      }()) {}

// Looks for numbered fields from 1 upwards and stops at the first that is absent, so the numbers
// must have no gap: with fields 1, 2 and 4, only 1 and 2 are read.
CJVXNetExtendedTrafficKeyTable::CJVXNetExtendedTrafficKeyTable(Counted<CCommonDatabaseI> table)
    : table_(std::move(table)) {
  if (!table_) return;
  for (uint32_t number = 1;; ++number) {
    const std::string digits = std::to_string(number);
    std::u16string name(kTrafficKeyWeight);
    name.append(digits.begin(), digits.end());
    const std::optional<uint32_t> field = FindTableFieldByName(*table_, name);
    if (!field) break;
    fields_.push_back(*field);
  }
}

// Defined here because the header only declares the table's class, and releasing the table needs
// the full type.
CJVXNetExtendedTrafficKeyTable::~CJVXNetExtendedTrafficKeyTable() = default;

// The result refers to `keys_`, which the next call for another key overwrites. Without a table it
// stays empty for every key, and no key is then refused.
const std::vector<int32_t>& CJVXNetExtendedTrafficKeyTable::GetKeys(int32_t extended_key) {
  if (extended_key == loaded_ || !table_) return keys_;
  // Forget the loaded key before touching the list. If a step below throws, the next call for the
  // earlier key reads its record again and does not take a partly filled list for its members.
  loaded_ = -1;
  keys_.clear();
  // Negative keys are turned away before the cast, which would make large record ids of them.
  const std::optional<RecordPosition> place =
      extended_key < 0 ? std::nullopt
                       : table_->GetIDCracker().SplitID(static_cast<uint32_t>(extended_key));
  if (!place) ThrowComError(E_INVALIDARG);
  const Counted<CCommonDatabaseBlockI> block = table_->GetBlock(place->block, fields_);
  const Counted<IM::CSTRecordI> record = block ? block->GetRecord(place->position) : nullptr;
  if (!record) ThrowComError(E_FAIL);
  for (uint32_t index = 0; index < fields_.size(); ++index) {
    const Counted<CRDataType> value = record->GetValue(index);
    if (!value) ThrowComError(E_FAIL);
    uint32_t member = 0;
    if (value->GetType() == ValueKind::kInt32) {
      member = static_cast<uint32_t>(value->As<CRINT32Type>().GetValue());
    } else if (value->GetType() == ValueKind::kUInt32) {
      member = value->As<CRUINT32Type>().GetValue();
    } else {
      ThrowComError(E_FAIL);
    }
    // An empty member is -1 in a signed field and 0xFFFFFFFF in an unsigned one. Both have the
    // same 32 bits, so one comparison after the cast skips either.
    if (member != kNoMember) keys_.push_back(static_cast<int32_t>(member));
  }
  loaded_ = extended_key;
  return keys_;
}

}  // namespace jvx
