/*
 * Describes the tables of edges, junctions, turns and speeds. The first three start from
 * ShapeTable, which sets the shape field and the row count, then append fields and a function that
 * makes a row from its number. Values in a row must stand in the order of the fields. These
 * functions refer to the network, the columns or the turn rows instead of copying them, so those
 * must outlive the table. The speeds table holds its rows itself.
 */
#include "kit/network/builder/tables.h"

#include <algorithm>

#include "kit/network/builder/columns.h"

namespace kit {
namespace {

// A layout with blocks of 1024 still gets tables with blocks of 256.
constexpr uint32_t kLargestBlock = 256;

constexpr char kGeographic[] =
    R"(GEOGCS["GCS_WGS_1984",DATUM["D_WGS_1984",SPHEROID["WGS_1984",6378137.0,298.257223563]],)"
    R"(PRIMEM["Greenwich",0.0],UNIT["Degree",0.0174532925199433]])";

std::string Projection(const NetworkLayout& layout) {
  if (layout.geographic) return kGeographic;
  // The geographic system is nested inside the projected one, which needs it as its base.
  return std::string(R"(PROJCS["Town_Albers",)") + kGeographic +
         R"(,PROJECTION["Albers"],PARAMETER["False_Easting",0.0],PARAMETER["False_Northing",0.0],)"
         R"(PARAMETER["Central_Meridian",9.0],PARAMETER["Standard_Parallel_1",43.0],)"
         R"(PARAMETER["Standard_Parallel_2",53.0],PARAMETER["Latitude_Of_Origin",48.0],)"
         R"(UNIT["Meter",1.0]])";
}

// What the reader of an .rs network divides the scale of a format-1 shape by.
double UnitFactor(const NetworkLayout& layout) {
  return layout.geographic ? 1100000 : 16000 / kMetresPerMile;
}

// So far with its shape field only.
Table ShapeTable(const NetworkLayout& layout, FieldType type, size_t rows) {
  // Only the number of rows is known here; the caller must still set generated.make.
  return {.fields = {{.name = "SHAPE", .type = type, .shape = {.scale = GridScale(layout)}}},
          .generated = {rows},
          .block_size = std::min(layout.block_size, kLargestBlock),
          .prj = Projection(layout)};
}

Field RealField(const std::string& name, const std::vector<double>& values) {
  // The decimals come from the whole column, so that one field definition suits all its rows.
  return {.name = name, .type = FieldType::kReal, .decimals = DecimalsFor(values)};
}

}  // namespace

Table EdgeTable(const Network& network, const NetworkLayout& layout, uint32_t level,
                const std::vector<Attribute>& columns) {
  Table table = ShapeTable(layout, FieldType::kPolyline, network.EdgeCount(level));
  table.format = layout.table_format;
  if (table.format == Format::k1 && layout.kind == DescriptionKind::kXml) {
    // Multiplies by what the reader will divide by, so the two cancel out and the shapes keep
    // their true size.
    table.fields[0].shape.scale *= UnitFactor(layout);
  }
  table.fields.insert(table.fields.end(), {RealField("MILES", columns[kLengthColumn].values),
                                           RealField("KPH", columns[kSpeedColumn].values),
                                           {"NAME", FieldType::kText},
                                           {"TYPE", FieldType::kText},
                                           {"ROADGROUP"}});
  // Pointers into columns, copied into the row function. Stored columns are left out because the
  // weights file has them, and the same list drives fields and values, which keeps the two in
  // step.
  std::vector<const Attribute*> further;
  for (size_t i = kFirstFurtherColumn; i < columns.size(); ++i) {
    if (columns[i].stored) continue;
    further.push_back(&columns[i]);
    table.fields.push_back(RealField(FieldName(columns[i]), columns[i].values));
  }
  table.generated.make = [&network, &columns, further, level](size_t record) {
    const auto edge = static_cast<uint32_t>(record);
    const Street& street = FirstStreet(network, edge, level);
    const auto kind = static_cast<size_t>(street.kind);
    // EdgeAlong picks the direction in which the shape is drawn.
    Row row = {Line(network.Points(EdgeAlong(network, edge, level), level)),
               columns[kLengthColumn].values[edge],
               columns[kSpeedColumn].values[edge],
               street.name,
               kRoadKindNames[kind],
               kind};
    for (const Attribute* column : further) row.emplace_back(column->values[edge]);
    return row;
  };
  return table;
}

Table JunctionTable(const Network& network, const NetworkLayout& layout) {
  const NetworkModel& model = network.model();
  Table table = ShapeTable(layout, FieldType::kPoint, model.junctions.size());
  table.fields.push_back({"NAME", FieldType::kText});
  table.generated.make = [&model](size_t junction) -> Row {
    // Letters are one to a junction, in the order of the junctions. A model without letters gets
    // empty names.
    return {model.junctions[junction],
            model.letters.empty() ? std::string() : model.letters.substr(junction, 1)};
  };
  return table;
}

// Has a row for each turn, prohibited or not. A path of two edges gives a line of three points:
// the tail of the first edge, then the head of each.
Table TurnTable(const Network& network, const NetworkLayout& layout, const TurnRows& rows) {
  const NetworkModel& model = network.model();
  Table table = ShapeTable(layout, FieldType::kPolyline, model.turns.size());
  table.fields.push_back({"_HID"});
  table.generated.make = [&model, &rows](size_t turn) -> Row {
    const Path& path = model.turns[turn].path;
    std::vector<Point> points = {model.junctions[model.Tail(path.front())]};
    for (const uint32_t edge : path) points.push_back(model.junctions[model.Head(edge)]);
    // Fails when a turn has no row in the given rows.
    return {Line(points), rows.Row(static_cast<uint32_t>(turn)).value()};
  };
  return table;
}

Table SpeedsTable(const NetworkModel& model) {
  const auto has_own = [](const Street& street) { return street.speed.has_value(); };
  // A street with its own speed would be lost here, since the rows are per kind, so such a model
  // is refused.
  Require(std::none_of(model.streets.begin(), model.streets.end(), has_own),
          "a speeds table knows only the speeds of kinds");
  const std::vector<double> speeds(model.kind_speeds.begin(), model.kind_speeds.end());
  Table table = {.fields = {{"NAME", FieldType::kText}, RealField("SPEED", speeds)}};
  for (size_t kind = 0; kind < speeds.size(); ++kind) {
    // Names and speeds are both indexed by the number of the kind and must keep the same order.
    table.rows.push_back({kRoadKindNames[kind], speeds[kind]});
  }
  return table;
}

}  // namespace kit
