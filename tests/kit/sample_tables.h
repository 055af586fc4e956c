// The sample tables, and what a host must see in each of them.

#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace kit {

// Without folder and extension, sorted.
std::vector<std::string> SampleTableNames();
std::filesystem::path SampleTablePath(const std::string& name);

struct SeenField {
  std::string name;
  std::string type;  // oid, integer, double, string, date or geometry

  friend bool operator==(const SeenField&, const SeenField&) = default;
};

// Null, a number, or UTF-8 text. A null text is empty, and a date reads "1999-10-13T00:00:00".
using SeenValue = std::variant<std::monostate, double, std::string>;
// Parts of points, in world units. A point, and a multipoint, is one part.
using SeenShape = std::vector<std::vector<std::array<double, 2>>>;

struct SeenRow {
  uint32_t oid = 0;
  std::map<std::string, SeenValue> values = {};  // without the object id and the shape
  std::optional<SeenShape> shape = {};
};

struct SeenTable {
  std::vector<SeenField> fields;  // "ObjectID" first; of the shape fields only the first
  std::string shape_type;         // point, polyline, polygon, multipoint or empty
  std::vector<SeenRow> rows;
};

SeenTable ExpectedSampleTable(const std::string& name);

// The first difference, in words; empty when there is none.
std::string FirstDifference(const SeenTable& expected, const SeenTable& actual);

}  // namespace kit
