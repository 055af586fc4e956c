#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "kit/codec/num_len.h"

// Writes a turns file (.tur) from its rows and index records, in the order in which they are given.
// The index directories and then the level tables end the file.

namespace kit {

enum class TurnsVersion : uint32_t { kOlder = 0x00070200, kCurrent = 0x01000000 };

// In a row of an upper level, a street that the level does not have.
inline constexpr uint32_t kNoEdge = 0xFFFFFFFF;

struct TurnRow {
  // Positions are in percent, and are stored above level 0 only.
  struct Entry {
    Entry(uint32_t directed_edge, double from = 0, double to = 100)
        : edge(directed_edge), start(from), end(to) {}

    uint32_t edge;
    double start;
    double end;
  };

  bool flag = false;  // set for the twin that lists the exit edge first
  std::vector<Entry> entries = {};
  uint32_t link = 0;  // its row on the level below
};

// The first section.
struct TurnPair {
  uint32_t key = 0;
  uint32_t partner = 0;
  bool flag = false;
  bool simple = true;  // type 1, else type 2
  uint32_t row = 0;
  uint32_t count = 1;
};

// Both single-elements sections.
struct TurnElement {
  uint32_t key = 0;
  double start = 0;
  double end = 100;
  bool kind = false;
  uint32_t row = 0;
  uint32_t count = 1;
};

// The fourth section.
struct TurnList {
  uint32_t key = 0;
  std::vector<uint32_t> rows = {};
  std::optional<uint32_t> declared_count = {};
};

// Each section is sorted by key.
struct TurnsLevel {
  std::vector<TurnRow> rows = {};
  std::vector<TurnPair> pairs = {};
  std::vector<TurnElement> first_elements = {};
  std::vector<TurnElement> second_elements = {};
  std::vector<TurnList> lists = {};
};

struct TurnsFile {
  TurnsVersion version = TurnsVersion::kCurrent;
  std::vector<TurnsLevel> levels = {};
  uint32_t rows_per_block = 1000;
  uint32_t records_per_block = 1000;  // and more where a key would be split
  std::optional<NumLenRule> rule = kBestRule;
};

std::string Encode(const TurnsFile& file);

}  // namespace kit
