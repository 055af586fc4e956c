// A shortest-path search over the directed edges of a network, through nothing but its forward
// star, as any host's solver would make it. The route command finds the way between two points of
// streets with it, and jvxbench times it from junctions to every edge.
//
// A label is an edge reached with the edge at which a turn of several edges may have begun, as the
// turn data tell them apart by that edge alone. It holds what it cost to reach the start of the
// edge and its end, and labels are settled in the order of their start, as a destination may lie
// anywhere along an edge.
//
// With the hierarchy, a route climbs freely, and keeps to the streets only until it is as far from
// the origin as the nearest junction from which an edge of the top level leaves. It comes down only
// at the junctions from which the destination lies nearer than from any junction at which such an
// edge arrives (see Aim). It always goes on from the street by which it reached a junction, as the
// star tells turns on the level of the arrival alone. The star offers an edge above only where the
// turns of its streets let them follow each other, so the search takes whatever it offers.

#pragma once

#include <cstdint>
#include <optional>
#include <queue>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "host/api/network_elements.h"

namespace jvxhost {

// A directed edge of any level.
struct EdgeKey {
  uint32_t eid = 0;
  EdgeDirection direction = EdgeDirection::kNone;  // for no edge

  bool operator==(const EdgeKey&) const = default;
};

struct LabelKey {
  EdgeKey edge;
  EdgeKey exterior;

  bool operator==(const LabelKey&) const = default;
};

struct LabelHash {
  size_t operator()(const LabelKey& key) const;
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
  bool settled = false;
  uint32_t level = 0;  // the edge source
  uint32_t entry = 0;  // the EID of the junction at which an edge of a level above was joined
  int64_t previous = -1;
};

struct SearchSettings {
  // The network's first cost that it uses by default when none is named.
  std::optional<std::u16string> cost = std::nullopt;
  // Exactly these; the network's default restrictions when there are none.
  std::optional<std::vector<std::u16string>> restrictions = std::nullopt;
  BacktrackPolicy u_turns = BacktrackPolicy::kAlways;
  std::optional<double> departure = std::nullopt;  // local time, as an Automation date
  bool hierarchy = false;
};

// Throws ComError when the network or the library fails, for a cost of an element that the search
// meets that is negative or not finite, for names that the network does not have,
// for a cost or restriction that is none, and for a network without a default cost when the
// settings name no cost. One search at a time; Clear starts the next.
class EdgeSearch {
 public:
  EdgeSearch(const ComPtr<INetworkDataset>& network, const SearchSettings& settings);

  void Clear();

  // With the hierarchy, marks the junctions near the destination before the search is seeded: those
  // found by a search back on the streets from the starts of `goal`, the directed edges of the
  // destination's street. That search need not be legal, as the route itself is found forward.
  // Without a mark the search never comes down from a level above.
  void Aim(const std::vector<EdgeKey>& goal);

  // Labels the edges that leave the junction with that EID, from their starts.
  void SeedJunction(uint32_t junction);
  // Labels the edge bound in `edge` from the fraction `from` on, unless the star restricts it.
  // Returns the index of its step.
  std::optional<size_t> SeedEdge(INetworkEdge2& edge, double from);

  // Settles the labels in the order of their start until none is left or `settle` returns false.
  // `settle` is given the step and its index, with bound_edge() bound to the step's edge, and must
  // not seed; the edges beyond a step are labelled after it returns true, unless it stops there.
  template <typename Settle>
  void Run(Settle settle) {
    while (!open_.empty()) {
      const Open top = open_.top();
      open_.pop();
      Step& step = steps_[top.step];
      if (step.settled || top.start != step.start) continue;  // replaced by a cheaper one
      step.settled = true;
      IndexOf(step.key) |= kSettledStep;
      const bool stop = step.stop;
      Bind(*edge_, step.key.edge);
      if (!settle(static_cast<const Step&>(step), top.step)) return;
      if (!stop) Expand(top.step);
    }
  }

  // The edges that the stars offered since Clear.
  uint64_t relaxed() const { return relaxed_; }
  // One for each label, in the order in which they were reached. Indexes stay valid until Clear.
  const std::vector<Step>& steps() const { return steps_; }

  // What the cost comes in, as the host's unit code.
  int32_t units() const { return units_; }
  uint32_t streets() const { return streets_; }
  INetworkQuery& query() const { return *query_; }
  INetworkEdge2& bound_edge() const { return *edge_; }

  ComPtr<INetworkEdge2> NewEdge() const;
  void Bind(INetworkEdge2& edge, EdgeKey key) const;
  static EdgeKey KeyOf(INetworkEdge2& edge);
  // The feature positions of the directed edge's ends.
  static std::pair<double, double> Span(INetworkEdge2& edge);
  // The cost of a stretch of the edge, reached `elapsed` after the departure; infinite for none.
  double Cost(INetworkEdge2& edge, double from, double to, double elapsed);
  // The EID of the junction at one end of an edge, which names the junction by its top level and so
  // is the same on every level. Its object id would not do: a network without a junctions table
  // gives every junction the same one.
  uint32_t EndJunction(INetworkEdge2& edge, bool at_start);
  // The streets of an edge of a level above in the order of travel, from the junction at which the
  // search joined it, by EID, or from the first one.
  std::vector<ComPtr<INetworkEdge2>> LowerParts(INetworkEdge2& edge, std::optional<uint32_t> entry);

 private:
  // By the cost at the start of the edge.
  struct Open {
    double start;
    size_t step;

    bool operator>(const Open& other) const { return start > other.start; }
  };

  ComPtr<INetworkElement> NewElement(NetworkElementType type) const;
  ComPtr<INetworkAttribute> Attribute(const std::u16string& name) const;
  // The attribute of that name, which must have that usage.
  ComPtr<INetworkAttribute> AttributeOf(NetworkAttributeUsageType usage,
                                        const std::u16string& name) const;
  // The network's attributes of that usage that it uses by default, in its order.
  std::vector<ComPtr<INetworkAttribute>> DefaultAttributes(NetworkAttributeUsageType usage) const;
  ComPtr<INetworkAttribute> CostAttribute() const;
  void SetUpStar(INetworkForwardStarEx& star);
  void FindStreets();
  double TimeAt(double elapsed) const;
  // The cost of a stretch of the edge at a time, or static.
  double PartCost(INetworkEdge2& edge, double from, double to, std::optional<double> at);
  double TurnCost(int32_t index, double elapsed);
  // "street 12", "edge 3 of the source 2" or "turn 5", by the element's object id.
  std::u16string Naming(INetworkElement& element) const;
  // Throws ComError naming the element, its cost and the attribute.
  [[noreturn]] void RefuseCost(INetworkElement& element, double cost) const;
  EdgeKey ExteriorAfter(INetworkEdge2& edge, EdgeKey before);
  // The element to pass to the star as the exterior edge of a query at the end of `arriving`.
  INetworkElement* Exterior(INetworkEdge2& arriving, EdgeKey key) const;

  // A whole edge of the top level.
  bool IsTopEdge(INetworkEdge2& edge, double from, double to);
  // A route can only be told as streets on a level whose edges know those below them, which a
  // network need not store. The first edge of each level tells; throws ComError when it cannot.
  bool MapsDown(INetworkEdge2& edge, uint32_t level);
  // Whether a route that arrived on `level` with `reached` spent may go on to an edge of `next`.
  bool MayTake(uint32_t level, double reached, uint32_t next, bool near_goal) const;

  // Labels the edges of the star that `adjacencies_` holds, after the step of that index (-1 for a
  // seed at a junction), which arrived on `level` at the junction `junction_`.
  void Offer(int64_t previous, double start, EdgeKey exterior, uint32_t level);
  // The slot that holds the index of the key's step, kNoStep for none yet. A slot stays where it
  // is until Clear, so that one look-up serves both the test and the label of an adjacency.
  uint32_t& IndexOf(const LabelKey& key) {
    if (key.exterior.direction == EdgeDirection::kNone && key.edge.eid < dense_edges_) [[likely]] {
      return dense_[2 * size_t{key.edge.eid} +
                    (key.edge.direction == EdgeDirection::kAgainst ? 1 : 0)];
    }
    return sparse_.try_emplace(key, kNoStep).first->second;
  }
  // Labels `step` in `index`, the key's slot.
  std::optional<size_t> Label(const Step& step, uint32_t& index);
  std::optional<size_t> Label(const Step& step) { return Label(step, IndexOf(step.key)); }
  void Expand(size_t index);

  ComPtr<INetworkDataset> network_;
  ComPtr<INetworkQuery> query_;
  SearchSettings settings_;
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
  int32_t cost_ = 0;
  std::u16string cost_name_;
  int32_t units_ = 0;
  double days_per_unit_ = 0;

  static constexpr uint32_t kNoStep = 0xFFFFFFFF;
  // Marks the slot of a settled step, so that offering its edge again reads the slot alone.
  static constexpr uint32_t kSettledStep = 0x80000000;
  std::vector<Step> steps_;
  // The steps of the labels: those without an exterior edge by their edge's EID and direction
  // where EIDs are dense enough, the others by their key.
  std::vector<uint32_t> dense_;
  uint32_t dense_edges_ = 0;  // the EIDs that dense_ covers
  std::unordered_map<LabelKey, uint32_t, LabelHash> sparse_;
  std::priority_queue<Open, std::vector<Open>, std::greater<>> open_;
  uint64_t relaxed_ = 0;

  // With the hierarchy.
  uint32_t top_ = 0;                             // the highest level
  std::unordered_set<uint32_t> goal_junctions_;  // by EID
  std::optional<double> origin_radius_;
  std::vector<std::optional<bool>> maps_down_;  // by level
};

}  // namespace jvxhost
