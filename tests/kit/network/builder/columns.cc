/*
 * Works out the numbers for the edges of one level, as columns with one value per undirected edge.
 * Make adds length and speed first and the others after them, an order that kLengthColumn,
 * kSpeedColumn and kFirstFurtherColumn depend on. Add does the shared work of choosing the edge
 * along the shape, filling in the values and checking that the weights format can store them.
 */
#include "kit/network/builder/columns.h"

#include <algorithm>
#include <cmath>

namespace kit {
namespace {

class ColumnMaker {
 public:
  ColumnMaker(const Network& network, const NetworkLayout& layout, uint32_t level)
      : network_(network), model_(network.model()), layout_(layout), level_(level) {}

  // Moves the columns out, so it can be called just once on an object.
  std::vector<Attribute> Make() {
    const bool timed = HasHourlySpeeds(model_) || !layout_.feed.empty();
    Add({.name = "Length",
         .usage = Usage::kCost,
         .units = "meters",
         .stored = layout_.stored_costs},
        [&](uint32_t edge) { return network_.Value("Length", edge, level_) / kMetresPerMile; });
    Add({.name = timed ? "BaselineTrafficSpeed" : "Speed", .stored = layout_.stored_costs},
        [&](uint32_t edge) { return network_.Value("Speed", edge, level_); });
    for (const Attribute& attribute : model_.attributes) {
      Add(
          attribute, [&](uint32_t edge) { return network_.Value(attribute.name, edge, level_); },
          !attribute.against.empty());
    }
    AddForTurns();
    AddForTimes();
    return std::move(columns_);
  }

 private:
  template <typename ValueOfEdge>
  void Add(Attribute column, const ValueOfEdge& value, bool by_direction = false) {
    // A column copied from the model brings values of its own, which give way to those of this
    // level's edges.
    column.values.clear();
    column.against.clear();
    for (uint32_t edge = 0; edge < network_.EdgeCount(level_); ++edge) {
      const uint32_t along = EdgeAlong(network_, edge, level_);
      column.values.push_back(value(along));
      // The two directions of edge 5 are 10 and 11, and flipping the lowest bit leads from one to
      // the other.
      if (by_direction) column.against.push_back(value(along ^ 1));
    }
    // A column with values for both directions is always stored, so this has to come before the
    // check.
    column.stored |= by_direction;
    Require(!column.stored || layout_.weights != WeightsFormat::kFirst,
            "the first weights format cannot store an attribute");
    columns_.push_back(std::move(column));
  }

  void AddForTurns() {
    if (model_.turns.empty() || TurnStorageOf(layout_) == TurnStorage::kForbiddenPairs) return;
    // Only the directions in which turns run are marked.
    std::vector<uint32_t> codes(network_.EdgeCount(level_));
    for (const Turn& turn : model_.turns) {
      for (const uint32_t street : turn.path) {
        const auto part = network_.PartOnLevel(street, level_);
        if (!part) continue;
        const auto role = static_cast<uint32_t>(network_.Role(part->edge, level_));
        // Each undirected edge has one code, in which the role of its odd direction sits two bits
        // higher. Directed edge 7 with role 1 thus adds 4 to the code of edge 3. These directions
        // are the network's own, not relative to the shape.
        codes[part->edge / 2] |= role << 2 * (part->edge % 2);
      }
    }
    Add({.name = "TurnParticipationType", .stored = layout_.weights != WeightsFormat::kFirst},
        [&](uint32_t edge) { return codes[edge / 2]; });
  }

  void AddForTimes() {
    if (HasClosures(model_)) {
      Add({.name = "TimedClosure", .usage = Usage::kRestriction}, [](uint32_t) { return 0; });
    }
    if (!layout_.time_zones.empty()) {
      Add({.name = "TimeZoneID", .stored = true},
          [&](uint32_t edge) { return FirstStreet(network_, edge / 2, level_).zone_id; });
    }
    const auto is_key = [](const Attribute& column) { return column.name == "TrafficKey"; };
    // A TrafficKey among the model's attributes takes precedence over the generated one.
    if (layout_.feed.empty() || std::any_of(columns_.begin(), columns_.end(), is_key)) return;
    // On level 0 the key is the directed edge's number, and on higher levels it is -1. Having both
    // directions makes the column stored, so a feed needs a weights format that can store
    // attributes.
    Add(
        {"TrafficKey"}, [&](uint32_t edge) { return level_ == 0 ? edge : -1.0; }, true);
  }

  const Network& network_;
  const NetworkModel& model_;
  const NetworkLayout& layout_;
  uint32_t level_;
  std::vector<Attribute> columns_;
};

}  // namespace

std::vector<Attribute> ColumnsOf(const Network& network, const NetworkLayout& layout,
                                 uint32_t level) {
  return ColumnMaker(network, layout, level).Make();
}

int DecimalsFor(const std::vector<double>& values) {
  constexpr int kMostDecimals = 9;
  constexpr double kLimit = 1 << 30;
  double power = 1;
  for (int decimals = 0; decimals < kMostDecimals; ++decimals, power *= 10) {
    const auto is_whole = [&](double value) { return std::round(value * power) / power == value; };
    // Looks one decimal ahead, so the loop stops before the scaled values pass the limit. 1.25
    // needs 2 decimals, while 1234567.891 also gets 2, because a third would make it 1234567891.
    // An empty list gets 0.
    const auto overflows = [&](double value) { return std::abs(value) * power * 10 > kLimit; };
    if (std::all_of(values.begin(), values.end(), is_whole) ||
        std::any_of(values.begin(), values.end(), overflows)) {
      return decimals;
    }
  }
  return kMostDecimals;
}

bool HasHourlySpeeds(const NetworkModel& model) {
  return std::any_of(model.streets.begin(), model.streets.end(),
                     [](const Street& street) { return !street.hourly_speeds.empty(); });
}

bool HasClosures(const NetworkModel& model) {
  return std::any_of(model.streets.begin(), model.streets.end(),
                     [](const Street& street) { return !street.closures.empty(); });
}

TurnStorage TurnStorageOf(const NetworkLayout& layout) {
  // A profile ignores layout.turns, and with forbidden pairs AddForTurns adds no column.
  return layout.kind == DescriptionKind::kProfile ? TurnStorage::kForbiddenPairs : layout.turns;
}

}  // namespace kit
