#include "tools/jvxhost/route.h"

#include <cmath>

#include "host/objects/text.h"
#include "platform/com/calls.h"
#include "tools/jvxhost/edge_search.h"
#include "tools/jvxhost/formatting.h"
#include "tools/jvxhost/json_writer.h"
#include "tools/jvxhost/network_open.h"
#include "tools/jvxhost/text_table.h"
#include "tools/jvxhost/values.h"

namespace jvxhost {
namespace {

class Route {
 public:
  Route(const ComPtr<INetworkDataset>& network, const RouteRequest& request)
      : search_(network, {.cost = request.cost,
                          .restrictions = request.restrictions,
                          .u_turns = request.u_turns,
                          .departure = request.departure,
                          .hierarchy = request.hierarchy}),
        request_(request),
        edge_(search_.NewEdge()) {}

  RouteResult Run() {
    // The destination is looked up first, so that a street that the network lacks is an error
    // rather than a destination that no route reaches.
    const EdgeKey destination = StreetEdge(request_.to.street, EdgeDirection::kAlong);
    if (request_.hierarchy) {
      search_.Aim({destination, StreetEdge(request_.to.street, EdgeDirection::kAgainst)});
    }
    Seed();
    search_.Run([&](const Step& step, size_t index) {
      if (best_ && step.start >= *best_) return false;
      Arrive(step, index);
      return true;
    });
    return Result();
  }

 private:
  // The level-0 edge of a street in the given direction, bound through the star.
  EdgeKey StreetEdge(uint32_t street, EdgeDirection direction) {
    const auto edges = Ask(&search_.query(), &INetworkQuery::QueryEdgesByOIDAtPosition,
                           search_.streets(), street, 0.0, VARIANT_TRUE);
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
    const auto [from, to] = EdgeSearch::Span(edge);
    return to == from ? 0 : (position - from) / (to - from);
  }

  void Offer(double total, int64_t step, double from, double to) {
    if (std::isinf(total) || (best_ && total >= *best_)) return;
    best_ = total;
    goal_ = {step, from, to};
  }

  void Seed() {
    for (const auto direction : {EdgeDirection::kAlong, EdgeDirection::kAgainst}) {
      search_.Bind(*edge_, StreetEdge(request_.from.street, direction));
      const double start = OnEdge(*edge_, request_.from.position);
      const std::optional<size_t> seed = search_.SeedEdge(*edge_, start);
      if (seed && request_.from.street == request_.to.street) {
        const double end = OnEdge(*edge_, request_.to.position);
        if (end >= start) {
          Offer(search_.Cost(*edge_, start, end, 0), static_cast<int64_t>(*seed), start, end);
        }
      }
    }
  }

  // A step on the destination's street ends there, part of the way along.
  void Arrive(const Step& step, size_t index) {
    INetworkEdge2& edge = search_.bound_edge();
    if (step.seed || Ask(&edge, &INetworkElement::GetSourceID) != search_.streets() ||
        Ask(&edge, &INetworkElement::GetOID) != request_.to.street) {
      return;
    }
    const double at = OnEdge(edge, request_.to.position);
    Offer(step.start + search_.Cost(edge, 0, at, step.start), static_cast<int64_t>(index), 0, at);
  }

  // An edge of a level above stands for the streets below it. The search may join one at a
  // junction inside it: then its streets begin at `entry`.
  void AddStreets(INetworkEdge2& edge, double from, double to, std::optional<uint32_t> entry,
                  std::vector<RouteStreet>& streets) {
    if (Ask(&edge, &INetworkEdge2::IsUpperLevelEdge)) {
      for (const ComPtr<INetworkEdge2>& part :
           search_.LowerParts(edge, from > 0 ? entry : std::nullopt)) {
        AddStreets(*part, 0, 1, std::nullopt, streets);
      }
      return;
    }
    const auto [start, end] = EdgeSearch::Span(edge);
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
    RouteResult result = {.total = best_, .units = HostUnitName(search_.units())};
    if (!best_) return result;
    const std::vector<Step>& steps = search_.steps();
    std::vector<const Step*> path;
    for (int64_t at = goal_.step; at >= 0; at = steps[static_cast<size_t>(at)].previous) {
      path.insert(path.begin(), &steps[static_cast<size_t>(at)]);
    }
    std::optional<uint32_t> entry;
    for (size_t i = 0; i < path.size(); ++i) {
      const Step& step = *path[i];
      const bool last = i + 1 == path.size();
      search_.Bind(*edge_, step.key.edge);
      AddStreets(*edge_, last ? goal_.from : step.from, last ? goal_.to : step.to, entry,
                 result.streets);
      entry = search_.EndJunction(*edge_, false);
    }
    return result;
  }

  EdgeSearch search_;
  const RouteRequest& request_;
  ComPtr<INetworkEdge2> edge_;
  std::optional<double> best_;
  struct {
    int64_t step = -1;
    double from = 0;
    double to = 0;
  } goal_;
};

std::string Position(double fraction) { return FormatNumber(std::round(fraction * 1e6) / 1e6); }

// To a thousandth of its unit, a millisecond of a time: a person reads no further, and --json keeps
// every digit.
std::string Total(double total) { return FormatNumber(std::round(total * 1e3) / 1e3); }

// As a host's solver does before it routes: a network with a live feed reads the feed's speeds for
// the window that this asks for, and has no live traffic until then. Without a feed it does
// nothing.
void AskForTrafficWindow(const ComPtr<INetworkDataset>& network) {
  const auto query = network.TryAs<INetworkQuery3>();
  if (!query) return;
  double start = 0;
  double end = 0;
  ThrowIfFailed(query->GetTrafficWindow(0, 0, &start, &end));
}

}  // namespace

RouteResult FindRoute(host::Workspace& workspace, const RouteRequest& request) {
  const ComPtr<INetworkDataset> network =
      OpenNetwork(workspace, request.network, request.cache_size);
  AskForTrafficWindow(network);
  RouteResult route = Route(network, request).Run();
  if (route.total || !request.hierarchy) return route;
  // The levels above need not reach every street that the lowest one does.
  RouteRequest plain = request;
  plain.hierarchy = false;
  return Route(network, plain).Run();
}

void PrintRoute(host::Workspace& workspace, const RouteRequest& request, std::ostream& out) {
  const RouteResult route = FindRoute(workspace, request);
  if (request.json) {
    JsonWriter json;
    json.BeginObject().Key("total").Value(route.total ? Json(*route.total) : Json(nullptr));
    json.Key("streets").BeginArray();
    for (const RouteStreet& street : route.streets) {
      json.BeginObject().Key("id").Value(street.id).Key("from").Value(street.from);
      json.Key("to").Value(street.to).EndObject();
    }
    out << json.EndArray().EndObject().text() << '\n';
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
  out << "total " << Total(*route.total) << (route.units.empty() ? "" : " " + route.units) << '\n';
  out.flush();
}

}  // namespace jvxhost
