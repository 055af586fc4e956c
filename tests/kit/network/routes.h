#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "kit/network/network.h"

// A plain shortest-path search over level 0 of a model, without times.
//
// It knows a turn as the files do: by its first edge and its last two, with nothing but middles of
// turns between them. So driving up and down a middle street does not escape a prohibition.

namespace kit {

enum class UTurns { kNever, kAlways, kDeadEnds, kDeadEndsAndIntersections };

struct RouteRules {
  std::string cost = "Length";  // as for Network::Value; "Time" includes that of turns

  // "TurnRestriction", or attributes that bar an edge where they are not zero.
  std::vector<std::string> restrictions = {"OneWay", "TurnRestriction"};

  UTurns u_turns = UTurns::kAlways;
};

// A route may leave and reach a stop in either direction; part of a street costs its share.
struct Stop {
  uint32_t street = 0;
  double position = 0.5;  // from 0 to 1 along its shape
};

struct Route {
  double total = 0;
  Path path;
};

// Empty when there is no route.
std::optional<Route> FindRoute(const Network& network, Stop from, Stop to,
                               const RouteRules& rules = {});
std::optional<Route> FindRouteBetweenJunctions(const Network& network, uint32_t from, uint32_t to,
                                               const RouteRules& rules = {});

// Whether the edges meet and the rules allow them, one after the other.
bool IsLegal(const Network& network, const Path& path, const RouteRules& rules = {});

}  // namespace kit
