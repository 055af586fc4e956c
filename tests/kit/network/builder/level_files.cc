/*
 * Turns one level of a network into the contents of its files: topology, weights, exits and the
 * maps to the levels above and below. Here edge 2n is edge n taken one way and 2n + 1 the same
 * edge taken the other way, so halving drops the direction and flipping the lowest bit turns
 * round. Numbers of junctions and edges hold for one level only; BottomJunction and
 * JunctionOnLevel translate between them. EncodeWeights fills the edges first, then lets the
 * helpers append records in file order, while the other functions hand back structures for the
 * caller to encode.
 */
#include "kit/network/builder/level_files.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "kit/network/builder/columns.h"

namespace kit {
namespace {

constexpr int kSectors = 12;
// Set in the usage of both records of a column that has values for each direction.
constexpr uint8_t kDirectional = 0x80;

// Collects the prohibited turns that can be told on this level. A turn is skipped when its
// junction or one of its edges is not there.
std::vector<ForbiddenPair> ForbiddenPairs(const Network& network, uint32_t level) {
  std::vector<ForbiddenPair> pairs;
  for (const Turn& turn : network.model().turns) {
    if (!turn.prohibited) continue;
    Require(turn.path.size() == 2, "a forbidden pair has two edges");
    const auto junction = network.JunctionOnLevel(network.Head(turn.path[0]), level);
    const auto from = network.PartOnLevel(turn.path[0], level);
    const auto to = network.PartOnLevel(turn.path[1], level);
    if (!junction || !from || !to) continue;
    const uint32_t before = network.Tail(from->edge, level);
    const uint32_t after = network.Head(to->edge, level);
    // The record keeps edge numbers without direction, so the junction alone must show which ends
    // meet. If both edges led to the same far junction, or one began and ended here, that would be
    // ambiguous.
    Require(before != after && before != *junction && after != *junction,
            "a forbidden pair cannot tell the ends of a loop or of parallel streets apart");
    pairs.push_back({*junction, from->edge / 2, to->edge / 2});
  }
  return pairs;
}

// Of the way in which an edge sets out: 0 from north on, 3 from east on.
int Twelfth(const Network& network, uint32_t edge, uint32_t level) {
  const std::vector<Point> points = network.Points(edge, level);
  const double degrees =
      std::atan2(points[1].x - points[0].x, points[1].y - points[0].y) / std::numbers::pi * 180;
  // With x before y, atan2 counts clockwise from north, from -180 to 180. Adding 12 keeps the
  // remainder from going negative: due west is -90, which gives -3, then 9.
  return static_cast<int>(std::floor(degrees / 30) + kSectors) % kSectors;
}

std::vector<EdgeWeights> EdgesOf(const Network& network, const NetworkLayout& layout,
                                 uint32_t level) {
  std::vector<EdgeWeights> edges;
  for (uint32_t number = 0; number < network.EdgeCount(level); ++number) {
    // The blocks of both ends hold the edge, so take turns in naming them.
    const uint32_t junction = network.Tail(2 * number + number % 2, level);
    // Edge 2 is filed under the block of Tail(4), edge 3 under that of Tail(7), its other end.
    EdgeWeights edge = {network.Direction(2 * number, level), junction / layout.block_size};
    if (layout.stored_azimuths) {
      const uint32_t along = EdgeAlong(network, number, level);
      // Counts the other way round, beginning at east: east goes from 3 to 0, north from 0 to 3,
      // west from 9 to 6. The extra 12 is for twelfths above 3.
      edge.from_azimuth = (kSectors + 3 - Twelfth(network, along, level)) % kSectors;
      edge.to_azimuth = (kSectors + 3 - Twelfth(network, along ^ 1, level)) % kSectors;
    }
    edges.push_back(edge);
  }
  return edges;
}

// Reads the azimuths from file.edges, so these must be filled in before. Values alternate between
// the from end and the to end, each moved on by one sector, with 11 wrapping to 0.
void AddSectors(WeightsFile2& file) {
  WeightRecord sectors = {.name = "Sector", .usage = static_cast<uint8_t>(Usage::kDescriptor)};
  for (const EdgeWeights& edge : file.edges) {
    sectors.values.push_back((edge.from_azimuth + 1) % kSectors);
    sectors.values.push_back((edge.to_azimuth + 1) % kSectors);
  }
  if (file.version == WeightsVersion::kSectioned) {
    sectors.index_count = kSectors;
    file.records.push_back(sectors);
    return;
  }
  sectors.name = "FromSector";
  sectors.codec = WeightCodec::kPair;
  file.records.push_back(sectors);
  // Has no values of its own, as the record before it holds both numbers of every pair.
  file.records.push_back({"ToSector", {}, WeightCodec::kPair, sectors.usage});
}

// Adds a point record for each end, with coordinates stored as offsets from the lower left corner
// of the extent. That extent covers the junctions of the whole model, so the origin is the same on
// each level.
void AddEnds(WeightsFile2& file, const Network& network, double scale, uint32_t level) {
  Box extent;
  extent.Add(Line(network.model().junctions));
  for (const uint32_t end : {0u, 1u}) {
    WeightRecord record = {.name = end == 0 ? "From" : "To",
                           .codec = WeightCodec::kPoint,
                           .usage = static_cast<uint8_t>(Usage::kDescriptor),
                           .point = {extent.min.x * scale, extent.min.y * scale, scale}};
    for (uint32_t edge = 0; edge < network.EdgeCount(level); ++edge) {
      // Flipping the direction for end 1 makes the tail of the turned edge the head of the
      // original.
      const uint32_t junction = network.Tail(EdgeAlong(network, edge, level) ^ end, level);
      const Point point = network.model().junctions[network.BottomJunction(junction, level)];
      record.values.insert(record.values.end(), {point.x - extent.min.x, point.y - extent.min.y});
    }
    file.records.push_back(std::move(record));
  }
}

// Writes one record under the plain name, or two if the column has values against the edge: "Cost"
// would become FT_Cost and TF_Cost. RecordOf picks the decimals for each separately, so their
// scales can differ.
void AddColumn(WeightsFile2& file, const Attribute& column) {
  const auto add = [&](const std::string& prefix, const std::vector<double>& values) {
    WeightRecord record = RecordOf(prefix + column.name, column.usage, values);
    if (!prefix.empty()) record.usage |= kDirectional;
    record.flag = column.use_by_default;
    record.extra_value = column.soft_factor;
    file.records.push_back(std::move(record));
  };
  if (column.against.empty()) return add("", column.values);
  add("FT_", column.values);
  add("TF_", column.against);
}

}  // namespace

TopologyFile TopologyOf(const Network& network, const NetworkLayout& layout, uint32_t level) {
  Topology topology = {.junction_count = network.JunctionCount(level),
                       .junctions_per_block = layout.block_size};
  for (uint32_t even = 0; even < 2 * network.EdgeCount(level); even += 2) {
    topology.edges.push_back(
        {network.Tail(even, level), network.Head(even, level), network.Direction(even, level)});
  }
  if (TurnStorageOf(layout) == TurnStorage::kForbiddenPairs) {
    topology.forbidden = ForbiddenPairs(network, level);
  }
  TopologyFile file = LayOut(topology);
  // The junctions of the next level are also on this one and are taken off the count here, after
  // LayOut has set it. The top level has nothing to take off.
  if (level + 1 < network.level_count()) file.junction_elements -= network.JunctionCount(level + 1);
  file.flags = layout.topology_flags;
  return file;
}

WeightRecord RecordOf(const std::string& name, Usage usage, const std::vector<double>& values) {
  const int decimals = DecimalsFor(values);
  const double power = std::pow(10.0, decimals);
  WeightRecord record = {.name = name, .usage = static_cast<uint8_t>(usage)};
  // Rounding matters, since 0.29 * 100 comes out just below 29 and would be cut to 28. With two
  // decimals 1.25 is stored as 125 with a scale of 0.01.
  for (const double value : values) record.values.push_back(std::llround(value * power));
  if (decimals > 0) record.scale = 1 / power;
  if (usage == Usage::kRestriction) record.codec = WeightCodec::kNumLenRuns;
  return record;
}

WeightsFile2 EmptyWeights(const NetworkLayout& layout) {
  // Any format but the interleaved one ends up sectioned, which is why EncodeWeights deals with
  // the first format before it calls this.
  const bool interleaved = layout.weights == WeightsFormat::kInterleaved;
  return {.version = interleaved ? WeightsVersion::kInterleaved : WeightsVersion::kSectioned,
          .edges_per_block = layout.block_size};
}

std::string EncodeWeights(const Network& network, const NetworkLayout& layout, uint32_t level,
                          const std::vector<Attribute>& columns) {
  if (layout.weights == WeightsFormat::kFirst) {
    Require(!layout.stored_ends, "the first weights format cannot store points");
    // Only the edges go into this format; the columns are not looked at.
    return Encode(
        WeightsFile1{EdgesOf(network, layout, level), layout.stored_azimuths, layout.block_size});
  }
  WeightsFile2 file = EmptyWeights(layout);
  file.edges = EdgesOf(network, layout, level);
  if (layout.stored_azimuths) AddSectors(file);
  if (layout.stored_ends) AddEnds(file, network, GridScale(layout), level);
  for (const Attribute& column : columns) {
    // Columns that are not stored here become fields of the edge table instead.
    if (column.stored) AddColumn(file, column);
  }
  return Encode(file);
}

ExitsFile ExitsOf(const Network& network, uint32_t level) {
  ExitsFile file;
  for (uint32_t junction = 0; junction < network.JunctionCount(level); ++junction) {
    // True where the junction also exists on a higher level.
    file.exits.push_back(network.TopLevel(network.BottomJunction(junction, level)) > level);
  }
  return file;
}

InterLevelMapFile WayUpFrom(const Network& network, const NetworkLayout& layout, uint32_t level) {
  InterLevelMapFile file = {.records_per_block = layout.block_size};
  for (uint32_t upper = 0; upper < network.EdgeCount(level + 1); ++upper) {
    for (const EdgePart& part : network.LowerParts(2 * upper, level + 1)) {
      // The parts are asked for along the upper edge, so an even part runs the same way as it
      // does.
      file.records.push_back({part.edge / 2, upper, part.start, part.end, part.edge % 2 == 0});
    }
  }
  // The records were made in the order of upper edges, but the file goes by the lower ones.
  std::sort(file.records.begin(), file.records.end(),
            [](const auto& a, const auto& b) { return a.edge < b.edge; });
  return file;
}

LevelMapFile WayDownFrom(const Network& network, const NetworkLayout& layout, uint32_t level) {
  LevelMapFile file = {.junctions_per_block = layout.block_size,
                       .edges_per_block = layout.block_size};
  for (uint32_t junction = 0; junction < network.JunctionCount(level); ++junction) {
    const uint32_t bottom = network.BottomJunction(junction, level);
    // Fails if a junction is missing from the level below: a junction must be on every level up to
    // its highest.
    file.junctions.push_back(network.JunctionOnLevel(bottom, level - 1).value());
  }
  if (layout.maps == LevelMaps::kJunctionsOnly) return file;
  // Left unset for maps of junctions only, which differs from a list without entries.
  file.edges.emplace(network.EdgeCount(level));
  for (uint32_t edge = 0; edge < network.EdgeCount(level); ++edge) {
    for (const EdgePart& part : network.LowerParts(2 * edge, level)) {
      (*file.edges)[edge].push_back({part.edge / 2, part.start, part.edge % 2 == 0});
    }
  }
  return file;
}

}  // namespace kit
