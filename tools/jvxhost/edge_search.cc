#include "tools/jvxhost/edge_search.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <utility>

#include "host/api/errors.h"
#include "host/objects/text.h"
#include "platform/com/calls.h"
#include "platform/com/error_info.h"
#include "platform/com/variant.h"
#include "tools/jvxhost/formatting.h"

namespace jvxhost {
namespace {

constexpr double kNoWay = std::numeric_limits<double>::infinity();
// Edges with EIDs below this are labelled through an array of four bytes for each directed edge.
constexpr uint32_t kDenseEdges = 1u << 26;

// The search settles labels in the order of their cost, which holds only while no step costs less
// than nothing; a sum that reaches infinity would read as no way at all.
bool IsUsableCost(double cost) { return cost >= 0 && cost < kNoWay; }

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

}  // namespace

size_t LabelHash::operator()(const LabelKey& key) const {
  uint64_t word = (uint64_t{key.edge.eid} << 2 | static_cast<uint32_t>(key.edge.direction)) *
                  0x9E3779B97F4A7C15ULL;
  word ^= uint64_t{key.exterior.eid} << 2 | static_cast<uint32_t>(key.exterior.direction);
  return std::hash<uint64_t>()(word * 0xC2B2AE3D27D4EB4FULL);
}

EdgeSearch::EdgeSearch(const ComPtr<INetworkDataset>& network, const SearchSettings& settings)
    : network_(network), query_(network.As<INetworkQuery>()), settings_(settings) {
  star_ = Ask(query_, &INetworkQuery::CreateForwardStar).As<INetworkForwardStarEx>();
  adjacencies_ = Ask(query_, &INetworkQuery::CreateForwardStarAdjacencies);
  edge_ = NewEdge();
  next_ = NewEdge();
  exterior_ = NewEdge();
  junction_ = NewElement(NetworkElementType::kJunction);
  far_ = NewElement(NetworkElementType::kJunction);
  turn_ = NewElement(NetworkElementType::kTurn);

  const ComPtr<INetworkAttribute> cost = CostAttribute();
  cost_ = Ask(cost, &INetworkAttribute::GetID);
  cost_name_ = Ask(cost, &INetworkAttribute::GetName);
  units_ = Ask(cost, &INetworkAttribute::GetUnits);
  if (settings_.departure) days_per_unit_ = DaysPerUnit(units_).value_or(0);
  SetUpStar(*star_);
  FindStreets();
  const uint32_t max_eid =
      Ask(query_, &INetworkQuery::GetMaxEID, static_cast<int32_t>(NetworkElementType::kEdge));
  if (max_eid < kDenseEdges) {
    dense_edges_ = max_eid + 1;
    dense_.assign(2 * size_t{dense_edges_}, kNoStep);
  }
}

void EdgeSearch::Clear() {
  // The map is emptied as a whole; only the array's slots need resetting one by one.
  for (const Step& step : steps_) {
    const LabelKey& key = step.key;
    if (key.exterior.direction == EdgeDirection::kNone && key.edge.eid < dense_edges_) {
      dense_[2 * size_t{key.edge.eid} + (key.edge.direction == EdgeDirection::kAgainst ? 1 : 0)] =
          kNoStep;
    }
  }
  steps_.clear();
  sparse_.clear();
  open_ = {};
  relaxed_ = 0;
  goal_junctions_.clear();
  origin_radius_.reset();
}

ComPtr<INetworkElement> EdgeSearch::NewElement(NetworkElementType type) const {
  return Ask(query_, &INetworkQuery::CreateNetworkElement, static_cast<int32_t>(type));
}

ComPtr<INetworkEdge2> EdgeSearch::NewEdge() const {
  return NewElement(NetworkElementType::kEdge).As<INetworkEdge2>();
}

ComPtr<INetworkAttribute> EdgeSearch::Attribute(const std::u16string& name) const {
  ComPtr<INetworkAttribute> attribute;
  const HRESULT found = network_->GetAttributeByName(Bstr(name).get(), attribute.Put());
  if (found == E_OUTOFMEMORY) ThrowComError(found);  // not a name that the network lacks
  if (FAILED(found) || !attribute) {
    throw ComError(FAILED(found) ? found : E_INVALIDARG,
                   u"The network has no attribute \"" + name + u"\".");
  }
  return attribute;
}

ComPtr<INetworkAttribute> EdgeSearch::AttributeOf(NetworkAttributeUsageType usage,
                                                  const std::u16string& name) const {
  ComPtr<INetworkAttribute> attribute = Attribute(name);
  if (Ask(attribute, &INetworkAttribute::GetUsageType) != usage) {
    const std::u16string_view kind =
        usage == NetworkAttributeUsageType::kCost ? u"cost" : u"restriction";
    throw ComError(E_INVALIDARG, u"\"" + name + u"\" is no " + std::u16string(kind) + u".");
  }
  return attribute;
}

std::vector<ComPtr<INetworkAttribute>> EdgeSearch::DefaultAttributes(
    NetworkAttributeUsageType usage) const {
  std::vector<ComPtr<INetworkAttribute>> attributes;
  for (uint32_t i = 0, count = Ask(network_, &INetworkDataset::GetAttributeCount); i < count; ++i) {
    auto attribute = Ask(network_, &INetworkDataset::GetAttribute, static_cast<int32_t>(i));
    const auto described = attribute.TryAs<INetworkAttribute2>();
    if (Ask(attribute, &INetworkAttribute::GetUsageType) == usage && described &&
        Ask(described, &INetworkAttribute2::GetUseByDefault)) {
      attributes.push_back(std::move(attribute));
    }
  }
  return attributes;
}

ComPtr<INetworkAttribute> EdgeSearch::CostAttribute() const {
  if (settings_.cost) return AttributeOf(NetworkAttributeUsageType::kCost, *settings_.cost);
  const std::vector<ComPtr<INetworkAttribute>> costs =
      DefaultAttributes(NetworkAttributeUsageType::kCost);
  if (costs.empty()) {
    std::u16string names;
    for (uint32_t i = 0, count = Ask(network_, &INetworkDataset::GetAttributeCount); i < count;
         ++i) {
      const auto attribute = Ask(network_, &INetworkDataset::GetAttribute, static_cast<int32_t>(i));
      if (Ask(attribute, &INetworkAttribute::GetUsageType) == NetworkAttributeUsageType::kCost) {
        names += (names.empty() ? u"" : u", ") + Ask(attribute, &INetworkAttribute::GetName);
      }
    }
    throw ComError(E_INVALIDARG, u"The network uses no cost by default: name one with --cost (" +
                                     (names.empty() ? u"it has none" : names) + u").");
  }
  return costs.front();
}

void EdgeSearch::SetUpStar(INetworkForwardStarEx& star) {
  ThrowIfFailed(star.PutBacktrack(settings_.u_turns));
  ThrowIfFailed(star.PutIsForwardTraversal(VARIANT_TRUE));
  if (settings_.restrictions) {
    for (const std::u16string& name : *settings_.restrictions) {
      ThrowIfFailed(star.AddRestrictionAttribute(
          AttributeOf(NetworkAttributeUsageType::kRestriction, name).get()));
    }
  } else {
    for (const auto& attribute : DefaultAttributes(NetworkAttributeUsageType::kRestriction)) {
      ThrowIfFailed(star.AddRestrictionAttribute(attribute.get()));
    }
  }
  if (settings_.hierarchy) {
    // Each level of the network is an edge source. The limit that lets the star start on the
    // lowest hands out each adjacency on every level that it reaches; Offer chooses among them.
    ThrowIfFailed(star.PutHierarchyAttribute(Attribute(u"Hierarchy").get()));
    uint32_t levels = 0;
    for (uint32_t i = 0, count = Ask(network_, &INetworkDataset::GetSourceCount); i < count; ++i) {
      const auto source = Ask(network_, &INetworkDataset::GetSource, static_cast<int32_t>(i));
      if (Ask(source, &INetworkSource::GetElementType) == NetworkElementType::kEdge) ++levels;
    }
    ThrowIfFailed(star.PutMaxTraversableHierarchyValue(levels));
    top_ = levels == 0 ? 0 : levels - 1;
  }
}

// The streets are the first edge source.
void EdgeSearch::FindStreets() {
  for (uint32_t i = 0, count = Ask(network_, &INetworkDataset::GetSourceCount); i < count; ++i) {
    const auto source = Ask(network_, &INetworkDataset::GetSource, static_cast<int32_t>(i));
    if (Ask(source, &INetworkSource::GetElementType) == NetworkElementType::kEdge) {
      streets_ = static_cast<uint32_t>(Ask(source, &INetworkSource::GetID));
      return;
    }
  }
  throw ComError(E_FAIL, u"The network has no edges.");
}

void EdgeSearch::Bind(INetworkEdge2& edge, EdgeKey key) const {
  ThrowIfFailed(star_->QueryEdge(key.eid, key.direction, &edge));
}

// The calls made for every adjacency go to the interface directly: through Ask, the operation is a
// member pointer, which the compiler may leave unresolved at a few instructions a call.
EdgeKey EdgeSearch::KeyOf(INetworkEdge2& edge) {
  EdgeKey key;
  ThrowIfFailed(edge.GetEID(&key.eid));
  ThrowIfFailed(edge.GetDirection(&key.direction));
  return key;
}

std::pair<double, double> EdgeSearch::Span(INetworkEdge2& edge) {
  double from = 0;
  double to = 0;
  ThrowIfFailed(edge.QueryPositions(&from, &to));
  return {from, to};
}

double EdgeSearch::TimeAt(double elapsed) const {
  return *settings_.departure + elapsed * days_per_unit_;
}

double EdgeSearch::Cost(INetworkEdge2& edge, double from, double to, double elapsed) {
  return PartCost(edge, from, to,
                  settings_.departure ? std::optional(TimeAt(elapsed)) : std::nullopt);
}

double EdgeSearch::PartCost(INetworkEdge2& edge, double from, double to, std::optional<double> at) {
  // A cost comes as a number nearly always, which owns nothing: only another kind is cleared.
  VARIANT value = {};
  const HRESULT read = at ? edge.GetAttributeValueOfPartAtTime(from, to, cost_, *at,
                                                               NetworkTimeUsage::kDeparture, &value)
                          : edge.GetAttributeValueOfPart(from, to, cost_, &value);
  double cost = 0;
  switch (value.vt) {
    case VT_NULL:
    case VT_EMPTY:
      ThrowIfFailed(read);
      return kNoWay;
    case VT_R8:
      ThrowIfFailed(read);
      cost = value.dblVal;
      break;
    case VT_R4:  // as costs of single precision come
      ThrowIfFailed(read);
      cost = value.fltVal;
      break;
    default: {
      Variant owned;
      static_cast<VARIANT&>(owned) = value;  // takes it over
      ThrowIfFailed(read);
      cost = owned.ToDouble();
    }
  }
  if (!IsUsableCost(cost)) RefuseCost(edge, cost);
  return cost;
}

std::u16string EdgeSearch::Naming(INetworkElement& element) const {
  const auto oid = host::FromUtf8(std::to_string(Ask(&element, &INetworkElement::GetOID)));
  if (Ask(&element, &INetworkElement::GetElementType) == NetworkElementType::kTurn) {
    return u"turn " + oid;
  }
  const auto source = Ask(&element, &INetworkElement::GetSourceID);
  if (source == streets_) return u"street " + oid;
  return u"edge " + oid + u" of the source " + host::FromUtf8(std::to_string(source));
}

void EdgeSearch::RefuseCost(INetworkElement& element, double cost) const {
  const std::string units = HostUnitName(units_);
  throw ComError(E_FAIL, u"The " + Naming(element) + u" costs " +
                             host::FromUtf8(FormatNumber(cost)) +
                             (units.empty() ? u"" : u" " + host::FromUtf8(units)) + u" by \"" +
                             cost_name_ + u"\", where a route needs a finite cost of 0 or more.");
}

// Only turns of the turn data have values; the others, and those without a value, cost nothing.
double EdgeSearch::TurnCost(int32_t index, double elapsed) {
  VARIANT_BOOL has_turn = VARIANT_FALSE;
  ThrowIfFailed(adjacencies_->HasTurn(index, &has_turn));
  if (has_turn == VARIANT_FALSE) return 0;
  ThrowIfFailed(adjacencies_->QueryTurn(index, turn_.get()));
  if (Ask(turn_.As<INetworkTurn>(), &INetworkTurn::GetIsStoredTurn) == 0) return 0;
  Variant value;
  if (settings_.departure) {
    ThrowIfFailed(turn_.As<INetworkTurn2>()->GetAttributeValueAtTime(
        cost_, TimeAt(elapsed), NetworkTimeUsage::kDeparture, value.Put()));
  } else {
    ThrowIfFailed(turn_->GetAttributeValue(cost_, value.Put()));
  }
  if (value.vt == VT_NULL || value.vt == VT_EMPTY) return 0;
  const double cost = value.ToDouble();
  if (!IsUsableCost(cost)) RefuseCost(*turn_, cost);
  return cost;
}

EdgeKey EdgeSearch::ExteriorAfter(INetworkEdge2& edge, EdgeKey before) {
  int32_t participation = 0;
  ThrowIfFailed(edge.GetTurnParticipationType(&participation));
  switch (participation) {
    case 0:
      return {};
    case 2:
      return KeyOf(edge);
  }
  return before;
}

uint32_t EdgeSearch::EndJunction(INetworkEdge2& edge, bool at_start) {
  ThrowIfFailed(at_start ? edge.QueryJunctions(far_.get(), nullptr)
                         : edge.QueryJunctions(nullptr, far_.get()));
  return Ask(far_, &INetworkElement::GetEID);
}

INetworkElement* EdgeSearch::Exterior(INetworkEdge2& arriving, EdgeKey key) const {
  if (key.direction == EdgeDirection::kNone) return nullptr;
  if (key == KeyOf(arriving)) return &arriving;
  Bind(*exterior_, key);
  return exterior_.get();
}

std::vector<ComPtr<INetworkEdge2>> EdgeSearch::LowerParts(INetworkEdge2& edge,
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

bool EdgeSearch::IsTopEdge(INetworkEdge2& edge, double from, double to) {
  return top_ > 0 && from == 0 && to == 1 && Ask(&edge, &INetworkElement::GetSourceID) == top_ &&
         MapsDown(edge, top_);
}

bool EdgeSearch::MapsDown(INetworkEdge2& edge, uint32_t level) {
  if (level == streets_) return true;
  if (level >= maps_down_.size()) maps_down_.resize(level + 1);
  if (!maps_down_[level]) {
    int32_t parts = 0;
    // Left over from a failure that was answered, error information would read as this call's.
    SetErrorInfo(nullptr);
    const HRESULT counted = edge.GetLowerPartCount(&parts);
    // An edge of a level without maps down has no parts to give, and says so with E_UNEXPECTED
    // alone; that level is left out. A mapping that fails, as a walk along damaged maps does, says
    // why with the same code: that, and any other failure, memory or damage, fails the route.
    if (counted == E_UNEXPECTED) {
      if (std::u16string why = TakeErrorDescription(); !why.empty()) {
        throw ComError(counted, std::move(why));
      }
    } else {
      ThrowIfFailed(counted);
    }
    maps_down_[level] = SUCCEEDED(counted) && parts > 0;
  }
  return *maps_down_[level];
}

bool EdgeSearch::MayTake(uint32_t level, double reached, uint32_t next, bool near_goal) const {
  if (near_goal) return true;
  if (next > streets_ && next >= level) return true;
  return next == level && (!origin_radius_ || reached < *origin_radius_);
}

void EdgeSearch::Aim(const std::vector<EdgeKey>& goal) {
  if (!settings_.hierarchy) return;
  const auto star = Ask(query_, &INetworkQuery::CreateForwardStar).As<INetworkForwardStarEx>();
  SetUpStar(*star);
  ThrowIfFailed(star->PutIsForwardTraversal(VARIANT_FALSE));
  using Reached = std::pair<double, uint32_t>;  // cost, junction EID
  std::priority_queue<Reached, std::vector<Reached>, std::greater<>> open;
  for (const EdgeKey key : goal) {
    Bind(*edge_, key);
    if (Ask(star_, &INetworkForwardStarEx::IsRestricted, edge_.get())) continue;
    ThrowIfFailed(edge_->QueryJunctions(junction_.get(), nullptr));
    open.push({0, Ask(junction_, &INetworkElement::GetEID)});
  }
  const ComPtr<INetworkForwardStarAdjacencies> adjacencies =
      Ask(query_, &INetworkQuery::CreateForwardStarAdjacencies);
  std::unordered_set<uint32_t> settled;
  std::optional<double> radius;
  goal_junctions_.clear();
  while (!open.empty()) {
    const auto [cost, eid] = open.top();
    open.pop();
    if (radius && cost > *radius) break;
    if (!settled.insert(eid).second) continue;
    goal_junctions_.insert(eid);
    ThrowIfFailed(star->QueryJunction(eid, junction_.get()));
    ThrowIfFailed(star->QueryAdjacencies(junction_.get(), nullptr, nullptr, adjacencies.get()));
    for (uint32_t i = 0, count = Ask(adjacencies, &INetworkForwardStarAdjacencies::GetCount);
         i < count; ++i) {
      const auto at = static_cast<int32_t>(i);
      double from = 0;
      double to = 1;
      ThrowIfFailed(adjacencies->QueryEdge(at, next_.get(), &from, &to));
      if (!radius && IsTopEdge(*next_, from, to)) radius = cost;
      if (Ask(next_, &INetworkElement::GetSourceID) != streets_) continue;
      VARIANT_BOOL stop = VARIANT_FALSE;
      ThrowIfFailed(adjacencies->QueryToJunction(at, far_.get(), &stop));
      const double length = PartCost(*next_, from, to, std::nullopt);
      if (!std::isinf(length)) open.push({cost + length, Ask(far_, &INetworkElement::GetEID)});
    }
  }
}

// A label replaces one of the same key only when it is cheaper, and none that is settled.
std::optional<size_t> EdgeSearch::Label(const Step& step, uint32_t& index) {
  if (index == kNoStep) {
    if (steps_.size() >= kSettledStep) throw ComError(E_OUTOFMEMORY, u"Too many labels.");
    index = static_cast<uint32_t>(steps_.size());
    steps_.push_back(step);
  } else {
    if ((index & kSettledStep) != 0) return std::nullopt;
    Step& known = steps_[index];
    if (step.start >= known.start) return std::nullopt;
    known = step;
  }
  open_.push({step.start, index});
  return index;
}

void EdgeSearch::SeedJunction(uint32_t junction) {
  ThrowIfFailed(star_->QueryJunction(junction, junction_.get()));
  ThrowIfFailed(star_->QueryAdjacencies(junction_.get(), nullptr, nullptr, adjacencies_.get()));
  Offer(-1, 0, {}, streets_);
}

std::optional<size_t> EdgeSearch::SeedEdge(INetworkEdge2& edge, double from) {
  if (Ask(star_, &INetworkForwardStarEx::IsRestricted, &edge)) return std::nullopt;
  return Label({.key = {KeyOf(edge), ExteriorAfter(edge, {})},
                .from = from,
                .start = 0,
                .end = Cost(edge, from, 1, 0),
                .seed = true,
                .level = streets_});
}

void EdgeSearch::Offer(int64_t previous, double start, EdgeKey exterior, uint32_t level) {
  uint32_t count = 0;
  ThrowIfFailed(adjacencies_->GetCount(&count));
  relaxed_ += count;
  uint32_t junction = 0;
  bool near_goal = false;
  if (settings_.hierarchy) {
    junction = Ask(junction_, &INetworkElement::GetEID);
    near_goal = goal_junctions_.contains(junction);
  }
  for (uint32_t i = 0; i < count; ++i) {
    const auto at = static_cast<int32_t>(i);
    double from = 0;
    double to = 1;
    ThrowIfFailed(adjacencies_->QueryEdge(at, next_.get(), &from, &to));
    uint32_t next = streets_;
    if (settings_.hierarchy) {
      next = Ask(next_, &INetworkElement::GetSourceID);
      if (!origin_radius_ && IsTopEdge(*next_, from, to)) origin_radius_ = start;
      if (!MayTake(level, start, next, near_goal) || !MapsDown(*next_, next)) continue;
    }
    // An edge above keeps the exterior street before it, which its streets carry on.
    const LabelKey key = {KeyOf(*next_),
                          next == streets_ ? ExteriorAfter(*next_, exterior) : exterior};
    uint32_t& known = IndexOf(key);
    if (known != kNoStep && (known & kSettledStep) != 0) continue;
    const double begin = start + TurnCost(at, start);
    // A label that starts no later stays, whatever the edge costs.
    if (known != kNoStep && begin >= steps_[known].start) continue;
    VARIANT_BOOL stop = VARIANT_FALSE;
    ThrowIfFailed(adjacencies_->QueryToJunction(at, far_.get(), &stop));
    Label({.key = key,
           .from = from,
           .to = to,
           .start = begin,
           .end = begin + Cost(*next_, from, to, begin),
           .stop = stop != VARIANT_FALSE,
           .level = next,
           .entry = junction,
           .previous = previous},
          known);
  }
}

void EdgeSearch::Expand(size_t index) {
  const Step step = steps_[index];
  if (std::isinf(step.end)) return;
  ThrowIfFailed(edge_->QueryJunctions(nullptr, junction_.get()));
  // The star tells the turns at the end of an edge above by its last street.
  INetworkEdge2* arriving = edge_.get();
  EdgeKey exterior = step.key.exterior;
  std::vector<ComPtr<INetworkEdge2>> parts;
  if (step.level != streets_) {
    parts = LowerParts(*edge_, step.entry);
    if (parts.empty()) return;
    for (const ComPtr<INetworkEdge2>& part : parts) exterior = ExteriorAfter(*part, exterior);
    arriving = parts.back().get();
  }
  const HRESULT queried = star_->QueryAdjacencies(
      junction_.get(), arriving, Exterior(*arriving, exterior), adjacencies_.get());
  // The network itself gave the arriving edge as one that ends at the junction: the edge, or the
  // last of the streets that it stands for. A star that will not take it there finds the network
  // at odds with itself, which only damaged data are.
  if (queried == kErrorEdgeNotAtJunctionForward) {
    throw ComError(E_FAIL,
                   u"The network's data are damaged: " +
                       (parts.empty() ? u"the " + Naming(*edge_) + u" does not end"
                                      : u"the streets of the " + Naming(*edge_) + u" do not end") +
                       u" at the junction at its end.");
  }
  ThrowIfFailed(queried);
  Offer(static_cast<int64_t>(index), step.end, exterior, step.level);
}

}  // namespace jvxhost
