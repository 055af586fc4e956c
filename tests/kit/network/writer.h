#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "kit/codec/encoder.h"
#include "kit/network/files/description.h"
#include "kit/network/files/time_tables.h"
#include "kit/network/files/turns.h"
#include "kit/network/network.h"

// Writes all the files of a network:
//
//   const kit::Network network = kit::GenerateNetwork({.seed = 7, .levels = 3, .turns = 20});
//   const kit::NetworkPaths paths = kit::WriteNetwork(folder.path(), network, {.block_size = 2});
//
// They are town.rs; streets.jvx, junctions.jvx and turns.jvx; streets.tpc, streets.wt2 and so on
// for level 0; level2.rdc, level2.tpc and so on for level 1; and streets2.tur. Streets and the
// edges of upper levels have the fields SHAPE, MILES, KPH, NAME, TYPE and ROADGROUP, and X_<name>
// for each attribute of the model that is not stored.
//
// Attributes of an .rs network: "Shape", "Length" (miles in the engine, metres in the host),
// "Speed" (km/h; "BaselineTrafficSpeed" with hourly speeds or a feed), "Time" (seconds),
// "StreetName", "RoadType", the model's own, and as needed "TimedClosure", "TimeZoneID" and
// "TrafficKey".
//
// Weights of an .rni network: "Length" (miles), "RoadGroup", the model's own, and "Time" in minutes
// at the speed of the edge's kind. It takes prohibited turns of two edges, and no timed data.

namespace kit {

enum class DescriptionKind { kXml, kProfile };
enum class WeightsFormat { kFirst, kInterleaved, kSectioned };

// Allowed turns are left out of all but the current file.
enum class TurnStorage {
  kCurrentFile,     // streets2.tur with turn weights and the turns table
  kPlainFile,       // streets.tur
  kForbiddenPairs,  // in the topology; two edges, and no U-turns, loops or parallel streets
};

// What an upper level has for finding the way down.
enum class LevelMaps { kBoth, kJunctionsOnly, kNone };

struct NetworkLayout {
  DescriptionKind kind = DescriptionKind::kXml;
  std::string name = "town";
  std::string level_folder = {};  // a subfolder for the level files
  uint32_t block_size = 1000;     // of every file; at most 256 for tables

  Format table_format = Format::k2;  // of streets and levels; format 1 has other object ids
  bool geographic = false;           // a grid unit is 1e-5 degrees, and not a metre
  bool junction_table = true;
  bool turn_table = true;
  bool speeds_table = false;  // "Speed" is looked up there by the street's kind

  // The first format stores azimuths and nothing else.
  WeightsFormat weights = WeightsFormat::kSectioned;
  std::string weights_extension = ".wt2";
  bool stored_azimuths = false;  // rounded down to 30 degrees
  bool stored_ends = false;
  bool stored_costs = false;  // length and speed
  uint32_t topology_flags = 0;

  LevelMaps maps = LevelMaps::kBoth;
  TurnStorage turns = TurnStorage::kCurrentFile;
  TurnsVersion turns_version = TurnsVersion::kCurrent;

  // Lines "key=value" of each level's section, or the parameters of each level.
  NetworkDescription::Pairs level_parameters = {};
  bool named_road_groups = false;  // the kind of a profile network's road-group file

  std::vector<TimeZone> time_zones = {};  // the first is never converted, so make it UTC

  // The text of town.rtt. Unless the model has a "TrafficKey", an edge's key is its directed
  // number.
  std::string feed = {};
  std::vector<std::vector<int32_t>> extended_keys = {};

  // The last word on the description.
  std::function<void(NetworkDescription&)> edit_description = {};
};

// As the library sees them.
struct NetworkPaths {
  std::u16string description;
  std::u16string streets;
};

// Throws std::invalid_argument for what the layout cannot store. TurnRows (turn_rows.h) tells
// which rows the turns get.
NetworkPaths WriteNetwork(const std::filesystem::path& folder, const Network& network,
                          const NetworkLayout& layout = {});

}  // namespace kit
