#pragma once

#include <cstdint>

#include "kit/network/model.h"

namespace kit {

// A town on an uneven grid of about 200 m. Every third row and column is a major road and lies on
// level 1; every sixth is a highway and lies on level 2 as well. So two levels need a grid of at
// least 4 x 4, and three one of 7 x 7. Junctions are numbered row by row.
struct Town {
  uint32_t seed = 1;
  uint32_t columns = 10;
  uint32_t rows = 10;
  uint32_t levels = 1;

  // In percent of the minor streets. One-way streets also occur on major roads.
  uint32_t missing = 10;
  uint32_t one_way = 15;
  uint32_t restricted = 0;  // by an attribute "Private", which exists unless this is 0
  uint32_t oddities = 0;    // that have a second street beside them, or a loop at their start

  // How many are tried. Middles of different turns never meet, so that forward and backward
  // searches agree.
  uint32_t turns = 0;
  uint32_t longest_turn = 2;     // in edges
  bool only_prohibited = false;  // else some are merely on record, and some cost time
};

// The same on every machine.
NetworkModel GenerateNetwork(const Town& town);

}  // namespace kit
