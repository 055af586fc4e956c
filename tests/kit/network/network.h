#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "kit/network/model.h"

namespace kit {

// The part that an edge plays in turns.
enum class TurnRole : uint8_t { kNone, kMiddle, kEnd };

// A stretch of a directed edge, in percent along it.
struct EdgePart {
  uint32_t edge = 0;
  double start = 0;
  double end = 100;

  EdgePart Reversed() const { return {edge ^ 1, 100 - end, 100 - start}; }
};

// A model with its levels worked out: what a reader of its files must find. Immutable.
//
// "Edge" means a directed edge unless said otherwise. Edges and junctions have a number on each
// level that has them. A level numbers its edges as the model lists them, and its junctions in the
// reverse order of the level below, so that a mix-up shows.
class Network {
 public:
  // Throws std::invalid_argument for levels or turns that the files cannot express.
  Network(NetworkModel model);

  const NetworkModel& model() const { return model_; }
  uint32_t level_count() const { return static_cast<uint32_t>(levels_.size()); }
  uint32_t JunctionCount(uint32_t level = 0) const;
  uint32_t EdgeCount(uint32_t level = 0) const;  // undirected

  // By letters, which throw for what the level does not have, and back.
  uint32_t Junction(char letter, uint32_t level = 0) const;
  uint32_t Edge(std::string_view path, uint32_t level = 0) const;  // its two ends are enough
  char Letter(uint32_t junction, uint32_t level = 0) const;
  std::string Name(uint32_t edge, uint32_t level = 0) const;  // the letters of its two ends

  // The edges that leave a junction, closed ones too, in the order of the topology file. A backward
  // star has the reverse of each.
  std::span<const uint32_t> Star(uint32_t junction, uint32_t level = 0) const;

  uint32_t Tail(uint32_t edge, uint32_t level = 0) const;
  uint32_t Head(uint32_t edge, uint32_t level = 0) const { return Tail(edge ^ 1, level); }
  bool IsOpen(uint32_t edge, uint32_t level = 0) const;
  bool IsAlong(uint32_t edge, uint32_t level = 0) const;  // it runs as its shape does
  uint8_t Direction(uint32_t edge, uint32_t level = 0) const;
  std::vector<Point> Points(uint32_t edge, uint32_t level = 0) const;
  TurnRole Role(uint32_t edge, uint32_t level = 0) const;  // the same for its reverse

  // "Length" in metres, "Time" in seconds, "Speed" in km/h, "OneWay", or one of the model's own.
  double Value(std::string_view attribute, uint32_t edge, uint32_t level = 0) const;

  // Between a level and level 0.
  uint32_t BottomJunction(uint32_t junction, uint32_t level) const;
  std::optional<uint32_t> JunctionOnLevel(uint32_t bottom_junction, uint32_t level) const;
  uint32_t TopLevel(uint32_t bottom_junction) const;
  Path Streets(uint32_t edge, uint32_t level) const;
  std::optional<EdgePart> PartOnLevel(uint32_t bottom_edge, uint32_t level) const;

  // The edges of the level below that make up an edge, each with the stretch that it covers.
  std::vector<EdgePart> LowerParts(uint32_t edge, uint32_t level) const;

 private:
  struct Level {
    std::vector<uint32_t> bottom_junctions;
    std::vector<std::optional<uint32_t>> junctions;  // by those of level 0
    std::vector<std::optional<EdgePart>> parts;      // by the even edges of level 0
    std::vector<uint32_t> tails;                     // by edge
    std::vector<uint32_t> along;                     // by undirected edge: the edge of its shape
    std::vector<TurnRole> roles;                     // by undirected edge
    std::vector<uint32_t> star_starts;
    std::vector<uint32_t> stars;
  };

  void AddBottomLevel();
  void AddUpperLevel(const std::vector<Path>& paths);
  void AddUpperEdge(const Path& path);
  void CheckUpperEdges(uint32_t level) const;
  void LinkStars(Level& level);
  void AssignRoles(const Turn& turn);

  NetworkModel model_;
  std::vector<Level> levels_;
};

}  // namespace kit
