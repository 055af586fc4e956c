/*
 * Finds the sample tables on disk, loads what should be seen in them from the JSON files beside
 * them, and compares that with what was seen. Both sides are SeenTable values, so the comparison
 * works on plain data and not on files. FirstDifference checks the layout first and then goes row
 * by row, turning rows into text only where they differ.
 */
#include "kit/sample_tables.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "kit/samples.h"
#include "kit/temp_folder.h"

namespace kit {
namespace {

using nlohmann::json;

SeenRow ParseRow(const json& row) {
  SeenRow parsed = {.oid = row.at("oid")};
  for (const auto& [name, value] : row.at("values").items()) {
    // The cell is made even when the JSON value is null, so a null field differs from a field that
    // is absent.
    SeenValue& cell = parsed.values[name];
    if (value.is_number()) cell = value.get<double>();
    if (value.is_string()) cell = value.get<std::string>();
  }
  if (!row.at("shape").is_null()) parsed.shape = row.at("shape").get<SeenShape>();
  return parsed;
}

std::string Describe(const SeenRow& row) {
  json text = {{"oid", row.oid}, {"shape", row.shape ? json(*row.shape) : json()}};
  for (const auto& [name, value] : row.values) {
    json& cell = text["values"][name];
    if (const auto* number = std::get_if<double>(&value)) cell = *number;
    if (const auto* string = std::get_if<std::string>(&value)) cell = *string;
  }
  return text.dump();
}

std::string DescribeLayout(const SeenTable& table) {
  std::string text;
  for (const SeenField& field : table.fields) text += field.name + ":" + field.type + " ";
  return text + "[" + table.shape_type + "], " + std::to_string(table.rows.size()) + " rows";
}

std::string Difference(const std::string& expected, const std::string& actual) {
  return expected == actual ? "" : "expected " + expected + "\n but saw " + actual;
}

}  // namespace

std::vector<std::string> SampleTableNames() {
  std::vector<std::string> names;
  for (const auto& file : std::filesystem::directory_iterator(SamplesFolder() / "tables")) {
    if (file.path().extension() == ".jvx") names.push_back(file.path().stem());
  }
  // A directory iterator promises no order.
  std::sort(names.begin(), names.end());
  return names;
}

std::filesystem::path SampleTablePath(const std::string& name) {
  return SamplesFolder() / "tables" / (name + ".jvx");
}

SeenTable ExpectedSampleTable(const std::string& name) {
  const json file = json::parse(ReadFile(SamplesFolder() / "tables" / (name + ".expected.json")));
  SeenTable table;
  for (const json& field : file.at("fields")) {
    table.fields.push_back({field.at("name"), field.at("type")});
  }
  if (!file.at("shape_type").is_null()) table.shape_type = file.at("shape_type");
  for (const json& row : file.at("rows")) table.rows.push_back(ParseRow(row));
  return table;
}

std::string FirstDifference(const SeenTable& expected, const SeenTable& actual) {
  // The layout text holds the row count, so tables of unequal length end here and the loop can
  // index both by i.
  std::string difference = Difference(DescribeLayout(expected), DescribeLayout(actual));
  for (size_t i = 0; difference.empty() && i < expected.rows.size(); ++i) {
    const SeenRow& a = expected.rows[i];
    const SeenRow& b = actual.rows[i];
    if (a.oid != b.oid || a.values != b.values || a.shape != b.shape) {
      // The row number in front keeps the result from being empty, which would mean that the
      // tables agree.
      difference = "row " + std::to_string(i) + ": " + Difference(Describe(a), Describe(b));
    }
  }
  return difference;
}

}  // namespace kit
