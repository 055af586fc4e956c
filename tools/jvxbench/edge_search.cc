/*
 * Runs Dijkstra's search over directed edges, asking the network's forward star for the edges that
 * follow each one. The constructor sets up the star and its restrictions, sizes the label array
 * and numbers the junctions. Run seeds the queue from one junction and empties it, with Relax
 * lowering labels and queueing what improved; AddTo then reports the labels that Run left. The
 * element objects are shared buffers that each query overwrites, so a value needed later must be
 * read before the next query.
 */
#include "tools/jvxbench/edge_search.h"

#include <algorithm>
#include <limits>

#include "platform/com/calls.h"
#include "platform/com/variant.h"

namespace jvxbench {
namespace {

// Larger than any finite label, so the first path to an edge always improves on it.
constexpr double kUnreached = std::numeric_limits<double>::infinity();

template <typename Interface>
ComPtr<Interface> NewElement(INetworkQuery& query, NetworkElementType type) {
  return Ask(&query, &INetworkQuery::CreateNetworkElement, static_cast<int32_t>(type))
      .template As<Interface>();
}

}  // namespace

EdgeSearch::EdgeSearch(const ComPtr<INetworkDataset>& network)
    : query_(network.As<INetworkQuery>()),
      star_(Ask(query_, &INetworkQuery::CreateForwardStar).As<INetworkForwardStarEx>()),
      adjacencies_(Ask(query_, &INetworkQuery::CreateForwardStarAdjacencies)),
      edge_(NewElement<INetworkEdge2>(*query_, NetworkElementType::kEdge)),
      next_(NewElement<INetworkEdge2>(*query_, NetworkElementType::kEdge)),
      junction_(NewElement<INetworkElement>(*query_, NetworkElementType::kJunction)) {
  length_ =
      Ask(Ask(network, &INetworkDataset::GetAttributeByName, u"Length"), &INetworkAttribute::GetID);
  // The yardstick's arrays leave out the prohibited turns as well as the closed ways.
  for (const char16_t* restriction : {u"OneWay", u"TurnRestriction"}) {
    ThrowIfFailed(star_->AddRestrictionAttribute(
        Ask(network, &INetworkDataset::GetAttributeByName, restriction).get()));
  }
  ThrowIfFailed(star_->PutBacktrack(BacktrackPolicy::kAlways));
  const uint32_t max_eid =
      Ask(query_, &INetworkQuery::GetMaxEID, static_cast<int32_t>(NetworkElementType::kEdge));
  // The highest slot is that of the last edge against its shape: a greatest id of 10 gives slot 21
  // and 22 labels.
  labels_.assign(Slot(max_eid, 2) + 1, kUnreached);

  std::vector<std::pair<uint32_t, uint32_t>> by_oid;
  const auto elements = Ask(query_, &INetworkQuery::QueryElementsByType,
                            static_cast<int32_t>(NetworkElementType::kJunction));
  while (const auto element = Ask(elements, &IEnumNetworkElement::Next)) {
    by_oid.emplace_back(Ask(element, &INetworkElement::GetOID),
                        Ask(element, &INetworkElement::GetEID));
  }
  // Pairs sort by object id first, which makes a junction's position in the list its number.
  std::sort(by_oid.begin(), by_oid.end());
  for (const auto& [oid, eid] : by_oid) junctions_.push_back(eid);
}

uint64_t EdgeSearch::Run(uint32_t junction) {
  // Only the slots that the last search labelled are reset, so a short search on a large network
  // does not pay for the whole array.
  for (const uint32_t slot : reached_) labels_[slot] = kUnreached;
  reached_.clear();
  uint64_t relaxed = 0;
  ThrowIfFailed(star_->QueryJunction(junctions_.at(junction), junction_.get()));
  // No edge leads into the start, so none is passed and no turn is judged.
  ThrowIfFailed(star_->QueryAdjacencies(junction_.get(), nullptr, nullptr, adjacencies_.get()));
  for (uint32_t i = 0, count = Ask(adjacencies_, &INetworkForwardStarAdjacencies::GetCount);
       i < count; ++i) {
    double from = 0;
    double to = 0;
    ThrowIfFailed(adjacencies_->QueryEdge(static_cast<int32_t>(i), next_.get(), &from, &to));
    // Counted before Relax decides, so edges that bring no improvement are included.
    ++relaxed;
    Relax(*next_, 0, from, to);
  }
  while (!queue_.empty()) {
    const auto [label, slot] = queue_.top();
    queue_.pop();
    // An improved edge is queued again and its old entry stays. If a slot was queued at 9 and then
    // at 7, the 7 is handled first and the 9 is dropped here.
    if (label > labels_[slot]) continue;
    // Undoes Slot: slot 7 is edge 3 in direction 2, slot 6 the same edge in direction 1.
    ThrowIfFailed(star_->QueryEdge(slot / 2, slot % 2 == 0 ? 1 : 2, edge_.get()));
    ThrowIfFailed(edge_->QueryJunctions(nullptr, junction_.get()));
    // The arriving edge goes in too, so that the star can leave out prohibited turns. The results
    // are bound to next_, as edge_ must stay the arriving edge.
    ThrowIfFailed(
        star_->QueryAdjacencies(junction_.get(), edge_.get(), nullptr, adjacencies_.get()));
    for (uint32_t i = 0, count = Ask(adjacencies_, &INetworkForwardStarAdjacencies::GetCount);
         i < count; ++i) {
      double from = 0;
      double to = 0;
      ThrowIfFailed(adjacencies_->QueryEdge(static_cast<int32_t>(i), next_.get(), &from, &to));
      ++relaxed;
      Relax(*next_, label, from, to);
    }
  }
  return relaxed;
}

void EdgeSearch::Relax(INetworkEdge2& edge, double start, double from, double to) {
  Variant value;
  ThrowIfFailed(edge.GetAttributeValueOfPart(from, to, length_, value.Put()));
  // Without a length the edge gets no label from this path.
  if (value.vt == VT_NULL) return;
  // Costs are taken in single precision, as the network stores them: sums of them are then exact,
  // and the labels of two paths of equal length agree whichever is found first.
  const double label =
      start + static_cast<float>(value.vt == VT_R8 ? value.dblVal : value.ToDouble());
  const uint32_t slot =
      Slot(Ask(&edge, &INetworkElement::GetEID), Ask(&edge, &INetworkEdge::GetDirection));
  // An equal label is no improvement. Queueing it again would let a loop of length 0 run forever.
  if (slot >= labels_.size() || label >= labels_[slot]) return;
  // Must come before the label is overwritten: the old value shows whether the slot is new, and so
  // keeps it from being listed and digested twice.
  if (labels_[slot] == kUnreached) reached_.push_back(slot);
  labels_[slot] = label;
  queue_.push({label, slot});
}

// Rows follow the order in which slots were first labelled, not the order of their lengths. Call
// it after Run, when the queue is empty and the labels are final.
void EdgeSearch::AddTo(Digest& digest) {
  for (const uint32_t slot : reached_) {
    ThrowIfFailed(star_->QueryEdge(slot / 2, slot % 2 == 0 ? 1 : 2, edge_.get()));
    // Object id 5 against its shape gives 11. The factor 2.0 makes this a double, so doubling a
    // large id cannot overflow an integer.
    digest.AddNumber(2.0 * Ask(edge_, &INetworkElement::GetOID) + slot % 2);
    digest.AddNumber(labels_[slot]);
    digest.EndRow();
  }
}

}  // namespace jvxbench
