#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "kit/codec/num_len.h"

// Writes the files that tie a level to its neighbours. Positions are in percent along the even
// directed edge of the upper level; "same way" compares the even directed edges of both.

namespace kit {

// .xts: which junctions the level above has too.
struct ExitsFile {
  std::vector<bool> exits = {};  // by junction
};

// .imc: the way up.
struct InterLevelMapFile {
  struct Record {
    uint32_t edge = 0;
    uint32_t upper_edge = 0;
    double start = 0;
    double end = 100;
    bool same_way = true;
  };

  std::vector<Record> records = {};  // by ascending edge
  uint32_t records_per_block = 1000;
  uint32_t scale = 100000;  // positions are rounded to its inverse
  std::optional<NumLenRule> rule = kBestRule;
};

// .ulc: the way down.
struct LevelMapFile {
  struct Part {
    uint32_t edge = 0;
    double start = 0;
    bool same_way = true;
  };
  using Parts = std::vector<Part>;

  std::vector<uint32_t> junctions = {};          // the number of each on the level below
  std::optional<std::vector<Parts>> edges = {};  // the edge map, by edge
  uint32_t junctions_per_block = 1000;
  uint32_t edges_per_block = 1000;
  uint32_t scale = 100000;
  std::optional<Numbers> declared_starts = {};  // each edge's first part in its block
  std::optional<NumLenRule> rule = kBestRule;
};

std::string Encode(const ExitsFile& file);
std::string Encode(const InterLevelMapFile& file);
std::string Encode(const LevelMapFile& file);

}  // namespace kit
