// Searches the routes that the other writer worked out for its sample networks, through the
// junction and edge sources of level 0, forward and backward, and expects their totals.

#pragma once

#include <cstdint>
#include <functional>

#include "base/counted.h"
#include "network/open_network.h"
#include "network/services/adjacencies.h"
#include "network/services/level_mapper.h"
#include "network/turn/source.h"

namespace jvx {

struct SampleRoutes {
  OpenOptions open = {};
  // Makes the turn source of a network.
  std::function<Counted<CTurnSourceI>(const Counted<CLevelMapper>& mapper)> turns;
  // Whether the source knows the turns that a turns file holds. Else the routes that they restrict
  // are left out.
  bool reads_turns_files = false;
};

// The number of routes searched. Routes at a time of day, and those of traffic times and closures,
// are left out.
uint32_t ExpectSampleRoutes(const SampleRoutes& samples);

}  // namespace jvx
