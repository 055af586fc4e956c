#include "tools/jvxhost/edge_search.h"

#include <cmath>
#include <functional>
#include <limits>

#include "host/objects/text.h"
#include "platform/com/calls.h"
#include "platform/com/variant.h"

namespace jvxhost {
namespace {

constexpr double kNoWay = std::numeric_limits<double>::infinity();
// Edges with EIDs below this are labelled through an array of four bytes for each directed edge.
constexpr uint32_t kDenseEdges = 1u << 26;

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

  const ComPtr<INetworkAttribute> cost = Attribute(settings_.cost);
  cost_ = Ask(cost, &INetworkAttribute::GetID);
  units_ = Ask(cost, &INetworkAttribute::GetUnits);
  if (settings_.departure) days_per_unit_ = DaysPerUnit(units_).value_or(0);
  SetUpStar();
  FindStreets();
  const uint32_t max_eid =
      Ask(query_, &INetworkQuery::GetMaxEID, static_cast<int32_t>(NetworkElementType::kEdge));
  if (max_eid < kDenseEdges) dense_.assign(2 * (size_t{max_eid} + 1), kNoStep);
}

void EdgeSearch::Clear() {
  for (const Step& step : steps_) IndexOf(step.key) = kNoStep;
  steps_.clear();
  sparse_.clear();
  open_ = {};
  relaxed_ = 0;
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
  if (FAILED(found) || !attribute) {
    throw ComError(FAILED(found) ? found : E_INVALIDARG,
                   u"The network has no attribute \"" + name + u"\".");
  }
  return attribute;
}

void EdgeSearch::SetUpStar() {
  ThrowIfFailed(star_->PutBacktrack(settings_.u_turns));
  ThrowIfFailed(star_->PutIsForwardTraversal(VARIANT_TRUE));
  if (settings_.restrictions) {
    for (const std::u16string& name : *settings_.restrictions) {
      const ComPtr<INetworkAttribute> attribute = Attribute(name);
      if (Ask(attribute, &INetworkAttribute::GetUsageType) !=
          NetworkAttributeUsageType::kRestriction) {
        throw ComError(E_INVALIDARG, u"\"" + name + u"\" is no restriction.");
      }
      ThrowIfFailed(star_->AddRestrictionAttribute(attribute.get()));
    }
  } else {
    for (uint32_t i = 0, count = Ask(network_, &INetworkDataset::GetAttributeCount); i < count;
         ++i) {
      const auto attribute = Ask(network_, &INetworkDataset::GetAttribute, static_cast<int32_t>(i));
      const auto described = attribute.TryAs<INetworkAttribute2>();
      if (Ask(attribute, &INetworkAttribute::GetUsageType) ==
              NetworkAttributeUsageType::kRestriction &&
          described && Ask(described, &INetworkAttribute2::GetUseByDefault)) {
        ThrowIfFailed(star_->AddRestrictionAttribute(attribute.get()));
      }
    }
  }
  if (settings_.hierarchy) {
    // Each level of the network is an edge source; the limit that lets the star start on the
    // lowest hands out the edges of every level, and the search takes whichever is cheaper.
    ThrowIfFailed(star_->PutHierarchyAttribute(Attribute(u"Hierarchy").get()));
    uint32_t levels = 0;
    for (uint32_t i = 0, count = Ask(network_, &INetworkDataset::GetSourceCount); i < count; ++i) {
      const auto source = Ask(network_, &INetworkDataset::GetSource, static_cast<int32_t>(i));
      if (Ask(source, &INetworkSource::GetElementType) == NetworkElementType::kEdge) ++levels;
    }
    ThrowIfFailed(star_->PutMaxTraversableHierarchyValue(levels));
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

EdgeKey EdgeSearch::KeyOf(INetworkEdge2& edge) {
  return {Ask(&edge, &INetworkElement::GetEID), Ask(&edge, &INetworkEdge::GetDirection)};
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
  Variant value;
  if (settings_.departure) {
    ThrowIfFailed(edge.GetAttributeValueOfPartAtTime(from, to, cost_, TimeAt(elapsed),
                                                     NetworkTimeUsage::kDeparture, value.Put()));
  } else {
    ThrowIfFailed(edge.GetAttributeValueOfPart(from, to, cost_, value.Put()));
  }
  if (value.vt == VT_NULL || value.vt == VT_EMPTY) return kNoWay;
  return value.vt == VT_R8 ? value.dblVal : value.ToDouble();
}

// Only turns of the turn data have values; the others, and those without a value, cost nothing.
double EdgeSearch::TurnCost(int32_t index, double elapsed) {
  if (!Ask(adjacencies_, &INetworkForwardStarAdjacencies::HasTurn, index)) return 0;
  ThrowIfFailed(adjacencies_->QueryTurn(index, turn_.get()));
  if (Ask(turn_.As<INetworkTurn>(), &INetworkTurn::GetIsStoredTurn) == 0) return 0;
  Variant value;
  if (settings_.departure) {
    ThrowIfFailed(turn_.As<INetworkTurn2>()->GetAttributeValueAtTime(
        cost_, TimeAt(elapsed), NetworkTimeUsage::kDeparture, value.Put()));
  } else {
    ThrowIfFailed(turn_->GetAttributeValue(cost_, value.Put()));
  }
  return value.vt == VT_NULL || value.vt == VT_EMPTY ? 0 : value.ToDouble();
}

EdgeKey EdgeSearch::ExteriorAfter(INetworkEdge2& edge, EdgeKey before) {
  switch (Ask(&edge, &INetworkEdge::GetTurnParticipationType)) {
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
  return Ask(far_, &INetworkElement::GetOID);
}

uint32_t& EdgeSearch::IndexOf(const LabelKey& key) {
  if (key.exterior.direction == 0 && key.edge.eid < dense_.size() / 2) {
    return dense_[2 * size_t{key.edge.eid} + (key.edge.direction == kAgainst ? 1 : 0)];
  }
  return sparse_.try_emplace(key, kNoStep).first->second;
}

// A label replaces one of the same key only when it is cheaper, and none that is settled.
std::optional<size_t> EdgeSearch::Label(const Step& step) {
  uint32_t& index = IndexOf(step.key);
  if (index == kNoStep) {
    index = static_cast<uint32_t>(steps_.size());
    steps_.push_back(step);
  } else {
    Step& known = steps_[index];
    if (known.settled || step.start >= known.start) return std::nullopt;
    known = step;
  }
  open_.push({step.start, index});
  return index;
}

void EdgeSearch::SeedJunction(uint32_t junction) {
  ThrowIfFailed(star_->QueryJunction(junction, junction_.get()));
  ThrowIfFailed(star_->QueryAdjacencies(junction_.get(), nullptr, nullptr, adjacencies_.get()));
  Offer(-1, 0, {});
}

std::optional<size_t> EdgeSearch::SeedEdge(INetworkEdge2& edge, double from) {
  if (Ask(star_, &INetworkForwardStarEx::IsRestricted, &edge)) return std::nullopt;
  return Label({.key = {KeyOf(edge), ExteriorAfter(edge, {})},
                .from = from,
                .start = 0,
                .end = Cost(edge, from, 1, 0),
                .seed = true});
}

void EdgeSearch::Offer(int64_t previous, double start, EdgeKey exterior) {
  const uint32_t count = Ask(adjacencies_, &INetworkForwardStarAdjacencies::GetCount);
  relaxed_ += count;
  for (uint32_t i = 0; i < count; ++i) {
    const auto at = static_cast<int32_t>(i);
    double from = 0;
    double to = 1;
    ThrowIfFailed(adjacencies_->QueryEdge(at, next_.get(), &from, &to));
    VARIANT_BOOL stop = VARIANT_FALSE;
    ThrowIfFailed(adjacencies_->QueryToJunction(at, far_.get(), &stop));
    const LabelKey key = {KeyOf(*next_), ExteriorAfter(*next_, exterior)};
    const uint32_t known = IndexOf(key);
    if (known != kNoStep && steps_[known].settled) continue;
    const double begin = start + TurnCost(at, start);
    Label({.key = key,
           .from = from,
           .to = to,
           .start = begin,
           .end = begin + Cost(*next_, from, to, begin),
           .stop = stop != VARIANT_FALSE,
           .previous = previous});
  }
}

void EdgeSearch::Expand(size_t index) {
  const Step step = steps_[index];
  if (std::isinf(step.end)) return;
  ThrowIfFailed(edge_->QueryJunctions(nullptr, junction_.get()));
  INetworkElement* exterior = nullptr;
  if (step.key.exterior == step.key.edge) {
    exterior = edge_.get();
  } else if (step.key.exterior.direction != 0) {
    Bind(*exterior_, step.key.exterior);
    exterior = exterior_.get();
  }
  ThrowIfFailed(
      star_->QueryAdjacencies(junction_.get(), edge_.get(), exterior, adjacencies_.get()));
  Offer(static_cast<int64_t>(index), step.end, step.key.exterior);
}

}  // namespace jvxhost
