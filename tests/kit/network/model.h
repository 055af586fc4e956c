#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "kit/codec/geometry.h"
#include "kit/network/files/time_tables.h"

// A street network as plain data: draw one (drawing.h), generate one (generator.h) or fill one in,
// then ask it questions (network.h, routes.h) and write it (writer.h).
//
// Street s is edge s of level 0 and record s of the streets table. Its directed edge 2s runs from
// the lower junction number to the higher one, and 2s + 1 back. Grid units are metres.

namespace kit {

inline constexpr double kMetresPerMile = 1609.34721869444;

// Directed edges of level 0, in the order of travel.
using Path = std::vector<uint32_t>;

// The ways in which a street may be driven, as seen along its shape.
enum class Traffic { kBoth, kAlong, kAgainst, kNone };

// Numbered as road groups are.
enum class RoadKind { kRamp, kFerry, kHighway, kStreet, kRoundabout, kLane, kMajorRoad };

inline constexpr std::array<const char*, 7> kRoadKindNames = {
    "ramp", "ferry", "highway", "street", "roundabout", "lane", "majorroad"};

struct Street {
  uint32_t from = 0;  // the junction at which its shape begins
  uint32_t to = 0;
  std::vector<Point> bends = {};
  Traffic traffic = Traffic::kBoth;
  RoadKind kind = RoadKind::kStreet;
  std::optional<double> speed = {};   // km/h; by default that of its kind
  std::optional<double> length = {};  // metres; by default that of its shape
  std::string name = {};
  uint32_t zone_id = 0;
  std::vector<double> hourly_speeds = {};  // none, or 24 in local time
  std::vector<TimeSpan> closures = {};     // when "TimedClosure" restricts it
};

// A street cannot be the middle of one turn and an end of another.
struct Turn {
  Path path;
  bool prohibited = true;
  double seconds = 0;  // added to "Time"
};

// As weights files store it.
enum class Usage : uint8_t {
  kCost = 0,
  kRestriction = 2,
  kDescriptor = 3,
  kMinAllowed = 4,
  kMaxAllowed = 5,
};

// A further number for each street. An edge of an upper level has the sum of its streets' costs,
// the tightest of their restrictions and limits, and the descriptor of the first.
struct Attribute {
  std::string name;
  Usage usage = Usage::kDescriptor;
  std::vector<double> values = {};   // by street
  std::vector<double> against = {};  // the same against the shape, if that differs; implies stored
  std::string units = {};            // a cost needs them; "seconds" and "miles" leave it unscaled

  bool stored = false;  // in the weights file, and not in the table; the rest needs that
  bool use_by_default = false;
  std::optional<double> soft_factor = {};
};

struct NetworkModel {
  std::vector<Point> junctions = {};
  std::string letters = {};  // one for each junction, or none
  std::vector<Street> streets = {};

  // The edges of level 1, of level 2 and so on. Each is a path of whole edges of the level below,
  // and passes no junction at which an edge of its own level ends.
  std::vector<std::vector<Path>> upper_levels = {};

  std::vector<Turn> turns = {};  // turn t has the object id t
  std::vector<Attribute> attributes = {};
  std::array<double, kRoadKindNames.size()> kind_speeds = {54, 18, 108, 36, 27, 18, 72};

  // These find things by their letters, and throw when there are none. Of several streets between
  // two junctions they take the first.
  uint32_t Junction(char letter) const;
  Path PathOf(std::string_view path) const;            // "ABD"
  uint32_t StreetNumber(std::string_view ends) const;  // "AB"
  Street& street(std::string_view ends) { return streets[StreetNumber(ends)]; }

  // The directed edge that runs along a street's shape.
  uint32_t EdgeAlong(uint32_t street) const {
    return 2 * street + (streets[street].from > streets[street].to ? 1 : 0);
  }
  bool IsAlong(uint32_t edge) const { return edge == EdgeAlong(edge / 2); }

  // The junctions at which a directed edge begins and ends.
  uint32_t Tail(uint32_t edge) const;
  uint32_t Head(uint32_t edge) const { return Tail(edge ^ 1); }

  std::vector<Point> Points(uint32_t edge) const;  // in the order of travel
  bool IsOpen(uint32_t edge) const;
  double Metres(uint32_t street) const;
  double Speed(uint32_t street) const;
};

// The same streets the other way round.
Path Reversed(const Path& path);

}  // namespace kit
