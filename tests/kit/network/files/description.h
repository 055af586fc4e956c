#pragma once

#include <string>
#include <utility>
#include <vector>

namespace kit {

// The description of a network (.rs). Paths are relative to its folder.
struct NetworkDescription {
  using Pairs = std::vector<std::pair<std::string, std::string>>;

  struct FieldDef {
    std::string name;
    std::string type;  // "Geometry", "String", "Float" or "Boolean"
    std::string value;
    std::string units = {};
    std::string usage = {};
  };
  struct Level {
    std::string path;  // of its topology file
    Pairs parameters = {};
    std::vector<FieldDef> fields = {};
  };
  struct TimeDomain {
    std::string attribute;
    std::string path;
    std::string element = "edge";
  };
  struct Landmark {
    std::string type;
    Pairs parameters = {};
  };
  struct Directions {
    Pairs tables = {};  // id and path
    Pairs attributes = {};
    Pairs junction_attributes = {};
    std::vector<Landmark> landmarks = {};
    Pairs road_groups = {};  // id and filter
  };

  Pairs sources = {};  // id and path
  Pairs tables = {};
  std::vector<Level> levels = {};
  std::vector<TimeDomain> time_domains = {};
  std::vector<FieldDef> junction_fields = {};
  Directions directions = {};
};

std::string Encode(const NetworkDescription& description);

}  // namespace kit
