// A street network as plain adjacency arrays: the yardstick of searches through the library. The
// benchmark's network is the kit's town on a square grid, with some prohibited turns of two edges,
// its streets stored in spatial order or in the order in which the generator lays them down.

#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

#include "kit/network/network.h"

namespace bench {

enum class StreetOrder {
  kSpatial,    // as a network's writer stores them
  kGenerator,  // line by line: all rows, then all columns
};

kit::NetworkModel GridNetwork(uint32_t side, StreetOrder order = StreetOrder::kSpatial);

// Directed edges as the kit numbers them: edges 2s and 2s + 1 are the two ways of street s. The
// edges that leave junction j are star_edges[star_starts[j] .. star_starts[j + 1]), and the edges
// that may not follow edge e are banned_next[banned_starts[e] .. banned_starts[e + 1]).
struct GridArrays {
  std::vector<uint32_t> star_starts;
  std::vector<uint32_t> star_edges;
  std::vector<uint32_t> heads;
  std::vector<uint8_t> open;   // "OneWay" allows travel along it
  std::vector<uint8_t> along;  // it runs as its street's shape does
  std::vector<double> metres;
  std::vector<uint32_t> banned_starts;
  std::vector<uint32_t> banned_next;

  uint32_t junction_count() const { return static_cast<uint32_t>(star_starts.size() - 1); }

  static GridArrays FromNetwork(const kit::Network& network);
  void Save(const std::filesystem::path& path) const;
  // Throws std::runtime_error for a file that Save did not write.
  static GridArrays Load(const std::filesystem::path& path);
};

}  // namespace bench
