#include "tools/jvxhost/route.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <queue>
#include <unordered_map>
#include <unordered_set>

#include "host/objects/text.h"
#include "platform/com/calls.h"
#include "tools/jvxhost/formatting.h"
#include "tools/jvxhost/text_table.h"
#include "tools/jvxhost/values.h"

namespace jvxhost {
namespace {

constexpr int32_t kAlong = 1;
constexpr int32_t kAgainst = 2;
constexpr double kNoWay = std::numeric_limits<double>::infinity();

// The host's unit codes of time, as days.
std::optional<double> DaysPerUnit(int32_t units) {
  switch (units) {
    case 20:
      return 1.0 / 86'400;
    case 21:
      return 1.0 / 1'440;
    case 22:
      return 1.0 / 24;
    case 23:
      return 1.0;
  }
  return std::nullopt;
}

// A directed edge of any level.
struct EdgeKey {
  uint32_t eid = 0;
  int32_t direction = 0;  // 0 for no edge

  bool operator==(const EdgeKey&) const = default;
};

// A label is an edge reached with the edge at which a turn of several edges may have begun, as
// the turn data tell them apart by that edge alone.
struct LabelKey {
  EdgeKey edge;
  EdgeKey exterior;

  bool operator==(const LabelKey&) const = default;
};

struct LabelHash {
  size_t operator()(const LabelKey& key) const {
    uint64_t word = (uint64_t{key.edge.eid} << 2 | static_cast<uint32_t>(key.edge.direction)) *
                    0x9E3779B97F4A7C15ULL;
    word ^= uint64_t{key.exterior.eid} << 2 | static_cast<uint32_t>(key.exterior.direction);
    return std::hash<uint64_t>()(word * 0xC2B2AE3D27D4EB4FULL);
  }
};

// Where the search has been: an edge, how much of it, what it cost to reach its start.
struct Step {
  LabelKey key;
  double from = 0;  // fractions of the directed edge
  double to = 1;
  double start = 0;
  double end = 0;
  bool stop = false;  // the far junction may not be passed
  bool seed = false;  // on the street of the origin, from the origin on
  uint32_t level = 0;
  uint32_t entry = 0;  // the junction at which an edge of a level above was joined, by object id
  int64_t previous = -1;
};

// An edge of a level above, joined on its first street, with the exterior street after that one.
struct JoinKey {
  EdgeKey upper;
  EdgeKey first;
  EdgeKey exterior;

  bool operator==(const JoinKey&) const = default;
};

struct JoinHash {
  size_t operator()(const JoinKey& key) const {
    const LabelHash hash;
    return hash({key.upper, key.first}) ^ (hash({key.exterior, {}}) * 31);
  }
};

// By the cost at the start of the edge, as the destination may lie anywhere along it.
struct Open {
  double start;
  size_t step;

  bool operator>(const Open& other) const { return start > other.start; }
};

class Search {
 public:
  Search(const ComPtr<INetworkDataset>& network, const RouteRequest& request)
      : network_(network), query_(network.As<INetworkQuery>()), request_(request) {
    star_ = Ask(query_, &INetworkQuery::CreateForwardStar).As<INetworkForwardStarEx>();
    adjacencies_ = Ask(query_, &INetworkQuery::CreateForwardStarAdjacencies);
    edge_ = NewEdge();
    next_ = NewEdge();
    exterior_ = NewEdge();
    check_exterior_ = NewEdge();
    junction_ = NewElement(NetworkElementType::kJunction);
    check_junction_ = NewElement(NetworkElementType::kJunction);
    far_ = NewElement(NetworkElementType::kJunction);
    turn_ = NewElement(NetworkElementType::kTurn);

    const ComPtr<INetworkAttribute> cost = Attribute(request.cost);
    cost_ = Ask(cost, &INetworkAttribute::GetID);
    units_ = Ask(cost, &INetworkAttribute::GetUnits);
    if (request.departure) days_per_unit_ = DaysPerUnit(units_).value_or(0);
    SetUpStar(*star_);
    FindStreets();
    if (request.hierarchy) {
      check_star_ = Ask(query_, &INetworkQuery::CreateForwardStar).As<INetworkForwardStarEx>();
      SetUpStar(*check_star_);
      check_adjacencies_ = Ask(query_, &INetworkQuery::CreateForwardStarAdjacencies);
    }
  }

  RouteResult Run() {
    if (request_.hierarchy) goal_junctions_ = GoalJunctions();
    Seed();
    while (!open_.empty()) {
      const Open top = open_.top();
      open_.pop();
      const Step step = steps_[top.step];
      if (best_ && step.start >= *best_) break;
      if (!settled_.insert(step.key).second) continue;
      Bind(*edge_, step.key.edge);
      Arrive(step, top.step);
      if (!step.stop) Expand(step, top.step);
    }
    return Result();
  }

 private:
  ComPtr<INetworkElement> NewElement(NetworkElementType type) {
    return Ask(query_, &INetworkQuery::CreateNetworkElement, static_cast<int32_t>(type));
  }
  ComPtr<INetworkEdge2> NewEdge() {
    return NewElement(NetworkElementType::kEdge).As<INetworkEdge2>();
  }

  ComPtr<INetworkAttribute> Attribute(const std::u16string& name) {
    ComPtr<INetworkAttribute> attribute;
    const HRESULT found = network_->GetAttributeByName(Bstr(name).get(), attribute.Put());
    if (FAILED(found) || !attribute) {
      throw ComError(FAILED(found) ? found : E_INVALIDARG,
                     u"The network has no attribute \"" + name + u"\".");
    }
    return attribute;
  }

  void SetUpStar(INetworkForwardStarEx& star) {
    ThrowIfFailed(star.PutBacktrack(request_.u_turns));
    ThrowIfFailed(star.PutIsForwardTraversal(VARIANT_TRUE));
    if (request_.restrictions) {
      for (const std::u16string& name : *request_.restrictions) {
        const ComPtr<INetworkAttribute> attribute = Attribute(name);
        if (Ask(attribute, &INetworkAttribute::GetUsageType) !=
            NetworkAttributeUsageType::kRestriction) {
          throw ComError(E_INVALIDARG, u"\"" + name + u"\" is no restriction.");
        }
        ThrowIfFailed(star.AddRestrictionAttribute(attribute.get()));
      }
    } else {
      for (uint32_t i = 0, count = Ask(network_, &INetworkDataset::GetAttributeCount); i < count;
           ++i) {
        const auto attribute =
            Ask(network_, &INetworkDataset::GetAttribute, static_cast<int32_t>(i));
        const auto described = attribute.TryAs<INetworkAttribute2>();
        if (Ask(attribute, &INetworkAttribute::GetUsageType) ==
                NetworkAttributeUsageType::kRestriction &&
            described && Ask(described, &INetworkAttribute2::GetUseByDefault)) {
          ThrowIfFailed(star.AddRestrictionAttribute(attribute.get()));
        }
      }
    }
    if (request_.hierarchy) {
      // Each level of the network is an edge source. The limit that lets the star start on the
      // lowest hands out each adjacency on every level that it reaches; Take chooses among them.
      ThrowIfFailed(star.PutHierarchyAttribute(Attribute(u"Hierarchy").get()));
      uint32_t levels = 0;
      for (uint32_t i = 0, count = Ask(network_, &INetworkDataset::GetSourceCount); i < count;
           ++i) {
        const auto source = Ask(network_, &INetworkDataset::GetSource, static_cast<int32_t>(i));
        if (Ask(source, &INetworkSource::GetElementType) == NetworkElementType::kEdge) ++levels;
      }
      ThrowIfFailed(star.PutMaxTraversableHierarchyValue(levels));
      top_ = levels == 0 ? 0 : levels - 1;
    }
  }

  // With the hierarchy, a route climbs freely, and keeps to the streets only until it is as far
  // from the origin as the nearest junction from which an edge of the top level leaves. It comes
  // down only at the junctions from which the destination lies nearer than from any junction at
  // which such an edge arrives. It always goes on from the street by which it reached a junction,
  // as the star tells turns on the level of the arrival alone, and the turns of a network are
  // those of its streets: the streets of an edge above are checked as such before it is taken.

  // A whole edge of the top level, which begins or ends at the junction of the query.
  bool IsTopEdge(INetworkEdge2& edge, double from, double to) {
    return top_ > 0 && from == 0 && to == 1 && Ask(&edge, &INetworkElement::GetSourceID) == top_ &&
           MapsDown(edge, top_);
  }

  // A route can only be told as streets on a level whose edges know those below them, which a
  // network need not store. The first edge of each level tells.
  bool MapsDown(INetworkEdge2& edge, uint32_t level) {
    if (level == streets_) return true;
    if (level >= maps_down_.size()) maps_down_.resize(level + 1);
    if (!maps_down_[level]) {
      int32_t parts = 0;
      maps_down_[level] = SUCCEEDED(edge.GetLowerPartCount(&parts)) && parts > 0;
    }
    return *maps_down_[level];
  }

  bool MayTake(const Step& step, uint32_t level, bool near_goal) const {
    if (!request_.hierarchy || near_goal) return true;
    if (level >= std::max(step.level, uint32_t{1})) return true;
    return level == step.level && (!origin_radius_ || step.end < *origin_radius_);
  }

  // The junctions near the destination, by object id, found by a search back from it on the
  // streets. That need not be legal, as the route itself is found forward.
  std::unordered_set<uint32_t> GoalJunctions() {
    const auto star = Ask(query_, &INetworkQuery::CreateForwardStar).As<INetworkForwardStarEx>();
    SetUpStar(*star);
    ThrowIfFailed(star->PutIsForwardTraversal(VARIANT_FALSE));
    using Reached = std::pair<double, uint32_t>;  // cost, junction EID
    std::priority_queue<Reached, std::vector<Reached>, std::greater<>> open;
    for (const int32_t direction : {kAlong, kAgainst}) {
      Bind(*edge_, StreetEdge(request_.to.street, direction));
      if (Ask(star_, &INetworkForwardStarEx::IsRestricted, edge_.get())) continue;
      ThrowIfFailed(edge_->QueryJunctions(junction_.get(), nullptr));
      open.push({0, Ask(junction_, &INetworkElement::GetEID)});
    }
    std::unordered_set<uint32_t> settled;
    std::unordered_set<uint32_t> junctions;
    std::optional<double> radius;
    while (!open.empty()) {
      const auto [cost, eid] = open.top();
      open.pop();
      if (radius && cost > *radius) break;
      if (!settled.insert(eid).second) continue;
      ThrowIfFailed(star->QueryJunction(eid, junction_.get()));
      junctions.insert(Ask(junction_, &INetworkElement::GetOID));
      ThrowIfFailed(
          star->QueryAdjacencies(junction_.get(), nullptr, nullptr, check_adjacencies_.get()));
      for (uint32_t i = 0,
                    count = Ask(check_adjacencies_, &INetworkForwardStarAdjacencies::GetCount);
           i < count; ++i) {
        const auto at = static_cast<int32_t>(i);
        double from = 0;
        double to = 1;
        ThrowIfFailed(check_adjacencies_->QueryEdge(at, next_.get(), &from, &to));
        if (!radius && IsTopEdge(*next_, from, to)) radius = cost;
        if (Ask(next_, &INetworkElement::GetSourceID) != streets_) continue;
        VARIANT_BOOL stop = VARIANT_FALSE;
        ThrowIfFailed(check_adjacencies_->QueryToJunction(at, far_.get(), &stop));
        const double length = PartCost(*next_, from, to, std::nullopt);
        if (!std::isinf(length)) open.push({cost + length, Ask(far_, &INetworkElement::GetEID)});
      }
    }
    return junctions;
  }

  // The streets of an edge of a level above in the order of travel, from the junction at which
  // the search joined it.
  std::vector<ComPtr<INetworkEdge2>> LowerParts(INetworkEdge2& edge,
                                                std::optional<uint32_t> entry) {
    std::vector<ComPtr<INetworkEdge2>> parts;
    for (int32_t i = 0, count = Ask(&edge, &INetworkEdge2::GetLowerPartCount); i < count; ++i) {
      parts.push_back(NewEdge());
      ThrowIfFailed(edge.QueryLowerPart(i, parts.back().get()));
    }
    // The parts come in the order of the edge as stored; a way against it meets them backwards.
    if (parts.size() > 1 && EndJunction(*parts[0], false) != EndJunction(*parts[1], true)) {
      std::reverse(parts.begin(), parts.end());
    }
    if (entry) {
      const auto first = std::find_if(parts.begin(), parts.end(), [&](const auto& part) {
        return EndJunction(*part, true) == *entry;
      });
      if (first != parts.end()) parts.erase(parts.begin(), first);
    }
    return parts;
  }

  // Whether the streets of an edge above follow each other as the star allows. The first is one
  // that the star has just offered, with the exterior street before it.
  bool StreetsAllow(INetworkEdge2& upper, EdgeKey exterior, uint32_t entry) {
    const std::vector<ComPtr<INetworkEdge2>> parts = LowerParts(upper, entry);
    if (parts.empty() ||
        std::find(offered_.begin(), offered_.end(), KeyOf(*parts[0])) == offered_.end()) {
      return false;
    }
    exterior = ExteriorAfter(*parts[0], exterior);
    const JoinKey join = {KeyOf(upper), KeyOf(*parts[0]), exterior};
    if (const auto known = joins_.find(join); known != joins_.end()) return known->second;
    bool allowed = true;
    for (size_t i = 1; allowed && i < parts.size(); ++i) {
      allowed = Follows(*parts[i - 1], exterior, KeyOf(*parts[i]));
      exterior = ExteriorAfter(*parts[i], exterior);
    }
    joins_.emplace(join, allowed);
    return allowed;
  }

  // Whether the star offers the street `next` after `arriving`.
  bool Follows(INetworkEdge2& arriving, EdgeKey exterior_key, EdgeKey next) {
    ThrowIfFailed(arriving.QueryJunctions(nullptr, check_junction_.get()));
    INetworkElement* exterior = nullptr;
    if (exterior_key == KeyOf(arriving)) {
      exterior = &arriving;
    } else if (exterior_key.direction != 0) {
      ThrowIfFailed(
          check_star_->QueryEdge(exterior_key.eid, exterior_key.direction, check_exterior_.get()));
      exterior = check_exterior_.get();
    }
    ThrowIfFailed(check_star_->QueryAdjacencies(check_junction_.get(), &arriving, exterior,
                                                check_adjacencies_.get()));
    const ComPtr<INetworkEdge2> edge = NewEdge();
    for (uint32_t i = 0, count = Ask(check_adjacencies_, &INetworkForwardStarAdjacencies::GetCount);
         i < count; ++i) {
      double from = 0;
      double to = 1;
      ThrowIfFailed(check_adjacencies_->QueryEdge(static_cast<int32_t>(i), edge.get(), &from, &to));
      if (Ask(edge, &INetworkElement::GetSourceID) == streets_ && KeyOf(*edge) == next) return true;
    }
    return false;
  }

  // The streets are the first edge source.
  void FindStreets() {
    for (uint32_t i = 0, count = Ask(network_, &INetworkDataset::GetSourceCount); i < count; ++i) {
      const auto source = Ask(network_, &INetworkDataset::GetSource, static_cast<int32_t>(i));
      if (Ask(source, &INetworkSource::GetElementType) == NetworkElementType::kEdge) {
        streets_ = static_cast<uint32_t>(Ask(source, &INetworkSource::GetID));
        return;
      }
    }
    throw ComError(E_FAIL, u"The network has no edges.");
  }

  void Bind(INetworkEdge2& edge, EdgeKey key) {
    ThrowIfFailed(star_->QueryEdge(key.eid, key.direction, &edge));
  }

  static EdgeKey KeyOf(INetworkEdge2& edge) {
    return {Ask(&edge, &INetworkElement::GetEID), Ask(&edge, &INetworkEdge::GetDirection)};
  }

  // The feature positions of the directed edge's ends.
  static std::pair<double, double> Span(INetworkEdge2& edge) {
    double from = 0;
    double to = 0;
    ThrowIfFailed(edge.QueryPositions(&from, &to));
    return {from, to};
  }

  // The level-0 edge of a street in the given direction, bound through the star.
  EdgeKey StreetEdge(uint32_t street, int32_t direction) {
    const auto edges =
        Ask(query_, &INetworkQuery::QueryEdgesByOIDAtPosition, streets_, street, 0.0, VARIANT_TRUE);
    ComPtr<INetworkElement> first;
    ThrowIfFailed(edges->Next(first.Put()));
    if (!first) {
      throw ComError(E_INVALIDARG,
                     u"The network has no street " + host::FromUtf8(std::to_string(street)) + u".");
    }
    return {Ask(first, &INetworkElement::GetEID), direction};
  }

  // The fraction of the directed edge at which a position of its street lies.
  static double OnEdge(INetworkEdge2& edge, double position) {
    const auto [from, to] = Span(edge);
    return to == from ? 0 : (position - from) / (to - from);
  }

  double TimeAt(double elapsed) const { return *request_.departure + elapsed * days_per_unit_; }

  double Cost(INetworkEdge2& edge, double from, double to, double elapsed) {
    return PartCost(edge, from, to,
                    request_.departure ? std::optional(TimeAt(elapsed)) : std::nullopt);
  }

  double PartCost(INetworkEdge2& edge, double from, double to, std::optional<double> at) {
    Variant value;
    if (at) {
      ThrowIfFailed(edge.GetAttributeValueOfPartAtTime(from, to, cost_, *at,
                                                       NetworkTimeUsage::kDeparture, value.Put()));
    } else {
      ThrowIfFailed(edge.GetAttributeValueOfPart(from, to, cost_, value.Put()));
    }
    return value.vt == VT_NULL || value.vt == VT_EMPTY ? kNoWay : value.ToDouble();
  }

  // Only turns of the turn data have values; the others, and those without a value, cost nothing.
  double TurnCost(int32_t index, double elapsed) {
    if (!Ask(adjacencies_, &INetworkForwardStarAdjacencies::HasTurn, index)) return 0;
    ThrowIfFailed(adjacencies_->QueryTurn(index, turn_.get()));
    if (Ask(turn_.As<INetworkTurn>(), &INetworkTurn::GetIsStoredTurn) == 0) return 0;
    Variant value;
    if (request_.departure) {
      ThrowIfFailed(turn_.As<INetworkTurn2>()->GetAttributeValueAtTime(
          cost_, TimeAt(elapsed), NetworkTimeUsage::kDeparture, value.Put()));
    } else {
      ThrowIfFailed(turn_->GetAttributeValue(cost_, value.Put()));
    }
    return value.vt == VT_NULL || value.vt == VT_EMPTY ? 0 : value.ToDouble();
  }

  EdgeKey ExteriorAfter(INetworkEdge2& edge, EdgeKey before) {
    switch (Ask(&edge, &INetworkEdge::GetTurnParticipationType)) {
      case 0:
        return {};
      case 2:
        return KeyOf(edge);
    }
    return before;
  }

  size_t Push(const Step& step) {
    steps_.push_back(step);
    open_.push({step.start, steps_.size() - 1});
    return steps_.size() - 1;
  }

  void Offer(double total, int64_t step, double from, double to) {
    if (std::isinf(total) || (best_ && total >= *best_)) return;
    best_ = total;
    goal_ = {step, from, to};
  }

  void Seed() {
    for (const int32_t direction : {kAlong, kAgainst}) {
      Bind(*edge_, StreetEdge(request_.from.street, direction));
      if (Ask(star_, &INetworkForwardStarEx::IsRestricted, edge_.get())) continue;
      const double start = OnEdge(*edge_, request_.from.position);
      const EdgeKey key = KeyOf(*edge_);
      const size_t seed = Push({.key = {key, ExteriorAfter(*edge_, {})},
                                .from = start,
                                .start = 0,
                                .end = Cost(*edge_, start, 1, 0),
                                .seed = true,
                                .level = streets_});
      if (request_.from.street == request_.to.street) {
        const double end = OnEdge(*edge_, request_.to.position);
        if (end >= start)
          Offer(Cost(*edge_, start, end, 0), static_cast<int64_t>(seed), start, end);
      }
    }
  }

  // A step on the destination's street ends there, part of the way along.
  void Arrive(const Step& step, size_t index) {
    if (step.seed || Ask(edge_, &INetworkElement::GetSourceID) != streets_ ||
        Ask(edge_, &INetworkElement::GetOID) != request_.to.street) {
      return;
    }
    const double at = OnEdge(*edge_, request_.to.position);
    Offer(step.start + Cost(*edge_, 0, at, step.start), static_cast<int64_t>(index), 0, at);
  }

  void Expand(const Step& step, size_t index) {
    if (std::isinf(step.end)) return;
    ThrowIfFailed(edge_->QueryJunctions(nullptr, junction_.get()));
    if (step.level == streets_) return Take(step, index, *edge_, step.key.exterior);
    const std::vector<ComPtr<INetworkEdge2>> parts = LowerParts(*edge_, step.entry);
    if (parts.empty()) return;
    EdgeKey exterior = step.key.exterior;
    for (const ComPtr<INetworkEdge2>& part : parts) exterior = ExteriorAfter(*part, exterior);
    Take(step, index, *parts.back(), exterior);
  }

  // Offers what the star lets the search take at the end of the street `arriving`.
  void Take(const Step& step, size_t index, INetworkEdge2& arriving, EdgeKey exterior_key) {
    INetworkElement* exterior = nullptr;
    if (exterior_key == KeyOf(arriving)) {
      exterior = &arriving;
    } else if (exterior_key.direction != 0) {
      Bind(*exterior_, exterior_key);
      exterior = exterior_.get();
    }
    ThrowIfFailed(
        star_->QueryAdjacencies(junction_.get(), &arriving, exterior, adjacencies_.get()));
    uint32_t junction = 0;
    bool near_goal = false;
    if (request_.hierarchy) {
      junction = Ask(junction_, &INetworkElement::GetOID);
      near_goal = goal_junctions_.contains(junction);
    }
    offered_.clear();
    const uint32_t count = Ask(adjacencies_, &INetworkForwardStarAdjacencies::GetCount);
    for (uint32_t i = 0; i < count; ++i) {
      const auto at = static_cast<int32_t>(i);
      double from = 0;
      double to = 1;
      ThrowIfFailed(adjacencies_->QueryEdge(at, next_.get(), &from, &to));
      const uint32_t level = Ask(next_, &INetworkElement::GetSourceID);
      if (request_.hierarchy) {
        // An adjacency lists its street before the edges above that it continues.
        if (level == streets_) offered_.push_back(KeyOf(*next_));
        if (!origin_radius_ && IsTopEdge(*next_, from, to)) origin_radius_ = step.end;
        if (!MayTake(step, level, near_goal) || !MapsDown(*next_, level)) continue;
        if (level != streets_ && !StreetsAllow(*next_, exterior_key, junction)) continue;
      }
      VARIANT_BOOL stop = VARIANT_FALSE;
      ThrowIfFailed(adjacencies_->QueryToJunction(at, far_.get(), &stop));
      // An edge above keeps the exterior street before it, which its streets carry on.
      const LabelKey key = {KeyOf(*next_),
                            level == streets_ ? ExteriorAfter(*next_, exterior_key) : exterior_key};
      if (settled_.contains(key)) continue;
      const double start = step.end + TurnCost(at, step.end);
      Push({.key = key,
            .from = from,
            .to = to,
            .start = start,
            .end = start + Cost(*next_, from, to, start),
            .stop = stop != VARIANT_FALSE,
            .level = level,
            .entry = junction,
            .previous = static_cast<int64_t>(index)});
    }
  }

  // The object id of the junction at one end of an edge, which is the same on every level.
  uint32_t EndJunction(INetworkEdge2& edge, bool at_start) {
    ThrowIfFailed(at_start ? edge.QueryJunctions(far_.get(), nullptr)
                           : edge.QueryJunctions(nullptr, far_.get()));
    return Ask(far_, &INetworkElement::GetOID);
  }

  // An edge of a level above stands for the streets below it. The search may join one at a
  // junction inside it: then its streets begin at `entry`.
  void AddStreets(INetworkEdge2& edge, double from, double to, std::optional<uint32_t> entry,
                  std::vector<RouteStreet>& streets) {
    if (Ask(&edge, &INetworkEdge2::IsUpperLevelEdge)) {
      for (const ComPtr<INetworkEdge2>& part : LowerParts(edge, from > 0 ? entry : std::nullopt)) {
        AddStreets(*part, 0, 1, std::nullopt, streets);
      }
      return;
    }
    const auto [start, end] = Span(edge);
    const RouteStreet street = {Ask(&edge, &INetworkElement::GetOID), start + from * (end - start),
                                start + to * (end - start)};
    // A stretch that goes on where the last one ended, in the same direction: not a U-turn.
    if (!streets.empty() && streets.back().id == street.id && streets.back().to == street.from &&
        (streets.back().to >= streets.back().from) == (street.to >= street.from)) {
      streets.back().to = street.to;
    } else {
      streets.push_back(street);
    }
  }

  RouteResult Result() {
    RouteResult result = {.total = best_, .units = HostUnitName(units_)};
    if (!best_) return result;
    std::vector<const Step*> path;
    for (int64_t at = goal_.step; at >= 0; at = steps_[static_cast<size_t>(at)].previous) {
      path.insert(path.begin(), &steps_[static_cast<size_t>(at)]);
    }
    std::optional<uint32_t> entry;
    for (size_t i = 0; i < path.size(); ++i) {
      const Step& step = *path[i];
      const bool last = i + 1 == path.size();
      Bind(*edge_, step.key.edge);
      AddStreets(*edge_, last ? goal_.from : step.from, last ? goal_.to : step.to, entry,
                 result.streets);
      entry = EndJunction(*edge_, false);
    }
    return result;
  }

  ComPtr<INetworkDataset> network_;
  ComPtr<INetworkQuery> query_;
  const RouteRequest& request_;
  ComPtr<INetworkForwardStarEx> star_;
  ComPtr<INetworkForwardStarAdjacencies> adjacencies_;
  // Bound again and again, so that the search makes no element of its own for each edge.
  ComPtr<INetworkEdge2> edge_;
  ComPtr<INetworkEdge2> next_;
  ComPtr<INetworkEdge2> exterior_;
  ComPtr<INetworkElement> junction_;
  ComPtr<INetworkElement> far_;
  ComPtr<INetworkElement> turn_;

  uint32_t streets_ = 0;
  uint32_t top_ = 0;  // the highest level, with the hierarchy
  int32_t cost_ = 0;
  int32_t units_ = 0;
  double days_per_unit_ = 0;

  std::vector<Step> steps_;
  std::priority_queue<Open, std::vector<Open>, std::greater<>> open_;
  std::unordered_set<LabelKey, LabelHash> settled_;
  std::optional<double> best_;

  // With the hierarchy: a second star, which checks the streets of edges above.
  ComPtr<INetworkForwardStarEx> check_star_;
  ComPtr<INetworkForwardStarAdjacencies> check_adjacencies_;
  ComPtr<INetworkEdge2> check_exterior_;
  ComPtr<INetworkElement> check_junction_;
  std::unordered_set<uint32_t> goal_junctions_;
  std::optional<double> origin_radius_;
  std::vector<std::optional<bool>> maps_down_;  // by level
  std::unordered_map<JoinKey, bool, JoinHash> joins_;
  std::vector<EdgeKey> offered_;  // the streets of the last query
  struct {
    int64_t step = -1;
    double from = 0;
    double to = 0;
  } goal_;
};

std::string Position(double fraction) { return FormatNumber(std::round(fraction * 1e6) / 1e6); }

}  // namespace

RouteResult FindRoute(host::Workspace& workspace, const RouteRequest& request) {
  const auto network = workspace.OpenNetwork(request.network).As<INetworkDataset>();
  RouteResult route = Search(network, request).Run();
  if (route.total || !request.hierarchy) return route;
  // The levels above need not reach every street that the lowest one does.
  RouteRequest plain = request;
  plain.hierarchy = false;
  return Search(network, plain).Run();
}

void PrintRoute(host::Workspace& workspace, const RouteRequest& request, std::ostream& out) {
  const RouteResult route = FindRoute(workspace, request);
  if (request.json) {
    Json streets = Json::array();
    for (const RouteStreet& street : route.streets) {
      streets.push_back({{"id", street.id}, {"from", street.from}, {"to", street.to}});
    }
    const Json answer = {{"total", route.total ? Json(*route.total) : Json(nullptr)},
                         {"streets", std::move(streets)}};
    out << answer.dump() << '\n';
    out.flush();
    return;
  }
  if (!route.total) {
    out << "no route\n";
    out.flush();
    return;
  }
  TextTable table(
      out, {{"STREET", TextTable::kRight}, {"FROM", TextTable::kRight}, {"TO", TextTable::kRight}});
  for (const RouteStreet& street : route.streets) {
    table.Add({std::to_string(street.id), Position(street.from), Position(street.to)});
  }
  table.Finish();
  out << "total " << FormatNumber(*route.total) << (route.units.empty() ? "" : " " + route.units)
      << '\n';
  out.flush();
}

}  // namespace jvxhost
