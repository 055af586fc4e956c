#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "kit/codec/num_len.h"
#include "kit/codec/run_length.h"
#include "kit/codec/texts.h"

// Writes the topology file of a level (.tpc):
//
//   kit::TopologyFile file = kit::LayOut({.junction_count = 3, .edges = {{0, 1}, {1, 2, 5}}});
//   file.blocks[0].entry_count = 1;  // damage, if wanted
//   folder.Write("streets.tpc", kit::Encode(file));

namespace kit {

// The bits of an edge's "Direction". The even directed edge runs from the lower junction number to
// the higher one.
inline constexpr uint8_t kEvenIsOpen = 1;
inline constexpr uint8_t kOddIsOpen = 2;
inline constexpr uint8_t kEvenFollowsShape = 4;

// The bits of the trailer's flags.
inline constexpr uint32_t kWithoutOneWay = 1;
inline constexpr uint32_t kWithoutTurnRestriction = 2;
inline constexpr uint32_t kThirdTopologyFlag = 4;

struct TopologyEdge {
  uint32_t lower = 0;
  uint32_t higher = 0;
  uint8_t direction = kEvenIsOpen | kOddIsOpen | kEvenFollowsShape;
};

// Names edges, not directed ones. The junction only decides which block holds the pair.
struct ForbiddenPair {
  uint32_t junction = 0;
  uint32_t from = 0;
  uint32_t to = 0;
};

struct Topology {
  uint32_t junction_count = 0;
  std::vector<TopologyEdge> edges = {};  // by number
  std::vector<ForbiddenPair> forbidden = {};
  uint32_t junctions_per_block = 1000;
};

// The file as it is stored.
struct TopologyFile {
  struct Record {
    uint32_t number;
    TopologyEdge edge;
  };
  struct Block {
    uint32_t first_junction = 0;
    Numbers first_entries = {};  // where the star of each junction begins
    uint32_t entry_count = 0;
    std::vector<Record> records = {};
    std::vector<std::pair<uint32_t, uint32_t>> forbidden = {};
    std::optional<uint32_t> stated_forbidden = {};  // in place of the count of `forbidden`
    std::optional<uint32_t> stated_records = {};    // in place of the count of `records`
  };

  uint32_t edge_count = 0;
  uint32_t junction_count = 0;
  uint32_t junctions_per_block = 0;
  std::vector<Block> blocks = {};
  uint32_t junction_elements = 0;  // the junctions that no higher level has
  uint32_t flags = 0;
  uint32_t flag_bytes = 1;   // the length of each word that holds direction bits
  bool from_higher = false;  // each record starts at its higher junction, and its distance wraps
  std::optional<NumLenRule> rule = kBestRule;
  // The coding of the direction words and of their runs.
  TextRule flag_rule = {};
  RunRule flag_runs = {};
};

// An edge goes into the blocks of both its ends. A star lists its edges by ascending number.
TopologyFile LayOut(const Topology& topology);

std::string Encode(const TopologyFile& file);

}  // namespace kit
