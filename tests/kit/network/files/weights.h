#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "kit/codec/num_len.h"

// Writes the weights file of a level (.wt2, .wtc) in both formats:
//
//   kit::Encode(kit::WeightsFile1{.edges = {{7, 0}, {5, 1}}});
//   kit::Encode(kit::WeightsFile2{
//       .edges = {{7, 0}, {5, 1}},
//       .records = {{.name = "Length", .values = {1609, 80}, .unit = kit::kUnitMetres}}});

namespace kit {

// What every weights file says about an edge.
struct EdgeWeights {
  uint8_t direction = 0;
  uint32_t block_id = 0;  // a topology block that holds the edge

  // The first format only: 0 to 11 stand for 90, 60, 30, 0, 330... degrees.
  uint32_t from_azimuth = 0;
  uint32_t to_azimuth = 0;
};

// "WEIG"
struct WeightsFile1 {
  std::vector<EdgeWeights> edges = {};
  bool azimuths = false;
  uint32_t edges_per_block = 1000;
  std::optional<uint32_t> declared_edges = {};  // the header's second count
  uint32_t direction_bytes = 1;                 // the length of each word that holds a direction
  std::optional<NumLenRule> rule = kBestRule;
};

enum class WeightsVersion : uint32_t { kInterleaved = 0x10000, kSectioned = 0x1000000 };

enum class WeightCodec : uint32_t {
  kNumLen = 1,
  kWord = 3,
  kNumLenRuns = 11,
  kWordRuns = 13,
  kPair = 22,
  kPoint = 71,
};

inline constexpr uint8_t kUnitOwnScale = 1;
inline constexpr uint8_t kUnitMillimetres = 11;
inline constexpr uint8_t kUnitCentimetres = 12;
inline constexpr uint8_t kUnitDecimetres = 13;
inline constexpr uint8_t kUnitMetres = 14;
inline constexpr uint8_t kUnitKilometres = 15;
inline constexpr uint8_t kUnitThousandths = 20;

struct WeightRecord {
  struct PointFormat {
    double x_offset = 0;
    double y_offset = 0;
    double scale = 1;
  };

  std::string name;

  // One for each edge; two, one after the other, for a pair, a point or an indexed record. In an
  // interleaved file the record after a pair only names its second value, and has none of its own.
  Numbers values = {};

  WeightCodec codec = WeightCodec::kNumLen;
  uint8_t usage = 0;
  uint8_t unit = 0;

  // The extra part, which is as short as these allow.
  PointFormat point = {};
  std::optional<double> scale = {};          // makes the unit kUnitOwnScale
  std::optional<uint32_t> index_count = {};  // makes it indexed; the values lie below the count
  bool flag = false;
  std::optional<double> extra_value = {};
  std::optional<uint8_t> extra_bytes = {};  // cuts the extra part, or pads it with zeros

  uint32_t word_bytes = 4;
  std::optional<uint32_t> declared_codec = {};
};

// "WEI2"
struct WeightsFile2 {
  WeightsVersion version = WeightsVersion::kSectioned;
  std::vector<EdgeWeights> edges = {};
  std::vector<WeightRecord> records = {};
  uint32_t edges_per_block = 1000;
  uint32_t direction_bytes = 1;
  std::optional<NumLenRule> rule = kBestRule;
};

std::string Encode(const WeightsFile1& file);
std::string Encode(const WeightsFile2& file);

}  // namespace kit
