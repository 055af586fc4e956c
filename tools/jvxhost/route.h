// The shortest route between two points of streets, found by a plain search over a network's
// forward star. It uses nothing but the host's network interfaces, as any host's solver would.

#pragma once

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "host/api/network_elements.h"
#include "host/objects/workspace.h"

namespace jvxhost {

// A point on a street of the network's first edge source.
struct RouteStop {
  uint32_t street = 0;    // object id
  double position = 0.5;  // from 0 to 1 along its shape
};

struct RouteRequest {
  std::u16string network;
  RouteStop from = {};
  RouteStop to = {};
  std::optional<std::u16string> cost = std::nullopt;  // the network's default cost when none
  // Exactly these; the network's default restrictions when there are none.
  std::optional<std::vector<std::u16string>> restrictions = std::nullopt;
  BacktrackPolicy u_turns = BacktrackPolicy::kAlways;
  std::optional<double> departure = std::nullopt;  // local time, as an Automation date
  bool hierarchy = false;
  // Of the network's caches, in decoded blocks; the one that its levels need when none.
  std::optional<uint32_t> cache_size = std::nullopt;
  bool json = false;
};

// A stretch of a street, from and to as fractions along its shape in the order of travel.
struct RouteStreet {
  uint32_t id = 0;
  double from = 0;
  double to = 0;
};

struct RouteResult {
  std::optional<double> total = std::nullopt;  // none without a route
  std::string units = {};  // of the total, in words; empty when the network gives none
  std::vector<RouteStreet> streets = {};
};

// Throws ComError when the network or the library fails, and for names that it does not have.
RouteResult FindRoute(host::Workspace& workspace, const RouteRequest& request);

// The streets and the total, or {"total": ..., "streets": [{"id", "from", "to"}]}. No route is an
// answer too.
void PrintRoute(host::Workspace& workspace, const RouteRequest& request, std::ostream& out);

}  // namespace jvxhost
