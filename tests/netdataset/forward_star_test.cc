// The forward star and its elements through the host's interfaces: the settings that one search
// makes, over networks drawn for each test, and a host's shortest-path search over the sample
// networks.

#include "netdataset/forward_star/forward_star.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <queue>
#include <set>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "base/error_matchers.h"
#include "base/ole_date.h"
#include "base/text/conversion.h"
#include "com/module_state.h"
#include "host/api/errors.h"
#include "host/api/network_elements.h"
#include "host/core/file_system_path.h"
#include "host/objects/classes.h"
#include "host/objects/data_source.h"
#include "host/objects/workspace.h"
#include "kit/network/drawing.h"
#include "kit/samples.h"
#include "kit/temp_folder.h"
#include "netdataset/attribute_parameter.h"
#include "netdataset/edge_attribute_evaluator.h"
#include "netdataset/network_attribute.h"
#include "netdataset/network_dataset.h"
#include "netdataset/network_helper.h"
#include "netdataset/parameter_array.h"
#include "netdataset/seen_network.h"
#include "network/open_network.h"
#include "network/services/edge_source.h"
#include "platform/com/calls.h"
#include "platform/com/error_info.h"
#include "plugin/dataset/dataset_helper.h"
#include "plugin/workspace/factory.h"
#include "values/units.h"

namespace jvx {
namespace {

using enum EdgeDirection;

// Makes an element that is not bound to any part of the network yet; the Query calls of the star,
// its adjacencies and other elements fill it. The interface asked for has to be one that elements
// of this type carry.
template <typename Interface>
ComPtr<Interface> NewElement(INetworkQuery& query, NetworkElementType type) {
  ComPtr<INetworkElement> element;
  EXPECT_EQ(query.CreateNetworkElement(static_cast<int32_t>(type), element.Put()), S_OK);
  return element.As<Interface>();
}

// Values are read by attribute id, while restrictions and adjustments are handed to the star as
// attribute objects, so the tests that do both need this id as well.
int32_t AttributeId(INetworkDataset& network, const char16_t* name) {
  return Ask(Ask(&network, &INetworkDataset::GetAttributeByName, name), &INetworkAttribute::GetID);
}

// The value of the stretch between two positions on the directed edge, by default the whole of it.
// It takes a number for granted; a search, which may meet an edge without a value, tests for null
// in HostSearch::Cost instead.
double ValueOf(INetworkEdge2& edge, int32_t attribute, double from = 0, double to = 1) {
  Variant value;
  EXPECT_EQ(edge.GetAttributeValueOfPart(from, to, attribute, value.Put()), S_OK);
  return value.ToDouble();
}

// The directed edge of a street, as a host finds it: along its shape from 0 to 1, against it from 1
// to 0.
uint32_t EIDOfStreet(INetworkDataset& network, uint32_t oid, EdgeDirection direction) {
  // The reference is wrapped in a ComPtr just to ask for another interface; the caller keeps its
  // own reference to the network.
  const auto query = ComPtr<INetworkDataset>(&network).As<INetworkQuery>();
  ComPtr<IEnumNetworkElement> edges;
  // Source 0 is level 0, and the object id there is the street's number. The order of the two
  // positions picks the direction: 0 to 1 asks for the edge along the shape, 1 to 0 for the one
  // against it.
  EXPECT_EQ(query->QueryEdgesByOIDRange(0, oid, direction == kAlong ? 0 : 1,
                                        direction == kAlong ? 1 : 0, edges.Put()),
            S_OK);
  const auto edge = Ask(edges, &IEnumNetworkElement::Next);
  EXPECT_TRUE(edge);
  EXPECT_EQ(Ask(edge.As<INetworkEdge>(), &INetworkEdge::GetDirection), direction);
  // One street in one direction is a single element, so a second step has to find nothing.
  // Otherwise the EID below would be that of an arbitrary one among several.
  EXPECT_FALSE(Ask(edges, &IEnumNetworkElement::Next));
  return Ask(edge, &INetworkElement::GetEID);
}

// Counts from a reset, so that an enumerator that was already walked gives its full count again.
// It is left at its end.
uint32_t CountOf(IEnumNetworkElement& elements) {
  uint32_t count = 0;
  EXPECT_EQ(elements.Reset(), S_OK);
  while (Ask(&elements, &IEnumNetworkElement::Next)) ++count;
  return count;
}

// A search as a host makes it: labels by edge, direction and the edge at which a turn may have
// begun, each with the cost to the end of its edge.
class HostSearch {
 public:
  // A backward search starts at the destination and walks against the direction of travel.
  HostSearch(INetworkDataset& network, const nlohmann::json& route, bool backward = false,
             uint32_t hierarchy = 0)
      : network_(network),
        query_(ComPtr<INetworkDataset>(&network).As<INetworkQuery>()),
        backward_(backward) {
    // The query hands out the base interface; the search needs the Ex one, which has the adjacency
    // query and the restrictions and is asked of the same object.
    ComPtr<INetworkForwardStar> star;
    EXPECT_EQ(query_->CreateForwardStar(star.Put()), S_OK);
    star_ = star.As<INetworkForwardStarEx>();
    EXPECT_EQ(query_->CreateForwardStarAdjacencies(adjacencies_.Put()), S_OK);
    // The cost is read by id on each edge, so the lookup by name happens once.
    cost_ = AttributeId(network, Wide(route["cost"]).c_str());
    for (const auto& name : route["restrict"]) {
      const auto attribute =
          Ask(&network, &INetworkDataset::GetAttributeByName, Wide(name).c_str());
      EXPECT_EQ(star_->AddRestrictionAttribute(attribute.get()), S_OK);
    }
    const std::string uturns = route["uturns"];
    // Any text other than "never" and "dead-ends" allows the way back everywhere, "always" among
    // them.
    const BacktrackPolicy policy = uturns == "never"       ? BacktrackPolicy::kNever
                                   : uturns == "dead-ends" ? BacktrackPolicy::kAtDeadEnds
                                                           : BacktrackPolicy::kAlways;
    EXPECT_EQ(star_->PutBacktrack(policy), S_OK);
    // A star walks forward unless told otherwise, so the setting is made for a backward search
    // alone.
    if (backward) {
      EXPECT_EQ(star_->PutIsForwardTraversal(VARIANT_FALSE), S_OK);
    }
    // With a hierarchy of 0 the star gets no hierarchy attribute. A larger number is passed on as
    // the highest hierarchy value that the search may travel on.
    if (hierarchy > 0) {
      const auto attribute = Ask(&network, &INetworkDataset::GetAttributeByName, u"Hierarchy");
      EXPECT_EQ(star_->PutHierarchyAttribute(attribute.get()), S_OK);
      EXPECT_EQ(star_->PutMaxTraversableHierarchyValue(hierarchy), S_OK);
    }
    // Routes with a time of departure have their costs read at the time when each edge is entered.
    // The text has to give all six parts, such as 2020-01-31T08:30:00, or the count of parts read
    // falls short of 6.
    if (route.contains("at")) {
      const std::string at = route["at"];
      DateParts parts;
      EXPECT_EQ(std::sscanf(at.c_str(), "%d-%d-%dT%d:%d:%d", &parts.year, &parts.month, &parts.day,
                            &parts.hour, &parts.minute, &parts.second),
                6);
      departure_ = OleDateFromParts(parts);
      // Costs add up in the units of the cost attribute, while times are dates counted in days.
      // With a cost in minutes the factor is 1/1440, so 30 minutes of travel move the clock on by
      // about 0.0208 days. Units that do not convert to days give 0, which keeps the clock at the
      // departure.
      const auto units = static_cast<HostUnit>(Ask(
          Ask(&network, &INetworkDataset::GetAttributeByID, cost_), &INetworkAttribute::GetUnits));
      days_per_unit_ = ConvertHostUnits(units, 1, HostUnit::kDays).value_or(0);
    }
  }

  // The least cost from position p on one street to position q on another, both measured along the
  // shape from 0 to 1, or no value when there is no way. It is a Dijkstra search over directed
  // edges. The queue, the settled labels and the best total are not cleared here, so each route
  // takes a HostSearch of its own.
  std::optional<double> Route(uint32_t from_street, double p, uint32_t to_street, double q) {
    // Backward, the search begins on the destination's street and looks for the origin's, so the
    // two change places here and in the seeds and the goal position below.
    goal_street_ = backward_ ? from_street : to_street;
    for (const EdgeDirection direction : {kAlong, kAgainst}) {
      // Both directions of the first street are tried, each as a directed edge of its own with its
      // own cost and restrictions.
      const auto edge =
          Edge(EIDOfStreet(network_, backward_ ? to_street : from_street, direction), direction);
      // A closed direction gives no seed, so no route begins or, backward, ends on it.
      if (Restricted(*edge)) continue;
      // Positions along the directed edge.
      const double start = direction == kAlong ? p : 1 - p;
      // The same point lies at 1 - q of the edge that runs against the shape: 0.25 along is 0.75
      // against.
      const double end = direction == kAlong ? q : 1 - q;
      // On a single street the stretch between the points is a whole route when the goal lies
      // ahead. From 0.2 to 0.6 that holds along the shape; against it the points are at 0.8 and
      // 0.4, and the route has to leave the street and come back.
      if (from_street == to_street && end >= start) Offer(Cost(*edge, start, end, 0));
      // A participation of 2 makes the edge the exterior one of its own label, as a turn may begin
      // at it. The star needs that edge later to follow a turn of more than two edges.
      int32_t participation = 0;
      EXPECT_EQ(edge->GetTurnParticipationType(&participation), S_OK);
      const std::optional<EdgeKey> exterior =
          participation == 2 ? std::optional(Key(*edge)) : std::nullopt;
      // Forward, the first edge costs its rest from the origin on; backward, its part up to the
      // destination. From 0.25 that is three quarters of the edge along the shape and one quarter
      // against it.
      const double seed = backward_ ? Cost(*edge, 0, end, 0) : Cost(*edge, start, 1, 0);
      // A seed starts at a cost of 0 and is marked, as its edge is not entered at its beginning
      // and Arrive must not measure it from there.
      Push({0, seed, Key(*edge), exterior, false, true});
    }
    goal_position_ = backward_ ? p : q;
    // Labels come out by the cost at which their edge begins. The best total is not final when it
    // is found, as a label still waiting may reach the goal for less.
    while (!open_.empty()) {
      const Label label = open_.top();
      open_.pop();
      // Every label left begins at this cost or above, and a total is at least the start of its
      // last edge, so none can improve on the best. This relies on costs that are not negative.
      if (best_ && label.start >= *best_) break;
      // An edge is settled once for each exterior edge, not once in all: two ways onto the same
      // edge may stand in different turns and so have different ways on.
      if (!settled_.emplace(std::tuple(label.edge, label.exterior)).second) continue;
      const auto edge = Edge(label.edge.first, label.edge.second);
      // The goal is looked for before the stop is tested, as an edge whose far junction may not be
      // passed can still hold the destination part of the way along.
      Arrive(*edge, label);
      if (!label.stop) Expand(*edge, label);
    }
    return best_;
  }

  // How many of the edges taken lie above level 0.
  uint32_t upper_edges() const { return upper_edges_; }

 private:
  using EdgeKey = std::pair<uint32_t, EdgeDirection>;
  // A label stands for one directed edge, entered at `start` and left at `cost`. Both are kept
  // because a goal on the edge is measured from its beginning, while the edges after it begin at
  // its end.
  struct Label {
    double start = 0;  // the cost where the edge begins, or the origin on a seed
    double cost = 0;
    EdgeKey edge;
    std::optional<EdgeKey> exterior;
    bool stop = false;  // the far junction may not be passed
    bool seed = false;  // on the street of the origin, from the origin on

    // Under std::greater the priority queue then hands out the label with the smallest start
    // first. Ordering by `cost` instead would break the early end in Route, as a goal near the
    // beginning of a long edge would come too late.
    bool operator>(const Label& other) const { return start > other.start; }
  };

  // Widens byte by byte, which is right for ASCII text alone; the attribute names of the sample
  // routes and of the tests go through it.
  static std::u16string Wide(const std::string& text) { return {text.begin(), text.end()}; }

  // Both directions of an edge share one EID, so a key without the direction would settle the two
  // together.
  static EdgeKey Key(INetworkEdge2& edge) {
    EdgeDirection direction = kNone;
    EXPECT_EQ(edge.GetDirection(&direction), S_OK);
    return {Ask(&edge, &INetworkElement::GetEID), direction};
  }

  // The edge is bound through the star rather than the query, and so its values include the star's
  // adjustments. Each call makes a new element, as a caller may hold two edges at once, the
  // arriving and the exterior one.
  ComPtr<INetworkEdge2> Edge(uint32_t eid, EdgeDirection direction) {
    auto edge = NewElement<INetworkEdge2>(*query_, NetworkElementType::kEdge);
    EXPECT_EQ(star_->QueryEdge(eid, direction, edge.get()), S_OK);
    return edge;
  }

  bool Restricted(INetworkEdge2& edge) {
    VARIANT_BOOL restricted = VARIANT_FALSE;
    EXPECT_EQ(star_->IsRestricted(&edge, &restricted), S_OK);
    return restricted != VARIANT_FALSE;
  }

  // Of a stretch of a directed edge, entered after `elapsed`; without a value, no way on.
  double Cost(INetworkEdge2& edge, double from, double to, double elapsed) const {
    // Positions run along the directed edge, in the direction of travel. With a departure the edge
    // is read at the time at which it is entered, not at the time at which the route began.
    Variant value;
    if (departure_) {
      EXPECT_EQ(edge.GetAttributeValueOfPartAtTime(from, to, cost_,
                                                   *departure_ + elapsed * days_per_unit_,
                                                   NetworkTimeUsage::kDeparture, value.Put()),
                S_OK);
    } else {
      EXPECT_EQ(edge.GetAttributeValueOfPart(from, to, cost_, value.Put()), S_OK);
    }
    // An edge without a value becomes infinitely dear. Offer refuses such a total, and the labels
    // that follow from it sort behind all those with a finite cost.
    return value.vt == VT_NULL ? std::numeric_limits<double>::infinity() : value.ToDouble();
  }

  // Takes a total if it is finite and beats the best so far. Leaving an infinite one out keeps
  // `best_` empty when there is no way, which the tests read as no route.
  void Offer(double total) {
    if (std::isinf(total)) return;
    if (!best_ || total < *best_) best_ = total;
  }
  void Push(const Label& label) { open_.push(label); }

  // A label on the destination's street ends there, part of the way along.
  void Arrive(INetworkEdge2& edge, const Label& label) {
    // A seed's own stretch to the goal has been offered already.
    if (label.seed || Ask(&edge, &INetworkElement::GetSourceID) != 0 ||
        Ask(&edge, &INetworkElement::GetOID) != goal_street_) {
      return;
    }
    // The goal is kept along the shape, so an edge that runs against it meets the goal at the
    // mirrored position: 0.3 becomes 0.7.
    const double at = label.edge.second == kAlong ? goal_position_ : 1 - goal_position_;
    // A route that arrives forward pays from the beginning of the edge to the goal. A backward one
    // pays from the goal to the end of the edge, as that is the part travelled.
    Offer(label.start +
          (backward_ ? Cost(edge, at, 1, label.start) : Cost(edge, 0, at, label.start)));
  }

  // Pushes a label for each way on from the far end of the edge. It returns nothing because the
  // fatal assertions need a void function; one that fails ends this expansion but not the search.
  void Expand(INetworkEdge2& edge, const Label& label) {
    // The junction passed next is the edge's end in a forward search and its beginning in a
    // backward one. The other argument is null, which asks for one junction alone.
    auto junction = NewElement<INetworkJunction>(*query_, NetworkElementType::kJunction);
    ASSERT_EQ(backward_ ? edge.QueryJunctions(junction.get(), nullptr)
                        : edge.QueryJunctions(nullptr, junction.get()),
              S_OK);
    // Stays null for a label that is in no turn; the star then has just the arriving edge to judge
    // turns by.
    ComPtr<INetworkEdge2> exterior;
    if (label.exterior) {
      exterior = Edge(label.exterior->first, label.exterior->second);
    }
    ASSERT_EQ(star_->QueryAdjacencies(junction.get(), &edge, exterior.get(), adjacencies_.get()),
              S_OK);
    // The count and the indexes below belong to the answer just given. The next expansion fills
    // the same object again, so everything needed is copied into labels within this loop.
    const uint32_t count = Ask(adjacencies_, &INetworkForwardStarAdjacencies::GetCount);
    for (uint32_t i = 0; i < count; ++i) {
      auto next = NewElement<INetworkEdge2>(*query_, NetworkElementType::kEdge);
      // The star narrows an adjacent edge to the part that can be reached, up to a barrier for
      // example, and the label pays for that part alone.
      double from = 0;
      double to = 0;
      ASSERT_EQ(adjacencies_->QueryEdge(static_cast<int32_t>(i), next.get(), &from, &to), S_OK);
      auto far = NewElement<INetworkJunction>(*query_, NetworkElementType::kJunction);
      VARIANT_BOOL stop = VARIANT_FALSE;
      ASSERT_EQ(adjacencies_->QueryToJunction(static_cast<int32_t>(i), far.get(), &stop), S_OK);
      // Source ids are levels, so an id above 0 is an upper edge. It is counted when the star
      // offers it, whether or not the best route uses it.
      if (Ask(next, &INetworkElement::GetSourceID) > 0) ++upper_edges_;
      int32_t participation = 0;
      ASSERT_EQ(next->GetTurnParticipationType(&participation), S_OK);
      // The exterior edge of the next label: an edge with participation 2 becomes it, one with 0
      // clears it, and any other value keeps the one carried so far, since the edge may lie inside
      // a turn that began there.
      std::optional<EdgeKey> after = label.exterior;
      if (participation == 2) after = Key(*next);
      if (participation == 0) after.reset();
      // The next edge begins where this one ends, at `label.cost`, which is also the time elapsed
      // when it is entered. The seed mark keeps its default of false.
      Push({label.cost, label.cost + Cost(*next, from, to, label.cost), Key(*next), after,
            stop != VARIANT_FALSE});
    }
  }

  // Held by reference, so the network has to outlive the search.
  INetworkDataset& network_;
  ComPtr<INetworkQuery> query_;
  ComPtr<INetworkForwardStarEx> star_;
  // One object for the whole search; each expansion overwrites the answer of the one before.
  ComPtr<INetworkForwardStarAdjacencies> adjacencies_;
  bool backward_;
  uint32_t upper_edges_ = 0;
  uint32_t goal_street_ = 0;
  double goal_position_ = 0;
  int32_t cost_ = 0;
  // Has a value if the route names a departure, and decides in Cost between the timed and the
  // plain read.
  std::optional<double> departure_;  // local time
  double days_per_unit_ = 0;
  std::priority_queue<Label, std::vector<Label>, std::greater<>> open_;
  // The exterior edge is part of the key, with no value as a key of its own.
  std::set<std::tuple<EdgeKey, std::optional<EdgeKey>>> settled_;
  // Empty until a way to the goal with a finite cost is found.
  std::optional<double> best_;
};

// Three levels: AB and BC make the edge of level 1 from A to C, which with the one from C to E
// makes the edge of level 2.
constexpr std::string_view kThreeLevels = "A---B---C---D---E";
// Each inner list is an upper level, level 1 first, and each edge is spelled by the junctions it
// runs through. MakeEdgeEID(2, 0) is therefore the edge from A to E.
kit::Legend ThreeLevels() { return {.upper_levels = {{"ABC", "CDE"}, {"ABCDE"}}}; }

// The networks of a test, drawn, and the sample networks of the other writer, opened as a host
// opens them.
class ForwardStarTest : public ::testing::Test {
 protected:
  // The factory gets its two makers by hand, so that networks open through the library's own code
  // with the standard services.
  ForwardStarTest() {
    host::RegisterHostClasses();
    factory_ = MakeCom<JVXWorkspaceFactory>(DatasetMakers{
        .table = OpenTableDataset, .network = [](const NetworkDatasetRequest& request) {
          return OpenNetworkDataset(request, StandardNetworkServices());
        }});
  }
  // Members would be released after this body, too late for the count, so the workspace and the
  // factory are let go first. The tests' own pointers are gone by then, and any object still alive
  // is a leak.
  ~ForwardStarTest() override {
    workspace_ = nullptr;
    factory_ = nullptr;
    EXPECT_EQ(LiveObjectCount(), 0);
  }

  ComPtr<INetworkDataset> Open(const char* sample) {
    return OpenIn(kit::SamplesFolder() / "networks" / sample);
  }
  // Replaces the workspace of the fixture, so one network folder is held at a time. The networks
  // opened this way are all described under the name "town".
  ComPtr<INetworkDataset> OpenIn(const std::filesystem::path& folder) {
    workspace_ = host::OpenWorkspace(factory_.As<IWorkspaceFactory>(), folder.string());
    return workspace_->OpenNetwork(u"town").As<INetworkDataset>();
  }
  // The network of a picture (kit::DrawNetwork), written and opened as a host opens it.
  ComPtr<INetworkDataset> Draw(std::string_view picture, const kit::Legend& legend = {}) {
    // Filling `drawn_` again destroys the network drawn before, so the workspace opened on its
    // files is dropped first.
    workspace_ = nullptr;
    drawn_.emplace(kit::DrawNetwork(picture, legend));
    return OpenIn(drawn_->folder.path());
  }
  // The model behind the picture, by which Walk finds edges by letters. It may be called after
  // Draw, as before that there is no drawn network to point into.
  const kit::NetworkModel* drawn() const { return &drawn_->model.model(); }

  ComPtr<JVXWorkspaceFactory> factory_;
  // Owns the files of the drawn network for as long as the workspace reads them.
  std::optional<WrittenNetwork> drawn_;
  ComPtr<host::Workspace> workspace_;
};

// A host's list of doubles.
class DoubleList final : public Implements<ComObject, IDoubleArray> {
 public:
  HRESULT GetCount(int32_t* out) override {
    return HandOut(out, static_cast<int32_t>(values.size()));
  }
  // The index is checked by the vector, which throws when it is out of range.
  HRESULT GetElement(int32_t index, double* out) override { return HandOut(out, values.at(index)); }
  HRESULT Remove(int32_t index) override {
    values.erase(values.begin() + index);
    return S_OK;
  }
  HRESULT RemoveAll() override {
    values.clear();
    return S_OK;
  }
  HRESULT Insert(int32_t index, double value) override {
    // An index equal to the count inserts at the end, as Add does.
    values.insert(values.begin() + index, value);
    return S_OK;
  }
  HRESULT Add(double value) override {
    values.push_back(value);
    return S_OK;
  }

  // Public, so that a test can compare all values at once instead of asking for them one by one.
  std::vector<double> values;
};

// A forward star over a network, with elements to bind. Over a drawn network (`drawn`), its
// directed edges are named by the letters of their ends: "AB" runs from A to B.
struct Walk {
  // The model may be left out for a sample network. Key and Street depend on it, while Edge, EndOf
  // and Next work from EIDs alone.
  explicit Walk(INetworkDataset& dataset, const kit::NetworkModel* drawn = nullptr)
      : network(&dataset),
        query(ComPtr<INetworkDataset>(&dataset).As<INetworkQuery>()),
        drawn(drawn) {
    ComPtr<INetworkForwardStar> made;
    EXPECT_EQ(query->CreateForwardStar(made.Put()), S_OK);
    star = made.As<INetworkForwardStarEx>();
    EXPECT_EQ(query->CreateForwardStarAdjacencies(adjacencies.Put()), S_OK);
  }

  // Bound through the star, and so with its adjustments; along the shape unless a direction is
  // given.
  ComPtr<INetworkEdge2> Edge(uint32_t eid, EdgeDirection direction = kAlong) const {
    auto edge = NewElement<INetworkEdge2>(*query, NetworkElementType::kEdge);
    EXPECT_EQ(star->QueryEdge(eid, direction, edge.get()), S_OK);
    return edge;
  }
  // The model numbers directed edges two to a street, so half the number is the street, which is
  // also its object id: edges 4 and 5 both belong to street 2. The EID is then asked of the
  // network, not computed.
  std::pair<uint32_t, EdgeDirection> Key(std::string_view ends) const {
    const uint32_t edge = drawn->PathOf(ends).front();
    const EdgeDirection direction = drawn->IsAlong(edge) ? kAlong : kAgainst;
    return {EIDOfStreet(*network, edge / 2, direction), direction};
  }
  ComPtr<INetworkEdge2> Street(std::string_view ends) const {
    const auto [eid, direction] = Key(ends);
    return Edge(eid, direction);
  }
  // The junction at which the directed edge ends in the direction of travel, so "AB" gives B and
  // "BA" gives A.
  ComPtr<INetworkJunction> EndOf(INetworkEdge2& edge) const {
    auto junction = NewElement<INetworkJunction>(*query, NetworkElementType::kJunction);
    EXPECT_EQ(edge.QueryJunctions(nullptr, junction.get()), S_OK);
    return junction;
  }
  // The EIDs and directions of the answer, in order.
  std::vector<std::pair<uint32_t, EdgeDirection>> Next(INetworkEdge2& arriving) const {
    // Asks without an exterior edge, so turns are judged by the arriving edge alone. The answer
    // stays in `adjacencies`, where Excluded and the tests look further into it by the same
    // indexes.
    EXPECT_EQ(star->QueryAdjacencies(EndOf(arriving).get(), &arriving, nullptr, adjacencies.get()),
              S_OK);
    std::vector<std::pair<uint32_t, EdgeDirection>> next;
    for (uint32_t i = 0; i < Ask(adjacencies, &INetworkForwardStarAdjacencies::GetCount); ++i) {
      auto edge = NewElement<INetworkEdge2>(*query, NetworkElementType::kEdge);
      double from = 0;
      double to = 0;
      EXPECT_EQ(adjacencies->QueryEdge(static_cast<int32_t>(i), edge.get(), &from, &to), S_OK);
      next.emplace_back(Ask(edge, &INetworkElement::GetEID),
                        Ask(edge, &INetworkEdge::GetDirection));
    }
    return next;
  }
  // Speaks of the last query, so it has to follow a call of Next or QueryAdjacencies.
  bool Excluded() const { return Ask(adjacencies, &INetworkForwardStarAdjacencies::GetIsExcluded); }
  // The first directed edge, by EID, that the star's restrictions close.
  std::optional<std::pair<uint32_t, EdgeDirection>> FirstRestricted() const {
    // Visits the even EIDs from 2 on and asks each in both directions, as the two directions of an
    // edge share an EID. No value means that the restrictions close nothing at all.
    const uint32_t largest =
        Ask(query, &INetworkQuery::GetMaxEID, static_cast<int32_t>(NetworkElementType::kEdge));
    for (uint32_t eid = 2; eid <= largest; eid += 2) {
      for (const EdgeDirection direction : {kAlong, kAgainst}) {
        if (Ask(star, &INetworkForwardStarEx::IsRestricted, Edge(eid, direction).get())) {
          return std::pair{eid, direction};
        }
      }
    }
    return std::nullopt;
  }

  // Holds no reference, so the network has to outlive the walk; the elements that the walk hands
  // out may live longer than it does.
  INetworkDataset* network;
  ComPtr<INetworkQuery> query;
  // Null when the network was not drawn.
  const kit::NetworkModel* drawn;
  ComPtr<INetworkForwardStarEx> star;
  ComPtr<INetworkForwardStarAdjacencies> adjacencies;
};

// The same edge travelled the other way: the EID stays and the direction changes.
std::pair<uint32_t, EdgeDirection> Reverse(INetworkEdge2& edge) {
  return {Ask(&edge, &INetworkElement::GetEID),
          Ask(&edge, &INetworkEdge::GetDirection) == kAlong ? kAgainst : kAlong};
}

TEST_F(ForwardStarTest, EdgesOfEveryLevelHaveTheirIds) {
  const auto network = Draw(kThreeLevels, ThreeLevels());
  const Walk walk(*network, drawn());
  for (uint32_t level = 0; level < 3; ++level) {
    // The first edge of each level is enough, since the EID carries the level as well as the
    // number of the edge.
    const auto edge = walk.Edge(MakeEdgeEID(level, 0));
    EXPECT_EQ(Ask(edge, &INetworkElement::GetSourceID), level);
    EXPECT_EQ(Ask(edge, &INetworkEdge2::IsUpperLevelEdge), level > 0);
    // An upper edge is made of parts of level 0, each of which knows its own id.
    const int32_t parts = Ask(edge, &INetworkEdge2::GetLowerPartCount);
    EXPECT_EQ(parts == 0, level == 0);
    if (parts > 0) {
      auto lower = NewElement<INetworkEdge2>(*walk.query, NetworkElementType::kEdge);
      // The parts of an upper edge are streets even two levels up: the edge of level 2 gives a
      // part of level 0, not one of level 1.
      ASSERT_EQ(edge->QueryLowerPart(0, lower.get()), S_OK);
      EXPECT_EQ(Ask(lower, &INetworkElement::GetSourceID), 0u);
    }
  }
  // An element that is not bound fails when asked for its id, but answers for its direction and
  // its turns with none and zero.
  const auto unbound = NewElement<INetworkEdge2>(*walk.query, NetworkElementType::kEdge);
  uint32_t eid = 0;
  EXPECT_EQ(unbound->GetEID(&eid), kErrorElementNotBound);
  EXPECT_EQ(Ask(unbound, &INetworkEdge::GetDirection), kNone);
  EXPECT_EQ(Ask(unbound, &INetworkEdge::GetTurnCount), 0);

  // The opposite of the opposite is the edge again.
  const auto edge = walk.Street("AB");
  auto opposite = NewElement<INetworkEdge2>(*walk.query, NetworkElementType::kEdge);
  ASSERT_EQ(edge->QueryOppositeEdge(opposite.get()), S_OK);
  EXPECT_EQ(Ask(opposite, &INetworkEdge::GetDirection), kAgainst);
  // The element asked is here also the one filled, so the edge has to be read completely before it
  // is overwritten.
  ASSERT_EQ(opposite->QueryOppositeEdge(opposite.get()), S_OK);
  EXPECT_EQ(Ask(opposite, &INetworkEdge::GetDirection), kAlong);
  EXPECT_EQ(Ask(opposite, &INetworkElement::GetEID), walk.Key("AB").first);
}

// The element to fill may be the edge asked: it takes the part and keeps the star's adjustments.
TEST_F(ForwardStarTest, AnEdgeFillsItselfWithItsLowerPartAndItsUpperEdge) {
  const auto network = Draw(kThreeLevels, ThreeLevels());
  const auto attribute = Ask(network, &INetworkDataset::GetAttributeByName, u"Length");
  const int32_t length = Ask(attribute, &INetworkAttribute::GetID);
  const Walk walk(*network, drawn());
  const auto upper = walk.Edge(MakeEdgeEID(2, 0));
  auto lower = NewElement<INetworkEdge2>(*walk.query, NetworkElementType::kEdge);
  ASSERT_EQ(upper->QueryLowerPart(0, lower.get()), S_OK);
  // Read before the adjustment is made; the amount of 7 on top is what tells the adjusted value
  // apart later.
  const double plain = ValueOf(*lower, length);
  ASSERT_EQ(walk.star->AddEdgeAdjustment(lower.get(), 0, 1, attribute.get(),
                                         AdjustmentKind::kReplace, Variant(plain + 7)),
            S_OK);

  // A second element for the same upper edge, so that the part is taken by an edge that has had no
  // adjustment made through it.
  const auto edge = walk.Edge(MakeEdgeEID(2, 0));
  ASSERT_EQ(edge->QueryLowerPart(0, edge.get()), S_OK);
  EXPECT_EQ(Ask(edge, &INetworkElement::GetEID), Ask(lower, &INetworkElement::GetEID));
  EXPECT_EQ(Ask(edge, &INetworkElement::GetSourceID), 0u);
  // The stored length would come back without the 7 if the edge had lost its tie to the star while
  // it filled itself.
  EXPECT_NEAR(ValueOf(*edge, length), plain + 7, 1e-3);

  // Both start below the valid range, so positions that the call leaves unwritten fail the check
  // below.
  double from = -1;
  double to = -1;
  ASSERT_EQ(edge->QueryUpperEdge(edge.get(), &from, &to), S_OK);
  // The step up goes to the next level: the part came from an edge of level 2 but finds that of
  // level 1, with the stretch of it that the part covers.
  EXPECT_EQ(Ask(edge, &INetworkElement::GetSourceID), 1u);
  EXPECT_TRUE(from >= 0 && from < to && to <= 1);
}

TEST_F(ForwardStarTest, EnumeratorsListEachElementOnce) {
  const auto network = Open("turns-two-edge");
  const auto query = network.As<INetworkQuery>();
  const auto count = [&](NetworkElementType type) {
    return Ask(query, &INetworkQuery::GetElementCount, static_cast<int32_t>(type));
  };
  const auto edges = Ask(query, &INetworkQuery::QueryElementsByType,
                         static_cast<int32_t>(NetworkElementType::kEdge));
  // The count is of directed edges, while the enumerator gives each edge once for both directions,
  // hence the half.
  EXPECT_EQ(CountOf(*edges), count(NetworkElementType::kEdge) / 2);
  EXPECT_EQ(CountOf(*edges), count(NetworkElementType::kEdge) / 2);  // again after a reset
  const auto junctions = Ask(query, &INetworkQuery::QueryElementsByType,
                             static_cast<int32_t>(NetworkElementType::kJunction));
  EXPECT_EQ(CountOf(*junctions), count(NetworkElementType::kJunction));
  const auto turns = Ask(query, &INetworkQuery::QueryElementsByType,
                         static_cast<int32_t>(NetworkElementType::kTurn));
  EXPECT_EQ(CountOf(*turns), Ask(query, &INetworkQuery::GetTurnCount));
  // Without a turn in the sample the comparison above would hold as 0 with 0.
  EXPECT_GT(CountOf(*turns), 0u);
}

TEST_F(ForwardStarTest, ATurnOfAnAdjacencyListsItsEdgesInTheOrderOfTravel) {
  const auto network = Open("turns-two-edge");
  const Walk walk(*network);
  const uint32_t largest =
      Ask(walk.query, &INetworkQuery::GetMaxEID, static_cast<int32_t>(NetworkElementType::kEdge));
  // Counts the turns met, so that a sample or a star without any fails the test instead of
  // skipping every check.
  int turns = 0;
  for (uint32_t eid = 2; eid <= largest; eid += 2) {
    const auto arriving = walk.Edge(eid);
    const auto next = walk.Next(*arriving);
    for (size_t i = 0; i < next.size(); ++i) {
      // The index is that of the answer which Next has just left in the walk. Edges reached
      // without a stored turn are passed over.
      if (!Ask(walk.adjacencies, &INetworkForwardStarAdjacencies::HasTurn,
               static_cast<int32_t>(i))) {
        continue;
      }
      auto turn = NewElement<INetworkTurn2>(*walk.query, NetworkElementType::kTurn);
      ASSERT_EQ(walk.adjacencies->QueryTurn(static_cast<int32_t>(i), turn.get()), S_OK);
      ++turns;
      EXPECT_EQ(Ask(turn, &INetworkTurn::GetIsStoredTurn), 1);
      const int32_t count = Ask(turn, &INetworkTurn::GetEdgeCount);
      ASSERT_GE(count, 2);
      auto edge = NewElement<INetworkEdge2>(*walk.query, NetworkElementType::kEdge);
      // The last edge of the turn has to be the adjacent edge that it leads to.
      ASSERT_EQ(turn->QueryEdge(count - 1, edge.get()), S_OK);
      EXPECT_EQ(Ask(edge, &INetworkElement::GetEID), next[i].first);
      // The first edge is the one arrived on, so the turn runs the way a route would travel it.
      // The same element is filled again for this.
      ASSERT_EQ(turn->QueryEdge(0, edge.get()), S_OK);
      EXPECT_EQ(Ask(edge, &INetworkElement::GetEID), eid);
      const double angle = Ask(turn, &INetworkTurn::GetAngle);
      EXPECT_TRUE(angle >= 0 && angle < 360) << angle;
      // The indexes run from 0 to count - 1, and the count itself is already refused.
      EXPECT_EQ(turn->QueryEdge(count, edge.get()), kErrorIndexOutOfRange);
    }
  }
  EXPECT_GT(turns, 0);
}

TEST_F(ForwardStarTest, AStoredTurnWithoutTheWeightCostsNothing) {
  // Their turns keep only ids, while their levels hold "Length" and "Time" for edges.
  for (const char* sample : {"turns-two-edge", "turns-three-edge", "levels-with-turns"}) {
    SCOPED_TRACE(sample);
    const auto network = Open(sample);
    const Walk walk(*network);
    const int32_t costs[] = {AttributeId(*network, u"Length"), AttributeId(*network, u"Time")};
    const auto edges = Ask(walk.query, &INetworkQuery::QueryElementsByType,
                           static_cast<int32_t>(NetworkElementType::kEdge));
    // Puts the enumerator at its beginning before the walk over all the edges.
    ASSERT_EQ(edges->Reset(), S_OK);
    int turns = 0;
    while (const auto element = Ask(edges.get(), &IEnumNetworkElement::Next)) {
      const uint32_t eid = Ask(element, &INetworkElement::GetEID);
      // A turn may leave either end of a street, so both directions are tried as arriving edges.
      for (const EdgeDirection direction : {kAlong, kAgainst}) {
        const auto arriving = walk.Edge(eid, direction);
        const size_t count = walk.Next(*arriving).size();
        for (size_t i = 0; i < count; ++i) {
          const auto index = static_cast<int32_t>(i);
          if (!Ask(walk.adjacencies, &INetworkForwardStarAdjacencies::HasTurn, index)) continue;
          auto turn = NewElement<INetworkTurn2>(*walk.query, NetworkElementType::kTurn);
          ASSERT_EQ(walk.adjacencies->QueryTurn(index, turn.get()), S_OK);
          ASSERT_NE(Ask(turn, &INetworkTurn::GetIsStoredTurn), 0);
          ++turns;
          for (const int32_t cost : costs) {
            Variant plain;
            // The turns have no such weight, and the answer has to be a success with the value 0,
            // not a failure or an empty value that would break the sum of a route.
            ASSERT_EQ(turn->GetAttributeValue(cost, plain.Put()), S_OK) << cost;
            EXPECT_EQ(plain.ToDouble(), 0) << cost;
            Variant timed;
            // The read at a time goes by another method and has to give the same zero.
            ASSERT_EQ(turn->GetAttributeValueAtTime(cost, 45299.3333, NetworkTimeUsage::kDeparture,
                                                    timed.Put()),
                      S_OK)
                << cost;
            EXPECT_EQ(timed.ToDouble(), 0) << cost;
          }
        }
      }
    }
    // Each sample has to contribute at least one turn, as otherwise its checks would not have run.
    EXPECT_GT(turns, 0);
  }
}

TEST_F(ForwardStarTest, BacktrackPolicyDecidesTheWayBack) {
  const auto network = Draw(R"(
          E
          |
      A---B---C
          |
          D   )");
  const Walk walk(*network, drawn());
  // BC ends at C, where no other street meets it, while AB ends at B, where four streets meet.
  const auto at_dead_end = walk.Street("BC");
  const auto at_crossing = walk.Street("AB");
  // When the way back is offered it comes last in the answer and once. When it is withheld the
  // adjacencies say so through their excluded mark, which is therefore the opposite of `back`.
  const auto expect_way_back = [&](BacktrackPolicy policy, INetworkEdge2& edge, bool back) {
    ASSERT_EQ(walk.star->PutBacktrack(policy), S_OK);
    const auto next = walk.Next(edge);
    EXPECT_EQ(!next.empty() && next.back() == Reverse(edge), back);
    EXPECT_EQ(std::count(next.begin(), next.end(), Reverse(edge)), back ? 1 : 0);
    EXPECT_EQ(walk.Excluded(), !back);
  };
  // The dead end at C allows the turn back and the crossing at B does not; the policy that adds
  // intersections opens B too, and kNever closes even the dead end.
  expect_way_back(BacktrackPolicy::kAtDeadEnds, *at_dead_end, true);
  expect_way_back(BacktrackPolicy::kAtDeadEnds, *at_crossing, false);
  expect_way_back(BacktrackPolicy::kAtDeadEndsAndIntersections, *at_crossing, true);
  expect_way_back(BacktrackPolicy::kNever, *at_dead_end, false);
  // The number 4 names no policy and is refused, leaving the one set before in place for the
  // queries that follow.
  EXPECT_EQ(walk.star->PutBacktrack(static_cast<BacktrackPolicy>(4)), E_INVALIDARG);

  // An arriving edge that does not end at the junction.
  const auto elsewhere = walk.EndOf(*at_dead_end);
  // AB ends at B and is asked about at C. The same mistake has an error of its own for each
  // direction of search, so the query is made again after the switch to backward.
  EXPECT_EQ(walk.star->QueryAdjacencies(elsewhere.get(), at_crossing.get(), nullptr,
                                        walk.adjacencies.get()),
            kErrorEdgeNotAtJunctionForward);
  ASSERT_EQ(walk.star->PutIsForwardTraversal(VARIANT_FALSE), S_OK);
  EXPECT_EQ(walk.star->QueryAdjacencies(elsewhere.get(), at_crossing.get(), nullptr,
                                        walk.adjacencies.get()),
            kErrorEdgeNotAtJunctionBackward);
}

TEST_F(ForwardStarTest, BarriersNarrowOrDropAnEdge) {
  const auto network = Draw("A---B---C");
  const Walk walk(*network, drawn());
  const auto edge = walk.Street("AB");
  // Two barriers with free stretches before, between and after them: 0 to 0.1, 0.2 to 0.7 and 0.9
  // to 1.
  ASSERT_EQ(walk.star->AddEdgeBarrier(edge.get(), 0.1, 0.2), S_OK);
  ASSERT_EQ(walk.star->AddEdgeBarrier(edge.get(), 0.7, 0.9), S_OK);
  double from = 0;
  double to = 0;
  // Both flags begin as true, so the false expected below has to be written by the call.
  VARIANT_BOOL to_start = VARIANT_TRUE;
  VARIANT_BOOL to_end = VARIANT_TRUE;
  // Position 0.5 lies in the middle stretch, which ends at the far side of the first barrier and
  // the near side of the second. Neither end of the edge can be reached from there.
  ASSERT_EQ(walk.star->QueryTraversableRange(edge.get(), 0.5, &from, &to, &to_start, &to_end),
            S_OK);
  EXPECT_EQ(std::tuple(from, to, to_start, to_end),
            std::tuple(0.2, 0.7, VARIANT_FALSE, VARIANT_FALSE));
  // A barrier that runs backward or has a position that is no number is refused, and the two made
  // before stay as they are.
  EXPECT_EQ(walk.star->AddEdgeBarrier(edge.get(), 0.6, 0.5), kErrorBadPositions);
  EXPECT_EQ(walk.star->AddEdgeBarrier(edge.get(), std::nan(""), 0.5), kErrorBadPositions);

  // A search that enters a street before a barrier reaches only up to it, and not its far end.
  const auto other = walk.Street("BC");
  ASSERT_EQ(walk.star->AddEdgeBarrier(other.get(), 0.35, 0.6), S_OK);
  auto junction = NewElement<INetworkJunction>(*walk.query, NetworkElementType::kJunction);
  // Asks for the beginning of BC, which is B.
  ASSERT_EQ(other->QueryJunctions(junction.get(), nullptr), S_OK);
  // Without an arriving edge the star offers the edges that leave the junction, with no turn or
  // way back to judge, as at the start of a search.
  ASSERT_EQ(walk.star->QueryAdjacencies(junction.get(), nullptr, nullptr, walk.adjacencies.get()),
            S_OK);
  bool found = false;
  for (uint32_t i = 0; i < Ask(walk.adjacencies, &INetworkForwardStarAdjacencies::GetCount); ++i) {
    auto next = NewElement<INetworkEdge2>(*walk.query, NetworkElementType::kEdge);
    ASSERT_EQ(walk.adjacencies->QueryEdge(static_cast<int32_t>(i), next.get(), &from, &to), S_OK);
    if (std::pair(Ask(next, &INetworkElement::GetEID), Ask(next, &INetworkEdge::GetDirection)) !=
        walk.Key("BC")) {
      continue;
    }
    found = true;
    // The barrier from 0.35 to 0.6 cuts the edge: entered at B, it can be travelled from 0 to
    // 0.35.
    EXPECT_EQ(std::pair(from, to), std::pair(0.0, 0.35));
    auto far = NewElement<INetworkJunction>(*walk.query, NetworkElementType::kJunction);
    VARIANT_BOOL stop = VARIANT_FALSE;
    ASSERT_EQ(walk.adjacencies->QueryToJunction(static_cast<int32_t>(i), far.get(), &stop), S_OK);
    // C lies behind the barrier, so a search must not go on from there although the edge itself is
    // offered.
    EXPECT_EQ(stop, VARIANT_TRUE);
  }
  EXPECT_TRUE(found);

  // Two halves close the street.
  EXPECT_FALSE(Ask(walk.star, &INetworkForwardStarEx::IsRestricted, other.get()));
  // The two barriers touch at 0.5 and leave nothing between them, so together they count as a
  // closed edge.
  ASSERT_EQ(walk.star->AddEdgeBarrier(other.get(), 0.0, 0.5), S_OK);
  ASSERT_EQ(walk.star->AddEdgeBarrier(other.get(), 0.5, 1.0), S_OK);
  EXPECT_TRUE(Ask(walk.star, &INetworkForwardStarEx::IsRestricted, other.get()));
  VARIANT_BOOL open = VARIANT_TRUE;
  // The older setup interface is asked of the same star and has to agree with IsRestricted.
  ASSERT_EQ(walk.star.As<INetworkForwardStarSetup>()->GetIsTraversable(other.get(), &open), S_OK);
  EXPECT_EQ(open, VARIANT_FALSE);
  ASSERT_EQ(walk.star->RemoveAllBarriers(), S_OK);
  ASSERT_EQ(walk.star.As<INetworkForwardStarSetup>()->GetIsTraversable(other.get(), &open), S_OK);
  EXPECT_EQ(open, VARIANT_TRUE);
}

// A failure names the interface that the host called: the restriction operations of the Ex table
// are its own, and an element that is not bound is the forward star's. The adjacency query names
// the Ex table, but for an exterior edge that is no edge or does not end a turn, which it reports
// without error information. BC lies inside the turn ABCD.
TEST_F(ForwardStarTest, AFailureNamesTheInterfaceThatTheHostCalled) {
  const auto network =
      Draw("A---B---C---D", {.prohibited_turns = {"ABCD"}, .restrictions = {{"Closed", {}}}});
  const Walk walk(*network, drawn());
  // The same star seen through its setup interface, so that equal failures can be compared by the
  // table they were called through.
  const auto setup = walk.star.As<INetworkForwardStarSetup>();
  const auto length = Ask(network, &INetworkDataset::GetAttributeByName, u"Length");
  const auto unbound = NewElement<INetworkEdge2>(*walk.query, NetworkElementType::kEdge);
  const auto unbound_junction =
      NewElement<INetworkJunction>(*walk.query, NetworkElementType::kJunction);
  const auto ab = walk.Street("AB");
  const auto ba = walk.Street("BA");
  const auto a = walk.EndOf(*ba);
  const auto b = walk.EndOf(*ab);
  const auto bc = walk.Street("BC");
  const auto c = walk.EndOf(*bc);
  // A restriction that the host has made a number fails the test of every element.
  const Walk restricted(*network);
  const auto closed = Ask(network, &INetworkDataset::GetAttributeByName, u"Closed");
  // Added while it is still a boolean; the star takes restriction attributes by their usage, and
  // the change of type after that shows in the queries.
  ASSERT_EQ(restricted.star->AddRestrictionAttribute(closed.get()), S_OK);
  ASSERT_EQ(closed->PutDataType(NetworkAttributeDataType::kDouble), S_OK);
  // Runs the adjacency query on a chosen walk, with any element in any place, so that the cases
  // below can pass a junction for an edge or the reverse.
  const auto query = [&](const Walk& on, INetworkElement* junction, INetworkElement* arriving,
                         INetworkElement* exterior) {
    return on.star->QueryAdjacencies(junction, arriving, exterior, on.adjacencies.get());
  };
  ComPtr<INetworkAttribute> attribute;
  VARIANT_BOOL open = VARIANT_TRUE;
  double from = 0;
  double to = 0;
  // Marks a case whose failure leaves no error information behind.
  constexpr std::optional<GUID> kUnchained;
  // Each call is kept as a function and run in the loop below, so that it starts from cleared
  // error information and leaves its own to be read at once.
  const struct {
    const char* call;
    std::function<HRESULT()> make;
    HRESULT result;
    std::optional<GUID> iid;
  } kCases[] = {
      {"Setup::AddRestrictionAttribute(cost)",
       [&] { return setup->AddRestrictionAttribute(length.get()); }, kErrorUsageTypeNotAllowed,
       INetworkForwardStarSetup::kIid},
      {"Ex::AddRestrictionAttribute(cost)",
       [&] { return walk.star->AddRestrictionAttribute(length.get()); }, kErrorUsageTypeNotAllowed,
       INetworkForwardStarEx::kIid},
      {"Setup::GetRestrictionAttribute(5)",
       [&] { return setup->GetRestrictionAttribute(5, attribute.Put()); }, kErrorIndexOutOfRange,
       INetworkForwardStarSetup::kIid},
      {"Ex::GetRestrictionAttribute(5)",
       [&] { return walk.star->GetRestrictionAttribute(5, attribute.Put()); },
       kErrorIndexOutOfRange, INetworkForwardStarEx::kIid},
      {"Setup::GetIsTraversable(unbound)",
       [&] { return setup->GetIsTraversable(unbound.get(), &open); }, kErrorElementNotBound,
       INetworkForwardStar::kIid},
      {"Setup::PutIsTraversable(unbound)",
       [&] { return setup->PutIsTraversable(unbound.get(), VARIANT_FALSE); }, kErrorElementNotBound,
       INetworkForwardStar::kIid},
      {"Ex::AddNonTraversableElement(unbound)",
       [&] { return walk.star->AddNonTraversableElement(unbound.get()); }, kErrorElementNotBound,
       INetworkForwardStarEx::kIid},
      {"Ex::QueryTraversableRange(null)",
       [&] {
         double from = 0;
         double to = 0;
         VARIANT_BOOL start = VARIANT_FALSE;
         VARIANT_BOOL end = VARIANT_FALSE;
         return walk.star->QueryTraversableRange(nullptr, 0.5, &from, &to, &start, &end);
       },
       E_INVALIDARG, INetworkForwardStarEx::kIid},
      {"Star::IsRestricted(unbound)",
       [&] { return walk.star.As<INetworkForwardStar>()->IsRestricted(unbound.get(), &open); },
       kErrorElementNotBound, INetworkForwardStar::kIid},
      {"Ex::IsRestricted(unbound)", [&] { return walk.star->IsRestricted(unbound.get(), &open); },
       kErrorElementNotBound, INetworkForwardStarEx::kIid},
      {"Star::IsRestricted(null)",
       [&] { return walk.star.As<INetworkForwardStar>()->IsRestricted(nullptr, &open); },
       E_INVALIDARG, INetworkForwardStar::kIid},
      {"Ex::IsRestricted(null)", [&] { return walk.star->IsRestricted(nullptr, &open); },
       E_INVALIDARG, INetworkForwardStarEx::kIid},
      {"Ex::AddEdgeAdjustment(null)",
       [&] {
         return walk.star->AddEdgeAdjustment(nullptr, 0, 1, length.get(), AdjustmentKind::kReplace,
                                             Variant(1.0));
       },
       E_INVALIDARG, INetworkForwardStarEx::kIid},
      {"Ex::QueryPositionWindow(null)",
       [&] {
         return walk.star->QueryPositionWindow(nullptr, length.get(), 0.5, Variant(1.0), &from,
                                               &to);
       },
       E_INVALIDARG, INetworkForwardStarEx::kIid},
      {"Ex::QueryPositionWindow(unbound)",
       [&] {
         return walk.star->QueryPositionWindow(unbound.get(), length.get(), 0.5, Variant(1.0),
                                               &from, &to);
       },
       kErrorElementNotBound, INetworkForwardStar::kIid},
      {"Ex::QueryPositionWindow(junction)",
       [&] {
         return walk.star->QueryPositionWindow(a.get(), length.get(), 0.5, Variant(1.0), &from,
                                               &to);
       },
       E_NOINTERFACE, INetworkForwardStar::kIid},
      {"QueryAdjacencies(null)", [&] { return query(walk, nullptr, nullptr, nullptr); },
       E_INVALIDARG, INetworkForwardStarEx::kIid},
      {"QueryAdjacencies(unbound)",
       [&] { return query(walk, unbound_junction.get(), nullptr, nullptr); }, kErrorElementNotBound,
       INetworkForwardStarEx::kIid},
      {"QueryAdjacencies(edge as junction)",
       [&] { return query(walk, ab.get(), nullptr, nullptr); }, E_NOINTERFACE,
       INetworkForwardStarEx::kIid},
      {"QueryAdjacencies(junction as arriving)",
       [&] { return query(walk, b.get(), a.get(), nullptr); }, E_NOINTERFACE,
       INetworkForwardStarEx::kIid},
      {"QueryAdjacencies(unbound arriving)",
       [&] { return query(walk, b.get(), unbound.get(), nullptr); }, kErrorElementNotBound,
       INetworkForwardStarEx::kIid},
      {"QueryAdjacencies(arriving elsewhere)",
       [&] { return query(walk, a.get(), ab.get(), nullptr); }, kErrorEdgeNotAtJunctionForward,
       INetworkForwardStarEx::kIid},
      {"QueryAdjacencies(junction as exterior)",
       [&] { return query(walk, b.get(), ab.get(), a.get()); }, E_NOINTERFACE, kUnchained},
      {"QueryAdjacencies(exterior inside a turn)",
       [&] { return query(walk, c.get(), bc.get(), walk.Street("BC").get()); }, E_INVALIDARG,
       kUnchained},
      {"QueryAdjacencies(arriving edge as exterior, inside a turn)",
       [&] { return query(walk, c.get(), bc.get(), bc.get()); }, E_INVALIDARG, kUnchained},
      {"QueryAdjacencies(unbound exterior)",
       [&] { return query(walk, b.get(), ab.get(), unbound.get()); }, kErrorElementNotBound,
       INetworkForwardStarEx::kIid},
      {"QueryAdjacencies(restriction as a number)",
       [&] { return query(restricted, b.get(), ab.get(), nullptr); }, E_UNEXPECTED,
       INetworkForwardStarEx::kIid},
      {"QueryAdjacencies(restriction as a number, no arriving edge)",
       [&] { return query(restricted, a.get(), nullptr, nullptr); }, E_UNEXPECTED,
       INetworkForwardStarEx::kIid},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.call);
    // Error information stays with the thread until it is taken, so a leftover from an earlier
    // call could pass for that of this one.
    SetErrorInfo(nullptr);
    EXPECT_EQ(c.make(), c.result);
    ComPtr<IErrorInfo> info;
    if (!c.iid) {
      // S_FALSE is the answer when the thread holds no error information.
      EXPECT_EQ(GetErrorInfo(info.Put()), S_FALSE);
      continue;
    }
    // Reported without ending the test, so that the remaining cases still run; `info` is empty
    // here and must not be asked for its interface.
    if (GetErrorInfo(info.Put()) != S_OK) {
      ADD_FAILURE() << "no error information";
      continue;
    }
    EXPECT_EQ(Ask(info, &IErrorInfo::GetGUID), *c.iid);
  }
}

TEST_F(ForwardStarTest, AdjustedValuesOutliveTheForwardStar) {
  const auto network = Draw("A---B---C", {.restrictions = {{"Closed", {}}}});
  const int32_t length = AttributeId(*network, u"Length");
  const auto attribute = Ask(network, &INetworkDataset::GetAttributeByName, u"Length");
  // On the heap, so that the star can be released in the middle of the test while the edge lives
  // on.
  auto walk = std::make_unique<Walk>(*network, drawn());
  const auto edge = walk->Street("AB");
  const double plain = ValueOf(*edge, length);
  ASSERT_GT(plain, 0);

  // Half of the edge at twice its cost: 0.5 of the plain value for the untouched half and 2 times
  // 0.5 for the other, 1.5 in all.
  ASSERT_EQ(walk->star->AddEdgeAdjustment(edge.get(), 0.25, 0.75, attribute.get(),
                                          AdjustmentKind::kScale, Variant(2.0)),
            S_OK);
  EXPECT_NEAR(ValueOf(*edge, length), plain * 1.5, 1e-6 * plain);
  const double extra = plain / 10;
  // An addition at a single point puts its whole amount there, on top of the scaled stretch that
  // the point lies in.
  ASSERT_EQ(walk->star->AddEdgeAdjustment(edge.get(), 0.5, 0.5, attribute.get(),
                                          AdjustmentKind::kAdd, Variant(extra)),
            S_OK);
  EXPECT_NEAR(ValueOf(*edge, length), plain * 1.5 + extra, 1e-6 * plain);
  // A cost can be replaced over the whole edge but not over a part of it, such as 0.2 to 1.
  EXPECT_EQ(walk->star->AddEdgeAdjustment(edge.get(), 0.2, 1.0, attribute.get(),
                                          AdjustmentKind::kReplace, Variant(1.0)),
            kErrorAdjustmentRangeNotAllowed);
  // A cost takes a number; a boolean is refused by its type even over the full range.
  EXPECT_EQ(walk->star->AddEdgeAdjustment(edge.get(), 0.0, 1.0, attribute.get(),
                                          AdjustmentKind::kReplace, Variant(true)),
            kErrorAdjustmentValueType);

  // A replaced restriction closes the edge for a search that uses it.
  const auto one_way = Ask(network, &INetworkDataset::GetAttributeByName, u"Closed");
  const auto other = walk->Street("BC");
  ASSERT_EQ(walk->star->AddRestrictionAttribute(one_way.get()), S_OK);
  EXPECT_FALSE(Ask(walk->star, &INetworkForwardStarEx::IsRestricted, other.get()));
  // A restriction is a verdict and has nothing to add to, so it takes a replacement alone.
  EXPECT_EQ(walk->star->AddEdgeAdjustment(other.get(), 0, 1, one_way.get(), AdjustmentKind::kAdd,
                                          Variant(true)),
            kErrorUsageTypeNotAllowed);
  ASSERT_EQ(walk->star->AddEdgeAdjustment(other.get(), 0, 1, one_way.get(),
                                          AdjustmentKind::kReplace, Variant(true)),
            S_OK);
  EXPECT_TRUE(Ask(walk->star, &INetworkForwardStarEx::IsRestricted, other.get()));

  // The star's own interface lists the bounds of the adjusted stretches of an edge into the host's
  // array.
  const auto bounds = MakeCom<DoubleList>();
  const auto impl = walk->star.As<INetworkForwardStarImpl>();
  const auto segments = [&](std::string_view ends) {
    const auto [eid, direction] = walk->Key(ends);
    return impl->QueryAdjustmentSegments(eid, direction, length, bounds.get());
  };
  ASSERT_EQ(segments("AB"), S_OK);
  // The bounds come in pairs, one for each stretch: 0 to 0.25, 0.25 to 0.5, the point 0.5 to 0.5,
  // 0.5 to 0.75 and 0.75 to 1. The point addition splits the scaled stretch and keeps a pair of
  // its own.
  EXPECT_THAT(bounds->values,
              ::testing::ElementsAre(0, 0.25, 0.25, 0.5, 0.5, 0.5, 0.5, 0.75, 0.75, 1));
  // Segments are kept by attribute: BC has its restriction replaced but its length untouched, so
  // there is nothing to list.
  ASSERT_EQ(segments("BC"), S_FALSE);

  // The edge keeps the star's adjustments alive.
  walk.reset();
  EXPECT_NEAR(ValueOf(*edge, length), plain * 1.5 + extra, 1e-6 * plain);
}

// A restriction replaced by false is lifted: the edge is open, its value is still a verdict, and
// the star offers it.
TEST_F(ForwardStarTest, AReplacementByFalseLiftsARestriction) {
  const auto network = Draw("A---B---C", {.restrictions = {{"Closed", {"BC"}}}});
  const Walk walk(*network, drawn());
  const auto one_way = Ask(network, &INetworkDataset::GetAttributeByName, u"Closed");
  const int32_t one_way_id = Ask(one_way, &INetworkAttribute::GetID);
  ASSERT_EQ(walk.star->AddRestrictionAttribute(one_way.get()), S_OK);
  // With the way back allowed everywhere, an edge missing from the answer is missing because of
  // its restriction.
  ASSERT_EQ(walk.star->PutBacktrack(BacktrackPolicy::kAlways), S_OK);
  // The key names the one direction that the restriction closes, from B to C.
  const auto wrong_way = walk.Key("BC");
  const auto closed = walk.Street("BC");
  const auto arriving = walk.Street("AB");
  EXPECT_THAT(walk.Next(*arriving), ::testing::Not(::testing::Contains(wrong_way)));

  ASSERT_EQ(walk.star->AddEdgeAdjustment(closed.get(), 0, 1, one_way.get(),
                                         AdjustmentKind::kReplace, Variant(false)),
            S_OK);
  EXPECT_FALSE(Ask(walk.star, &INetworkForwardStarEx::IsRestricted, closed.get()));
  Variant value;
  ASSERT_EQ(closed->GetAttributeValue(one_way_id, value.Put()), S_OK);
  // The lifted restriction still reads as a boolean, false, and not as a missing value.
  EXPECT_EQ(value.vt, VT_BOOL);
  EXPECT_EQ(value.boolVal, VARIANT_FALSE);
  EXPECT_THAT(walk.Next(*arriving), ::testing::Contains(wrong_way));
}

// A search asks for the same stars again and again; a change of the restrictions shows in the
// next query all the same, with the verdicts of the restrictions then in use.
TEST_F(ForwardStarTest, TheNextQueryFollowsAChangeOfTheRestrictions) {
  // The description is edited below, so the test works on a copy and leaves the sample as it is.
  const kit::TempFolder folder;
  std::filesystem::copy(kit::SamplesFolder() / "networks" / "weights-first-format", folder.path(),
                        std::filesystem::copy_options::recursive);
  std::string description = kit::ReadFile(folder / "town.rs");
  // The text has to match the sample's description exactly, as the new field is inserted right
  // behind it.
  const std::string_view field = R"(<jvx:FieldDef name="Private" type="Boolean" )"
                                 R"(value="streets.PRIVATE" usagetype="restriction" />)";
  const size_t at = description.find(field);
  ASSERT_NE(at, std::string::npos);
  // The second restriction is the opposite of the first: a street with PRIVATE 1 is closed by
  // "Private" and open by "Public", and with 0 the other way round. So each change of restriction
  // turns the verdict on every such street.
  description.insert(at + field.size(),
                     R"(<jvx:FieldDef name="Public" type="Boolean" value="1 - streets.PRIVATE" )"
                     R"(usagetype="restriction" />)");
  kit::WriteFile(folder / "town.rs", description);
  const auto network = OpenIn(folder.path());
  const Walk walk(*network);
  // The edge watched below is the way back from the edge arrived on, and would be left out by a
  // stricter policy whatever the restrictions say.
  ASSERT_EQ(walk.star->PutBacktrack(BacktrackPolicy::kAlways), S_OK);
  const auto restriction = [&](const char16_t* name) {
    return Ask(network, &INetworkDataset::GetAttributeByName, name);
  };
  // Clears first, so that exactly one of the two restrictions is in use.
  const auto use = [&](const ComPtr<INetworkAttribute>& attribute) {
    EXPECT_EQ(walk.star->RemoveAllRestrictionAttributes(), S_OK);
    EXPECT_EQ(walk.star->AddRestrictionAttribute(attribute.get()), S_OK);
  };
  const auto one = restriction(u"Private");
  const auto other = restriction(u"Public");

  // An edge that one of them closes and the other leaves open.
  use(one);
  const std::optional<std::pair<uint32_t, EdgeDirection>> closed = walk.FirstRestricted();
  ASSERT_TRUE(closed);
  // Travelling the closed edge the other way ends at the junction where it begins, and there the
  // star would offer it.
  const auto back = walk.Edge(closed->first, closed->second == kAlong ? kAgainst : kAlong);
  // The second round goes back to restrictions used before, whose earlier answers must not come up
  // for the wrong one.
  for (int round = 0; round < 2; ++round) {
    use(one);
    // Each query is made twice, so that both the first answer after a change and a repeated one
    // are checked.
    EXPECT_THAT(walk.Next(*back), ::testing::Not(::testing::Contains(*closed)));
    EXPECT_THAT(walk.Next(*back), ::testing::Not(::testing::Contains(*closed)));
    use(other);
    EXPECT_THAT(walk.Next(*back), ::testing::Contains(*closed));
    EXPECT_THAT(walk.Next(*back), ::testing::Contains(*closed));
  }
}

// Under a star's restrictions a time attribute is read as one that may wait, even without a time,
// and a plain one is not: the edge tells them apart at each read, whatever it read before.
TEST_F(ForwardStarTest, AnEdgeUnderRestrictionsTellsATimeFromALengthAtEachRead) {
  const auto network = Draw("A---B", {.restrictions = {{"Private", {}}}});
  const Walk walk(*network, drawn());
  // The distinction between the two kinds of read is made under restrictions, so the star needs
  // one, though this one closes no edge.
  ASSERT_EQ(walk.star->AddRestrictionAttribute(
                Ask(network, &INetworkDataset::GetAttributeByName, u"Private").get()),
            S_OK);
  const auto time = Ask(network, &INetworkDataset::GetAttributeByName, u"Time");
  // Units that no time has: only a read that may wait looks at them, and fails.
  ASSERT_EQ(time->PutUnits(999), S_OK);
  const int32_t ids[] = {AttributeId(*network, u"Length"), AttributeId(*network, u"Time")};
  const auto edge = walk.Street("AB");
  // The order has a time follow a length, a length follow a time and a time follow a time, all on
  // the same element, so nothing learned at one read can stand in for the next.
  for (const int32_t id : {ids[0], ids[1], ids[0], ids[1], ids[1], ids[0]}) {
    SCOPED_TRACE(id);
    Variant value;
    // The length is read and the time fails on its units, each time it is asked.
    EXPECT_EQ(SUCCEEDED(edge->GetAttributeValue(id, value.Put())), id == ids[0]);
  }
}

// A restriction whose values follow the road-group speeds follows the speeds that the host pushes,
// however often a search has asked for the star before.
TEST_F(ForwardStarTest, ARestrictionOfTheSpeedsFollowsPushedSpeeds) {
  // The attributes carry their speeds as parameters, whose classes have to be served while the
  // network is in use; the registrations last until the end of the test.
  const ClassRegistration parameters = ServeLibraryClass<JVXNetworkAttributeParameter>();
  const ClassRegistration arrays = ServeLibraryClass<JVXNetworkAttributeParameterArray>();
  kit::NetworkModel model = kit::DrawNetwork("A---B---C");
  const uint32_t ab = model.StreetNumber("AB");
  const uint32_t bc = model.StreetNumber("BC");
  // Holds wherever a street's speed is not the stored one of its kind.
  const double stored = model.kind_speeds[static_cast<size_t>(kit::RoadKind::kStreet)];
  // Written by the test itself, not by Draw, as the description needs a table of speeds and a
  // field more.
  const WrittenNetwork written(
      std::move(model),
      {.speeds_table = true, .edit_description = [&](kit::NetworkDescription& description) {
         // The field is the speed less the stored one, so it is 0 and open until the speeds
         // change. With a stored speed of 40, a pushed 20 gives -20, which is not 0 and closes the
         // street. The speed goes into the text as a whole number.
         description.levels[0].fields.push_back(
             {"Slow", "Float", "Speed - " + std::to_string(static_cast<int>(stored)), "",
              "restriction"});
       }});
  workspace_ =
      host::OpenWorkspace(factory_.As<IWorkspaceFactory>(), written.folder.path().string());
  // The network is opened by the base name of the description that was written, and not by a fixed
  // name.
  const auto network =
      workspace_->OpenNetwork(FileSystemPath(written.paths.description).GetBaseName())
          .As<INetworkDataset>();
  const Walk walk(*network);
  ASSERT_EQ(walk.star->AddRestrictionAttribute(
                Ask(network, &INetworkDataset::GetAttributeByName, u"Slow").get()),
            S_OK);
  const auto arriving = walk.Edge(EIDOfStreet(*network, ab, kAlong), kAlong);
  // The way on from AB, which the restriction opens and closes as the speeds change.
  const std::pair<uint32_t, EdgeDirection> onward{EIDOfStreet(*network, bc, kAlong), kAlong};
  for (int round = 0; round < 2; ++round) {
    EXPECT_THAT(walk.Next(*arriving), ::testing::Contains(onward));
    EXPECT_THAT(walk.Next(*arriving), ::testing::Contains(onward));
    // Half the stored speed makes the field differ from 0 on each street of this kind, BC among
    // them.
    PushRoadGroupSpeeds(*network, Variant(stored / 2));
    EXPECT_THAT(walk.Next(*arriving), ::testing::Not(::testing::Contains(onward)));
    EXPECT_THAT(walk.Next(*arriving), ::testing::Not(::testing::Contains(onward)));
    // A null takes the pushed speeds away, so the stored ones count again when the second round
    // begins.
    PushRoadGroupSpeeds(*network, Variant::Null());
  }
}

// A restriction is read in the data type that the host has set when it asks: a junction holds the
// zero of each type, which only a boolean reads as a verdict.
TEST_F(ForwardStarTest, ARestrictionFollowsTheDataTypeThatTheHostSets) {
  const auto network = Draw("A---B---C", {.restrictions = {{"Closed", {"BC"}}}});
  const auto closed = Ask(network, &INetworkDataset::GetAttributeByName, u"Closed");
  // Both with and without an earlier query, since a star that has answered once may already have
  // settled how the restriction is read.
  for (const bool asked_before : {false, true}) {
    SCOPED_TRACE(asked_before ? "after a query" : "before any query");
    const Walk walk(*network);
    ASSERT_EQ(walk.star->AddRestrictionAttribute(closed.get()), S_OK);
    const auto ab = walk.Edge(EIDOfStreet(*network, 0, kAlong));
    // BC is closed, so the way back along AB is all that is left at B.
    const std::vector<std::pair<uint32_t, EdgeDirection>> back = {Reverse(*ab)};
    if (asked_before) {
      EXPECT_EQ(walk.Next(*ab), back);
    }
    const auto b = walk.EndOf(*ab);
    VARIANT_BOOL restricted = VARIANT_FALSE;

    ASSERT_EQ(closed->PutDataType(NetworkAttributeDataType::kDouble), S_OK);
    // Read as a double, the junction's zero is no verdict, so the query fails as a whole instead
    // of treating the junction as open.
    EXPECT_EQ(walk.star->QueryAdjacencies(b.get(), ab.get(), nullptr, walk.adjacencies.get()),
              E_UNEXPECTED);
    EXPECT_EQ(walk.star->IsRestricted(b.get(), &restricted), E_UNEXPECTED);

    // The network's attribute is shared by both rounds, so this also leaves it as a boolean for
    // the next star.
    ASSERT_EQ(closed->PutDataType(NetworkAttributeDataType::kBoolean), S_OK);
    EXPECT_EQ(walk.Next(*ab), back);
    EXPECT_EQ(walk.star->IsRestricted(b.get(), &restricted), S_OK);
    EXPECT_EQ(restricted, VARIANT_FALSE);
  }
}

// Each restriction in use is read in its own type as the host sets it, back and forth between
// queries, and an answer already given stays as it was.
TEST_F(ForwardStarTest, EachRestrictionFollowsItsTypeAtEachQuery) {
  const auto network = Draw("A---B---C", {.restrictions = {{"Closed", {"BC"}}, {"Private", {}}}});
  const Walk walk(*network, drawn());
  const auto closed = Ask(network, &INetworkDataset::GetAttributeByName, u"Closed");
  const auto other = Ask(network, &INetworkDataset::GetAttributeByName, u"Private");
  ASSERT_EQ(walk.star->AddRestrictionAttribute(closed.get()), S_OK);
  ASSERT_EQ(walk.star->AddRestrictionAttribute(other.get()), S_OK);
  const auto ab = walk.Street("AB");
  const auto b = walk.EndOf(*ab);
  const std::vector<std::pair<uint32_t, EdgeDirection>> back = {Reverse(*ab)};
  using enum NetworkAttributeDataType;
  // The steps change the type of one restriction while the other stays a boolean, and set it back
  // before the other has its turn. A single wrong type is enough to fail a query.
  const struct {
    INetworkAttribute* attribute;
    NetworkAttributeDataType type;
    HRESULT result;
  } kSteps[] = {
      {other.get(), kDouble, E_UNEXPECTED},   {other.get(), kBoolean, S_OK},
      {closed.get(), kInteger, E_UNEXPECTED}, {closed.get(), kBoolean, S_OK},
      {other.get(), kFloat, E_UNEXPECTED},    {other.get(), kBoolean, S_OK},
  };
  EXPECT_EQ(walk.Next(*ab), back);
  for (const auto& step : kSteps) {
    SCOPED_TRACE(testing::Message() << ToUtf8(Ask(step.attribute, &INetworkAttribute::GetName))
                                    << " as " << static_cast<int>(step.type));
    // The host holds the answer of the last query, and the far end of its edge, as the type
    // changes; a failed query has left the answer empty.
    const uint32_t held = Ask(walk.adjacencies, &INetworkForwardStarAdjacencies::GetCount);
    auto far = NewElement<INetworkJunction>(*walk.query, NetworkElementType::kJunction);
    VARIANT_BOOL stops = VARIANT_FALSE;
    // The result is kept and looked at below, when there was an edge to ask for; with an empty
    // answer index 0 has nothing to give.
    const HRESULT bound = walk.adjacencies->QueryToJunction(0, far.get(), &stops);
    ASSERT_EQ(step.attribute->PutDataType(step.type), S_OK);
    // The new type must not reach into an answer that the host already holds.
    EXPECT_EQ(Ask(walk.adjacencies, &INetworkForwardStarAdjacencies::GetCount), held);
    VARIANT_BOOL restricted = VARIANT_TRUE;
    if (held > 0) {
      ASSERT_EQ(bound, S_OK);
      // The far junction was bound before the change, yet its restriction is read in the type set
      // now.
      EXPECT_EQ(walk.star->IsRestricted(far.get(), &restricted), step.result);
    }
    EXPECT_EQ(walk.star->IsRestricted(b.get(), &restricted), step.result);
    if (step.result == S_OK) {
      EXPECT_EQ(restricted, VARIANT_FALSE);
      // The successful query fills the answer again, which the next step then holds while the type
      // changes.
      EXPECT_EQ(walk.Next(*ab), back);
    } else {
      EXPECT_EQ(walk.star->QueryAdjacencies(b.get(), ab.get(), nullptr, walk.adjacencies.get()),
                step.result);
    }
  }
}

// The star takes a restriction by its id alone; one that the dataset lacks fails the queries that
// read it, not the call that adds it.
TEST_F(ForwardStarTest, ARestrictionThatTheDatasetLacksFailsTheQueriesThatReadIt) {
  const auto network = Draw("A---B---C");
  const Walk walk(*network, drawn());
  // An attribute made on its own, outside the dataset. It is marked as a restriction because the
  // star checks the usage when one is added.
  const auto foreign = MakeCom<JVXNetworkAttribute>().As<INetworkAttribute>();
  ASSERT_EQ(foreign->PutUsageType(NetworkAttributeUsageType::kRestriction), S_OK);
  const auto ab = walk.Street("AB");
  const auto b = walk.EndOf(*ab);
  const auto setup = walk.star.As<INetworkForwardStarSetup>();
  // The attribute is added through each of the two interfaces in turn, and both have to accept it.
  for (const auto& add : std::vector<std::function<HRESULT()>>{
           [&] { return setup->AddRestrictionAttribute(foreign.get()); },
           [&] { return walk.star->AddRestrictionAttribute(foreign.get()); }}) {
    // Keeps the two passes apart, so that each is judged by the restriction it has added itself.
    ASSERT_EQ(walk.star->RemoveAllRestrictionAttributes(), S_OK);
    SetErrorInfo(nullptr);
    EXPECT_EQ(add(), S_OK);
    ComPtr<IErrorInfo> info;
    // The call has to leave no error information either, as nothing has failed yet.
    EXPECT_EQ(GetErrorInfo(info.Put()), S_FALSE);

    // The failure comes here, where the junction's restriction is looked up in the dataset and its
    // id is not found.
    EXPECT_EQ(walk.star->QueryAdjacencies(b.get(), ab.get(), nullptr, walk.adjacencies.get()),
              kErrorAttributeIdNotMapped);
    VARIANT_BOOL restricted = VARIANT_FALSE;
    EXPECT_EQ(walk.star->IsRestricted(b.get(), &restricted), kErrorAttributeIdNotMapped);
    // A closed junction is not read.
    ASSERT_EQ(walk.star->AddNonTraversableElement(b.get()), S_OK);
    SetErrorInfo(nullptr);
    EXPECT_EQ(walk.star->QueryAdjacencies(b.get(), ab.get(), nullptr, walk.adjacencies.get()),
              S_OK);
    EXPECT_EQ(GetErrorInfo(info.Put()), S_FALSE);
    // Opens B again, so that the second pass meets the same failure before it closes the junction
    // itself.
    ASSERT_EQ(walk.star->RemoveAllBarriers(), S_OK);
  }
}

TEST_F(ForwardStarTest, AClosedOrRestrictedJunctionStopsTheWayThere) {
  const auto network = Draw(R"(
      A---B---C
          |
          D   )",
                            {.restrictions = {{"Closed", {}}}});
  const Walk walk(*network, drawn());
  const auto one_way = Ask(network, &INetworkDataset::GetAttributeByName, u"Closed");
  ASSERT_EQ(walk.star->AddRestrictionAttribute(one_way.get()), S_OK);
  const auto arriving = walk.Street("AB");
  // Whether the way stops at the far junction of each adjacency; the last far junction is kept.
  auto far = NewElement<INetworkJunction>(*walk.query, NetworkElementType::kJunction);
  // Asks for the star again at each call, so that it shows the settings then in force. `far` ends
  // up bound to the far junction of the last adjacency, and that is the junction the steps below
  // close.
  const auto stops = [&] {
    walk.Next(*arriving);
    std::vector<bool> stopped;
    for (uint32_t i = 0; i < Ask(walk.adjacencies, &INetworkForwardStarAdjacencies::GetCount);
         ++i) {
      VARIANT_BOOL stop = VARIANT_FALSE;
      EXPECT_EQ(walk.adjacencies->QueryToJunction(static_cast<int32_t>(i), far.get(), &stop), S_OK);
      stopped.push_back(stop != VARIANT_FALSE);
    }
    return stopped;
  };
  // The answer before any change, to which each setting has to return once it is undone.
  const std::vector<bool> open = stops();
  ASSERT_FALSE(open.empty());
  EXPECT_THAT(open, ::testing::Each(false));

  // The restriction closes nothing in the network; replaced by true at this one junction, it stops
  // the way there while the edge itself stays in the answer.
  ASSERT_EQ(walk.star->AddJunctionAdjustment(far.get(), one_way.get(), AdjustmentKind::kReplace,
                                             Variant(true)),
            S_OK);
  EXPECT_EQ(stops().back(), true);
  ASSERT_EQ(walk.star->RemoveAllAdjustments(), S_OK);
  EXPECT_EQ(stops(), open);

  const auto setup = walk.star.As<INetworkForwardStarSetup>();
  // The second way to close the same junction, a barrier set through the setup interface, has the
  // same effect and is undone by opening the junction.
  ASSERT_EQ(setup->PutIsTraversable(far.get(), VARIANT_FALSE), S_OK);
  EXPECT_EQ(stops().back(), true);
  ASSERT_EQ(setup->PutIsTraversable(far.get(), VARIANT_TRUE), S_OK);
  EXPECT_EQ(stops(), open);
}

// The stretch around a position that an amount of cost covers: in proportion on a plain edge, and
// by bisection over the adjusted cost once the edge has adjustments.
TEST_F(ForwardStarTest, PositionWindowFollowsTheAdjustedCost) {
  const auto network = Draw("A-----B");
  const auto attribute = Ask(network, &INetworkDataset::GetAttributeByName, u"Length");
  const Walk walk(*network, drawn());
  const auto edge = walk.Street("AB");
  const double plain = ValueOf(*edge, AttributeId(*network, u"Length"));
  // The pair starts at -1, which is no position, so a call that leaves it unwritten does not
  // match.
  const auto window = [&](double position, double amount) {
    std::pair<double, double> found = {-1, -1};
    EXPECT_EQ(walk.star->QueryPositionWindow(edge.get(), attribute.get(), position, Variant(amount),
                                             &found.first, &found.second),
              S_OK);
    return found;
  };
  const auto near = [](double from, double to) {
    return ::testing::Pair(::testing::DoubleNear(from, 1e-6), ::testing::DoubleNear(to, 1e-6));
  };
  // An amount of 0 covers just the position itself.
  EXPECT_THAT(window(0.3, 0), near(0.3, 0.3));
  // A quarter of the whole cost is spent in each direction, not shared between them: 0.5 - 0.25
  // and 0.5 + 0.25.
  EXPECT_THAT(window(0.5, plain / 4), near(0.25, 0.75));
  // An amount that reaches past the ends of the edge stops at them.
  EXPECT_THAT(window(0.5, plain), near(0, 1));

  // Twice the cost beyond the middle.
  ASSERT_EQ(walk.star->AddEdgeAdjustment(edge.get(), 0.5, 1, attribute.get(),
                                         AdjustmentKind::kScale, Variant(2.0)),
            S_OK);
  // An eighth of the plain cost each way stays in the first half, where the cost is unchanged.
  EXPECT_THAT(window(0.25, plain / 8), near(0.125, 0.375));
  // Ahead, 0.25 of the cost reaches the middle and the other 0.5 covers 0.25 of the edge at twice
  // the cost, which ends at 0.75. Behind, 0.25 is enough to reach the beginning.
  EXPECT_THAT(window(0.25, plain * 3 / 4), near(0, 0.75));
  // Both ways lie in the dear half, where half the plain cost covers a quarter of the edge: 0.75 -
  // 0.25 and 0.75 + 0.25.
  EXPECT_THAT(window(0.75, plain / 2), near(0.5, 1));
  // Behind, 0.5 of the cost goes on the stretch from 0.75 down to the middle, and the remaining
  // 0.25 at the plain rate reaches 0.25. Ahead, the end of the edge comes first.
  EXPECT_THAT(window(0.75, plain * 3 / 4), near(0.25, 1));
  EXPECT_THAT(window(0.3, 0), near(0.3, 0.3));
}

TEST_F(ForwardStarTest, AdjustmentsAreInTheUnitsOfTheAttribute) {
  const auto network = Draw("A---B");  // lengths in metres, stored in miles
  const int32_t length = AttributeId(*network, u"Length");
  const auto attribute = Ask(network, &INetworkDataset::GetAttributeByName, u"Length");
  const Walk walk(*network, drawn());
  const auto edge = walk.Street("AB");
  const double plain = ValueOf(*edge, length);
  // The 100 counts in the attribute's metres. Taken in the stored miles, it would add some 160,000
  // metres.
  ASSERT_EQ(walk.star->AddEdgeAdjustment(edge.get(), 0.5, 0.5, attribute.get(),
                                         AdjustmentKind::kAdd, Variant(100.0)),
            S_OK);
  EXPECT_NEAR(ValueOf(*edge, length), plain + 100, 1e-3);
  // Clears the addition, so that the replacement is read without it.
  ASSERT_EQ(walk.star->RemoveAllAdjustments(), S_OK);
  ASSERT_EQ(walk.star->AddEdgeAdjustment(edge.get(), 0, 1, attribute.get(),
                                         AdjustmentKind::kReplace, Variant(250.0)),
            S_OK);
  EXPECT_NEAR(ValueOf(*edge, length), 250, 1e-3);
}

// A weight stored as its two directions, "FT_" along the shape and "TF_" against it, is offered
// as one attribute whose value follows the direction of travel.
TEST_F(ForwardStarTest, DirectionalWeightsAreOneAttributeThatFollowsTheDirection) {
  kit::NetworkModel model = kit::DrawNetwork(R"(
      A---B---C
      |       |
      D-------E   )");
  const uint32_t ab = model.StreetNumber("AB");
  const uint32_t bc = model.StreetNumber("BC");
  const uint32_t ce = model.StreetNumber("CE");
  // Every street costs 1 in both directions, except those set below, so that the totals of the
  // routes can be added up by hand.
  std::vector<double> toll(model.streets.size(), 1);
  std::vector<double> toll_back = toll;
  toll[ab] = 2;
  toll_back[ab] = 4;
  toll[bc] = 100;  // from B to C; C to B costs 1
  std::vector<double> closed(model.streets.size(), 0);
  std::vector<double> closed_back = closed;
  closed_back[bc] = 1;  // from C to B
  // Replaces all attributes of the drawing. `values` belongs to travel along the shape and
  // `against` to the other direction.
  model.attributes = {{.name = "Toll",
                       .usage = kit::Usage::kCost,
                       .values = toll,
                       .against = toll_back,
                       .units = "miles",
                       .stored = true},
                      {.name = "Closed",
                       .usage = kit::Usage::kRestriction,
                       .values = closed,
                       .against = closed_back,
                       .stored = true}};
  const WrittenNetwork written(std::move(model));
  const auto network = OpenIn(written.folder.path());

  std::vector<std::u16string> names;
  for (uint32_t i = 0; i < Ask(network, &INetworkDataset::GetAttributeCount); ++i) {
    names.push_back(Ask(Ask(network, &INetworkDataset::GetAttribute, static_cast<int32_t>(i)),
                        &INetworkAttribute::GetName));
  }
  // A superset, as the network may offer more attributes than these two; what matters is that no
  // name keeps the prefix of a single direction.
  EXPECT_THAT(names, ::testing::IsSupersetOf({u"Toll", u"Closed"}));
  for (const std::u16string& name : names) {
    EXPECT_FALSE(name.starts_with(u"FT_") || name.starts_with(u"TF_")) << ToUtf8(name);
  }

  Walk walk(*network);
  const int32_t toll_id = AttributeId(*network, u"Toll");
  const int32_t closed_id = AttributeId(*network, u"Closed");
  // Streets whose two directions differ in toll or in closure, and one on which nothing was set,
  // asked against its shape.
  for (const auto& [street, direction, price, restricted] : {std::tuple{ab, kAlong, 2.0, false},
                                                             {ab, kAgainst, 4.0, false},
                                                             {bc, kAlong, 100.0, false},
                                                             {bc, kAgainst, 1.0, true},
                                                             {ce, kAgainst, 1.0, false}}) {
    SCOPED_TRACE(testing::Message() << street << " " << static_cast<int>(direction));
    const auto edge = walk.Edge(EIDOfStreet(*network, street, direction), direction);
    EXPECT_DOUBLE_EQ(ValueOf(*edge, toll_id), price);
    Variant closure;
    ASSERT_EQ(edge->GetAttributeValue(closed_id, closure.Put()), S_OK);
    // The closure has to come as a boolean though it is stored as the numbers 0 and 1.
    ASSERT_EQ(closure.vt, VT_BOOL);
    EXPECT_EQ(closure.boolVal != VARIANT_FALSE, restricted);
  }

  // From the middle of AB to the middle of BC: B to C costs 50 on its half, so the way round by
  // A, D, E and C costs 2 + 1 + 1 + 1 + 0.5, unless C to B is closed.
  for (const auto& [restrict, total] :
       {std::pair{nlohmann::json::array(), 5.5}, {nlohmann::json::array({"Closed"}), 51.0}}) {
    // With "Closed" in use the way round through C is lost, and the direct way remains: 1 for the
    // second half of AB and 50 for the first half of BC, 51 in all.
    const nlohmann::json route = {{"cost", "Toll"}, {"restrict", restrict}, {"uturns", "always"}};
    // A new search for each route, as a search keeps its labels and its best total.
    HostSearch search(*network, route);
    const std::optional<double> found = search.Route(ab, 0.5, bc, 0.5);
    ASSERT_TRUE(found) << route;
    EXPECT_NEAR(*found, total, 1e-9) << route;
  }
}

TEST(StoreAttributeValueVariant, ConvertsByDataType) {
  constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
  using Type = NetworkAttributeDataType;
  struct Case {
    double value;
    Type type;
    VARTYPE vt;
    double expected;
  };
  // A number loses its fraction towards zero, so 2.9 and -2.9 become 2 and -2. A boolean is true
  // for anything that is not equal to 0, and therefore for NaN too.
  for (const Case& c : std::initializer_list<Case>{
           {2.9, Type::kInteger, VT_I4, 2},
           {-2.9, Type::kInteger, VT_I4, -2},
           // What an integer cannot hold becomes its smallest value.
           {kNaN, Type::kInteger, VT_I4, std::numeric_limits<int32_t>::min()},
           {3e9, Type::kInteger, VT_I4, std::numeric_limits<int32_t>::min()},
           {0.1, Type::kFloat, VT_R4, 0.1F},
           {0.1, Type::kDouble, VT_R8, 0.1},
           {0, Type::kBoolean, VT_BOOL, VARIANT_FALSE},
           {kNaN, Type::kBoolean, VT_BOOL, VARIANT_TRUE},
       }) {
    SCOPED_TRACE(testing::Message() << c.value << " " << static_cast<int>(c.type));
    Variant value;
    ASSERT_EQ(StoreAttributeValueVariant(c.value, c.type, value.Put()), S_OK);
    EXPECT_EQ(value.vt, c.vt);
    // Each type is read from its own member and compared as a double. The float case expects 0.1F,
    // the value that single precision really holds, and so can be compared exactly; VARIANT_TRUE
    // is -1.
    switch (c.vt) {
      case VT_I4:
        EXPECT_EQ(value.lVal, c.expected);
        break;
      case VT_R4:
        EXPECT_EQ(value.fltVal, c.expected);
        break;
      case VT_R8:
        EXPECT_EQ(value.dblVal, c.expected);
        break;
      default:
        EXPECT_EQ(value.boolVal, c.expected);
    }
  }
  // A type that does not exist is refused before the output is touched, so the host's variant
  // keeps both its type and its value.
  VARIANT untouched = {};
  untouched.vt = VT_R8;
  untouched.dblVal = 5;
  EXPECT_EQ(StoreAttributeValueVariant(1, static_cast<Type>(7), &untouched), E_INVALIDARG);
  EXPECT_EQ(untouched.vt, VT_R8);
  EXPECT_EQ(untouched.dblVal, 5);
}

// The forward star's evaluator combines the adjusted stretches of an edge with the dataset's values
// by the usage of the attribute, over ranges that may leave out their ends.
TEST_F(ForwardStarTest, TheEdgeEvaluatorCombinesStretchesByUsage) {
  const auto network = Draw("A---B", {.restrictions = {{"Closed", {}}}});
  const Walk walk(*network, drawn());
  const auto helper = network.As<IJVXNetworkHelper>();
  CEdgeAttributeEvaluator evaluator;
  // The evaluator needs the dataset's helper before its first use, as it reads the plain values
  // from there.
  evaluator.Initialize(*helper);
  uint32_t level = 0;
  EdgePartRecord part;
  const auto [eid, direction] = walk.Key("AB");
  // Turns the EID and direction into the level and the directed edge on it, which the container
  // and the evaluation context are indexed by.
  ASSERT_EQ(helper->DecodeEdgeEID(eid, direction, &level, &part), S_OK);
  Counted<CEdgeSourceI> edges;
  ASSERT_EQ(helper->GetEdgeSource(level, &edges), S_OK);
  const int32_t length = AttributeId(*network, u"Length");
  const int32_t one_way = AttributeId(*network, u"Closed");
  const int32_t road_class = AttributeId(*network, u"RoadClass");
  // The container has a place for each attribute id from 0 up to the largest one used, hence the 1
  // on top.
  EdgeAdjustmentsContainer container(
      static_cast<uint32_t>(std::max({length, one_way, road_class})) + 1,
      AdjustmentSource{level, edges->GetDirectedEdgeCount()});
  // Evaluates one entry over one range. The evaluator reports a failure by an exception, which
  // passes through here to the last check of the test.
  const auto value_of = [&](int32_t attribute, const CEdgeAdjustments& entry,
                            const PositionRange& range) {
    // A cost is worked out by the network, which finds the adjustments through this reference and
    // not through `entry`. That is why the cost entry below is made inside the container.
    const AdjustmentReference reference = {.container = &container,
                                           .attribute = static_cast<uint32_t>(attribute)};
    const EdgeEvaluationContext context = {helper.get(), level, part.edge, attribute, &reference};
    Variant value;
    ValidityInterval validity;
    evaluator.Evaluate(entry, context, {}, range, value.Put(), &validity);
    return value;
  };
  const CEdgeAdjustments none;

  // A cost goes to the network with the adjustments; an end left out takes off what lies at that
  // very point.
  CEdgeAdjustments& costs =
      container.FindSource(level)->AddAdjustmentEntry(static_cast<uint32_t>(length), part.edge);
  // Taken while the entry is still empty, so it is the stored length.
  const double plain = value_of(length, costs, {}).ToDouble();
  ASSERT_GT(plain, 0);
  const double extra = plain / 10;
  // The addition sits on the point 0.5, so whether a range that begins or ends there includes its
  // end decides if the amount counts.
  costs.AddRangeAdjustment(AdjustmentCode::kAdd, {0.5, 0.5}, extra);
  struct CostCase {
    PositionRange range;
    double expected;
  };
  // Up to 0.5 the cost is half the plain value, with the extra if the end is included and without
  // it if not. Leaving out 0 and 1 changes nothing, as no amount lies at those points.
  for (const CostCase& c : std::initializer_list<CostCase>{
           {{0, true, 1, true}, plain + extra},
           {{0, true, 0.5, true}, plain / 2 + extra},
           {{0, true, 0.5, false}, plain / 2},
           {{0.5, false, 1, true}, plain / 2},
           {{0, false, 1, false}, plain + extra},
       }) {
    SCOPED_TRACE(testing::Message() << c.range.from << c.range.from_inclusive << " " << c.range.to
                                    << c.range.to_inclusive);
    EXPECT_NEAR(value_of(length, costs, c.range).ToDouble(), c.expected, 1e-6 * plain);
  }

  // A restriction holds where a stretch that overlaps the range holds it.
  ASSERT_FALSE(value_of(one_way, none, {}).ToDouble());
  CEdgeAdjustments closed;
  // Closed from 0.4 to 0.6, both ends included.
  closed.AddRangeAdjustment(AdjustmentCode::kReplace, {0.4, 0.6}, 1);
  struct RestrictionCase {
    PositionRange range;
    bool expected;
  };
  // A range that ends at 0.4 touches the closed stretch if it includes its end and misses it if
  // not; one that begins just after 0.6 misses it as well.
  for (const RestrictionCase& c : std::initializer_list<RestrictionCase>{
           {{0.5, true, 1, true}, true},
           {{0, true, 0.4, true}, true},
           {{0, true, 0.4, false}, false},
           {{0.6, false, 1, true}, false},
           {{0.7, true, 1, true}, false},
       }) {
    SCOPED_TRACE(testing::Message() << c.range.from << c.range.from_inclusive << " " << c.range.to
                                    << c.range.to_inclusive);
    const Variant value = value_of(one_way, closed, c.range);
    EXPECT_EQ(value.vt, VT_BOOL);
    EXPECT_EQ(value.boolVal != VARIANT_FALSE, c.expected);
  }

  // A descriptor takes a replacement wherever it lies on the edge.
  CEdgeAdjustments renamed;
  // The replacement covers 0.8 to 1, while the value is asked for 0 to 0.2. A descriptor is one
  // value for the whole edge, so it still counts.
  renamed.AddRangeAdjustment(AdjustmentCode::kReplace, {0.8, 1}, 4);
  EXPECT_EQ(value_of(road_class, renamed, {0, true, 0.2, true}).ToInt32(), 4);
  // The stored class is not 4, which shows that the 4 above came from the replacement.
  EXPECT_NE(value_of(road_class, none, {0, true, 0.2, true}).ToInt32(), 4);

  // An attribute that the dataset lacks.
  EXPECT_THAT([&] { value_of(9999, none, {}); }, FailsWith(kErrorParameterCountMismatch));
}

TEST_F(ForwardStarTest, AnUpperJunctionCanBeClosedListedAndAdjusted) {
  const auto network = Draw(kThreeLevels, ThreeLevels());
  const Walk walk(*network, drawn());
  const auto setup = walk.star.As<INetworkForwardStarSetup>();
  // The end of the edge of level 2, and so a junction bound through an upper edge and not through
  // a street.
  const auto junction = walk.EndOf(*walk.Edge(MakeEdgeEID(2, 0)));
  const uint32_t eid = Ask(junction, &INetworkElement::GetEID);

  ASSERT_EQ(setup->PutIsTraversable(junction.get(), VARIANT_FALSE), S_OK);
  EXPECT_FALSE(Ask(setup, &INetworkForwardStarSetup::GetIsTraversable, junction.get()));
  // Junctions have no direction, so the list is asked for with none.
  const auto closed = Ask(setup, &INetworkForwardStarSetup::QueryNonTraversable,
                          static_cast<uint32_t>(NetworkElementType::kJunction), kNone);
  const auto listed = Ask(closed, &IEnumNetworkElement::Next);
  ASSERT_TRUE(listed);
  EXPECT_EQ(Ask(listed, &INetworkElement::GetEID), eid);
  EXPECT_FALSE(Ask(closed, &IEnumNetworkElement::Next));

  const auto length = Ask(network, &INetworkDataset::GetAttributeByName, u"Length");
  ASSERT_EQ(walk.star->AddJunctionAdjustment(junction.get(), length.get(), AdjustmentKind::kReplace,
                                             Variant(5.0)),
            S_OK);
  Variant value;
  // The element was bound before the adjustment was made and shows it all the same, without being
  // bound again.
  ASSERT_EQ(junction->GetAttributeValue(Ask(length, &INetworkAttribute::GetID), value.Put()), S_OK);
  EXPECT_EQ(value.ToDouble(), 5.0);

  // Closed edges are listed by direction.
  const auto against = walk.Street("BA");
  ASSERT_EQ(walk.star->AddNonTraversableElement(against.get()), S_OK);
  const auto edges = [&](EdgeDirection direction) {
    return Ask(setup, &INetworkForwardStarSetup::QueryNonTraversable,
               static_cast<uint32_t>(NetworkElementType::kEdge), direction);
  };
  // The closed edge is BA, so it is in the list of edges against their shape and missing from the
  // other.
  EXPECT_EQ(CountOf(*edges(kAgainst)), 1u);
  EXPECT_EQ(CountOf(*edges(kAlong)), 0u);
  ComPtr<IEnumNetworkElement> refused;
  // For edges the list needs a direction; none is refused here, though it is the one that
  // junctions take.
  EXPECT_EQ(setup->QueryNonTraversable(static_cast<uint32_t>(NetworkElementType::kEdge), kNone,
                                       refused.Put()),
            kErrorBadDirectionForType);
}

TEST_F(ForwardStarTest, AHierarchicalSearchIsNeverShorter) {
  std::ifstream file(kit::SamplesFolder() / "networks" / "levels-three" / "routes.expected.json");
  const auto expected = nlohmann::json::parse(file);
  const auto network = Open("levels-three");
  int found = 0;
  uint32_t upper_edges = 0;
  for (const auto& route : expected["routes"]) {
    // Routes that the full search cannot make have no total to compare with.
    if (route["total"].is_null()) continue;
    SCOPED_TRACE(route.dump());
    // Travels forward with hierarchy values up to 3 allowed, and so may climb to the upper edges.
    HostSearch search(*network, route, false, 3);
    const std::optional<double> total =
        search.Route(route["from"][0], route["from"][1], route["to"][0], route["to"][1]);
    upper_edges += search.upper_edges();
    // Keeping to the hierarchy can lose a way that the full network has, so a missing route is not
    // counted as an error.
    if (!total) continue;
    ++found;
    // Upper edges add their lengths up in another order.
    EXPECT_GE(*total, route["total"].get<double>() * (1 - 1e-6));
  }
  // At least one route has to be found and at least one upper edge offered, or the comparison
  // would say nothing about the levels.
  EXPECT_GT(found, 0);
  EXPECT_GT(upper_edges, 0u);
}

TEST_F(ForwardStarTest, AHostSearchFindsTheExpectedRoutes) {
  // Each folder of samples brings its own expected routes, so a sample added there is tested
  // without a change here.
  for (const auto& entry : std::filesystem::directory_iterator(kit::SamplesFolder() / "networks")) {
    const std::string sample = entry.path().filename().string();
    SCOPED_TRACE(sample);
    std::ifstream file(entry.path() / "routes.expected.json");
    const auto expected = nlohmann::json::parse(file);
    const auto network = Open(sample.c_str());
    for (const auto& route : expected["routes"]) {
      SCOPED_TRACE(route.dump());
      HostSearch search(*network, route);
      const std::optional<double> total =
          search.Route(route["from"][0], route["from"][1], route["to"][0], route["to"][1]);
      // Shared by both directions of search. A fatal assertion in a lambda ends just the lambda,
      // so the backward search still runs after a forward one has failed.
      const auto expect_total = [&](const std::optional<double>& found) {
        // A null total records that there is no way, and the search has to find none either.
        if (route["total"].is_null()) {
          EXPECT_FALSE(found);
        } else {
          ASSERT_TRUE(found);
          // Lengths are stored in single precision.
          EXPECT_NEAR(*found, route["total"].get<double>(), 1e-7 * *found);
        }
      };
      expect_total(total);
      // Backward, times would be times of arrival.
      if (!route.contains("at")) {
        SCOPED_TRACE("backward");
        // The origin and the destination are passed in the same order; the search swaps them
        // itself, and its total has to equal the forward one.
        HostSearch back(*network, route, /*backward=*/true);
        expect_total(
            back.Route(route["from"][0], route["from"][1], route["to"][0], route["to"][1]));
      }
    }
    // Drops the fixture's hold on this sample before the next one is opened.
    workspace_ = nullptr;
  }
}

}  // namespace
}  // namespace jvx
