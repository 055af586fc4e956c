#include "bench/grid_arrays.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <numeric>
#include <stdexcept>

#include "kit/network/builder/columns.h"
#include "kit/network/generator.h"

namespace bench {
namespace {

constexpr uint32_t kTurnsPerThousandJunctions = 20;

template <typename T>
void Write(std::ofstream& out, const std::vector<T>& values) {
  const uint64_t count = values.size();
  out.write(reinterpret_cast<const char*>(&count), sizeof count);
  out.write(reinterpret_cast<const char*>(values.data()),
            static_cast<std::streamsize>(count * sizeof(T)));
}

template <typename T>
void Read(std::ifstream& in, uint64_t bytes_left, std::vector<T>& values) {
  uint64_t count = 0;
  in.read(reinterpret_cast<char*>(&count), sizeof count);
  if (!in || count > bytes_left / sizeof(T)) throw std::runtime_error("a broken arrays file");
  values.resize(count);
  in.read(reinterpret_cast<char*>(values.data()), static_cast<std::streamsize>(count * sizeof(T)));
  if (!in) throw std::runtime_error("a short arrays file");
}

// The lengths of the edges as a reader of the network gives them: the network stores miles to the
// decimals that the writer picks, which the reader takes and converts to metres in single
// precision. Both sides search by
// these, and sums of them are exact, so that the labels agree to the millimetre whichever of two
// equal paths is found.
std::vector<double> StoredLengths(const kit::Network& network) {
  const uint32_t edges = 2 * network.EdgeCount();
  std::vector<double> miles;
  for (uint32_t edge = 0; edge < edges; ++edge) {
    miles.push_back(network.Value("Length", edge) / kit::kMetresPerMile);
  }
  const double power = std::pow(10.0, kit::DecimalsFor(miles));
  std::vector<double> lengths;
  for (const double value : miles) {
    const double stored = static_cast<double>(std::llround(value * power)) * (1 / power);
    lengths.push_back(static_cast<float>(static_cast<float>(stored) * kit::kMetresPerMile));
  }
  return lengths;
}

// The bits of a number below 2^16 spread to the even bits: one half of a Z-order code.
uint32_t Spread(uint32_t value) {
  uint32_t bits = value & 0x0000FFFF;
  bits = (bits | (bits << 8)) & 0x00FF00FF;
  bits = (bits | (bits << 4)) & 0x0F0F0F0F;
  bits = (bits | (bits << 2)) & 0x33333333;
  bits = (bits | (bits << 1)) & 0x55555555;
  return bits;
}

}  // namespace

kit::NetworkModel GridNetwork(uint32_t side, StreetOrder street_order) {
  kit::NetworkModel model =
      kit::GenerateNetwork({.seed = 9,
                            .columns = side,
                            .rows = side,
                            .turns = side * side * kTurnsPerThousandJunctions / 1000,
                            .only_prohibited = true});
  if (street_order == StreetOrder::kGenerator) return model;
  // The generator lays the streets down line by line. A network's writer stores them in spatial
  // order, as the streets table is stored: here by the Z-order code of the grid position of each
  // street's first junction (its lower number), so that the streets around a junction lie in the
  // same few records. Junctions keep their numbers, so an edge keeps its direction bit.
  const auto key = [side](const kit::Street& street) {
    const uint32_t first = std::min(street.from, street.to);
    return Spread(first % side) | (Spread(first / side) << 1);
  };
  std::vector<uint32_t> order(model.streets.size());
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) {
    return key(model.streets[a]) < key(model.streets[b]);
  });
  std::vector<uint32_t> renumbered(order.size());
  std::vector<kit::Street> streets;
  streets.reserve(order.size());
  for (const uint32_t street : order) {
    renumbered[street] = static_cast<uint32_t>(streets.size());
    streets.push_back(std::move(model.streets[street]));
  }
  model.streets = std::move(streets);
  const auto renumber = [&](kit::Path& path) {
    for (uint32_t& edge : path) edge = 2 * renumbered[edge / 2] + edge % 2;
  };
  for (kit::Turn& turn : model.turns) renumber(turn.path);
  for (std::vector<kit::Path>& level : model.upper_levels) {
    for (kit::Path& path : level) renumber(path);
  }
  for (kit::Attribute& attribute : model.attributes) {
    for (std::vector<double>* values : {&attribute.values, &attribute.against}) {
      if (values->empty()) continue;
      std::vector<double> reordered;
      for (const uint32_t street : order) reordered.push_back((*values)[street]);
      *values = std::move(reordered);
    }
  }
  return model;
}

GridArrays GridArrays::FromNetwork(const kit::Network& network) {
  GridArrays arrays;
  const uint32_t edges = 2 * network.EdgeCount();
  arrays.star_starts.push_back(0);
  for (uint32_t junction = 0; junction < network.JunctionCount(); ++junction) {
    const auto star = network.Star(junction);
    arrays.star_edges.insert(arrays.star_edges.end(), star.begin(), star.end());
    arrays.star_starts.push_back(static_cast<uint32_t>(arrays.star_edges.size()));
  }
  const std::vector<double> lengths = StoredLengths(network);
  for (uint32_t edge = 0; edge < edges; ++edge) {
    arrays.heads.push_back(network.Head(edge));
    arrays.open.push_back(network.IsOpen(edge) ? 1 : 0);
    arrays.along.push_back(network.IsAlong(edge) ? 1 : 0);
    arrays.metres.push_back(lengths[edge]);
  }
  std::vector<std::vector<uint32_t>> banned(edges);
  for (const kit::Turn& turn : network.model().turns) {
    if (turn.prohibited && turn.path.size() == 2) banned[turn.path[0]].push_back(turn.path[1]);
  }
  arrays.banned_starts.push_back(0);
  for (std::vector<uint32_t>& next : banned) {
    std::sort(next.begin(), next.end());
    arrays.banned_next.insert(arrays.banned_next.end(), next.begin(), next.end());
    arrays.banned_starts.push_back(static_cast<uint32_t>(arrays.banned_next.size()));
  }
  return arrays;
}

void GridArrays::Save(const std::filesystem::path& path) const {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  Write(out, star_starts);
  Write(out, star_edges);
  Write(out, heads);
  Write(out, open);
  Write(out, along);
  Write(out, metres);
  Write(out, banned_starts);
  Write(out, banned_next);
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

GridArrays GridArrays::Load(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot open " + path.string());
  const uint64_t bytes = std::filesystem::file_size(path);
  GridArrays arrays;
  Read(in, bytes, arrays.star_starts);
  Read(in, bytes, arrays.star_edges);
  Read(in, bytes, arrays.heads);
  Read(in, bytes, arrays.open);
  Read(in, bytes, arrays.along);
  Read(in, bytes, arrays.metres);
  Read(in, bytes, arrays.banned_starts);
  Read(in, bytes, arrays.banned_next);

  const size_t edges = arrays.heads.size();
  const auto below = [](const std::vector<uint32_t>& values, size_t limit) {
    return std::all_of(values.begin(), values.end(), [limit](uint32_t v) { return v < limit; });
  };
  const bool sound = !arrays.star_starts.empty() && arrays.star_starts.front() == 0 &&
                     arrays.star_starts.back() == arrays.star_edges.size() &&
                     std::is_sorted(arrays.star_starts.begin(), arrays.star_starts.end()) &&
                     below(arrays.star_edges, edges) &&
                     below(arrays.heads, arrays.junction_count()) && arrays.open.size() == edges &&
                     arrays.along.size() == edges && arrays.metres.size() == edges &&
                     arrays.banned_starts.size() == edges + 1 &&
                     arrays.banned_starts.front() == 0 &&
                     arrays.banned_starts.back() == arrays.banned_next.size() &&
                     std::is_sorted(arrays.banned_starts.begin(), arrays.banned_starts.end()) &&
                     below(arrays.banned_next, edges);
  if (!sound) throw std::runtime_error("a broken arrays file: " + path.string());
  return arrays;
}

}  // namespace bench
