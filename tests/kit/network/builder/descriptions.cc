/*
 * Derives the field definitions of a network description from the columns that ColumnsOf returns.
 * FieldDefsOf serves descriptions made of formulas, whose field names DefaultDirections refers to,
 * and ProfileFieldsOf serves profiles. Both take length and speed by position and loop over the
 * further columns.
 */
#include "kit/network/builder/descriptions.h"

#include "kit/network/builder/columns.h"

namespace kit {
namespace {

// Miles over km/h, in seconds.
constexpr char kSecondsFactor[] = "5793.649987";

const char* UsageWord(Usage usage) {
  switch (usage) {
    case Usage::kCost:
      return "cost";
    case Usage::kRestriction:
      return "restriction";
    case Usage::kMinAllowed:
      return "restrictionminallowed";
    case Usage::kMaxAllowed:
      return "restrictionmaxallowed";
    default:
      return "descriptor";
  }
}

// A stored weight wins over the definition of its name, which gives it units and lets formulas
// use it.
NetworkDescription::FieldDef Definition(const Attribute& column, const std::string& formula) {
  return {column.name, "Float", column.stored ? "0" : formula, column.units,
          UsageWord(column.usage)};
}

}  // namespace

std::vector<NetworkDescription::FieldDef> FieldDefsOf(const NetworkLayout& layout, uint32_t level,
                                                      const std::vector<Attribute>& columns) {
  const std::string table = level == 0 ? "streets." : "net.";
  const Attribute& speed = columns[kSpeedColumn];
  const std::string looked_up = "speeds.SPEED WHERE speeds.NAME = " + table + "TYPE";
  // Uses the speed column's actual name, which changes with traffic data. One mile at 60 km/h
  // comes to about 96.6 seconds.
  const std::string time = std::string("Length * ") + kSecondsFactor + " / " + speed.name;
  std::vector<NetworkDescription::FieldDef> fields = {
      {"Shape", "Geometry", table + "SHAPE"},
      Definition(columns[kLengthColumn], table + "MILES"),
      Definition(speed, layout.speeds_table ? looked_up : table + "KPH"),
      {"Time", "Float", time, "seconds", "cost"},
      {"StreetName", "String", table + "NAME"},
      {"RoadType", "String", table + "TYPE"}};
  for (size_t i = kFirstFurtherColumn; i < columns.size(); ++i) {
    const Attribute& column = columns[i];
    // A stored weight without units needs no definition. One with units gets a definition with the
    // formula "0".
    if (column.stored && column.units.empty()) continue;
    fields.push_back(Definition(column, table + FieldName(column)));
  }
  return fields;
}

NetworkDescription::Directions DefaultDirections() {
  NetworkDescription::Directions directions = {
      .attributes = {{"Length", "Length"}, {"Time", "Time"}, {"name", "StreetName"}}};
  using enum RoadKind;
  // The conditions test the RoadType field that FieldDefsOf defines, so its name has to match
  // there.
  for (const RoadKind kind : {kRamp, kFerry, kHighway, kRoundabout, kMajorRoad}) {
    const std::string name = kRoadKindNames[static_cast<size_t>(kind)];
    directions.road_groups.emplace_back(name, "RoadType = '" + name + "'");
  }
  return directions;
}

ProfileFields ProfileFieldsOf(const std::vector<Attribute>& columns) {
  ProfileFields fields = {"Length,RoadGroup",
                          {"Length=D,MILES", "RoadGroup=D,ROADGROUP", "SHAPE=D,SHAPE"}};
  for (size_t i = kFirstFurtherColumn; i < columns.size(); ++i) {
    // Stored columns have no table field to read from. An unstored Toll adds ",Toll" to the
    // weights and the line "Toll=D,X_Toll".
    if (columns[i].stored) continue;
    fields.weights += "," + columns[i].name;
    fields.lines.push_back(columns[i].name + "=D," + FieldName(columns[i]));
  }
  // Has to follow the loop, since it repeats the finished list of weights.
  fields.lines.push_back("FieldsList=" + fields.weights + ",SHAPE");
  return fields;
}

}  // namespace kit
