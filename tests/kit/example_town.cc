/*
 * Builds a small town and writes it either as four tables or as a road network. Both ways start
 * from GenerateNetwork(kExampleTown), and the places are set beside junctions of that model, while
 * the parks are laid by hand into the blocks of the same grid. Streets and parks are handed over
 * in grid coordinates with an origin that shifts them, but places go through InWorld() first. The
 * network's model gets its rush hours before it is written.
 */
#include "kit/example_town.h"

#include <array>
#include <cmath>

#include "kit/index/indexes.h"
#include "kit/network/model.h"
#include "kit/network/network.h"
#include "kit/network/writer.h"
#include "kit/temp_folder.h"

namespace kit {
namespace {

using enum FieldType;

// The grid of GenerateNetwork starts at (0, 0); this puts its middle near the origin.
constexpr Point kOrigin = {-500, -400};
// InBlock() relies on this being the spacing of the generated grid; with another value the parks
// would drift onto the streets.
constexpr int kBlock = 200;  // between neighbouring junctions, before their jitter

constexpr char kProjection[] =
    R"(PROJCS["Town_Grid",GEOGCS["GCS_WGS_1984",DATUM["D_WGS_1984",)"
    R"(SPHEROID["WGS_1984",6378137.0,298.257223563]],PRIMEM["Greenwich",0.0],)"
    R"(UNIT["Degree",0.0174532925199433]],PROJECTION["Equidistant_Cylindrical"],)"
    R"(PARAMETER["False_Easting",0.0],PARAMETER["False_Northing",0.0],)"
    R"(PARAMETER["Central_Meridian",0.0],PARAMETER["Standard_Parallel_1",0.0],UNIT["Meter",1.0]])";

// Format 2 keeps grid and world apart. Format 1 has no origin, and the host divides the scale that
// it stores by 1.1e6, so this one keeps world coordinates.
constexpr ShapeFormat kTownGrid = {.origin_x = kOrigin.x, .origin_y = kOrigin.y};
constexpr ShapeFormat kWorldInFormat1 = {.scale = 1.1e6};

// The grid point (500, 400) becomes (0, 0).
Point InWorld(Point grid) { return {grid.x + kOrigin.x, grid.y + kOrigin.y}; }

void WriteStreets(const std::filesystem::path& folder, const NetworkModel& town) {
  Table streets = {.fields = {{"NAME", kText},
                              {"KIND", kText},
                              {"KPH", kInteger},
                              {.name = "LENGTH", .type = kReal, .decimals = 1},
                              {.name = "Shape", .type = kPolyline, .shape = kTownGrid}},
                   .block_size = 16,
                   .prj = kProjection};
  for (uint32_t s = 0; s < town.streets.size(); ++s) {
    const Street& street = town.streets[s];
    // A street runs from one junction through its bends to the other. The points stay in grid
    // coordinates, as the origin in kTownGrid accounts for the shift.
    std::vector<Point> points = {town.junctions[street.from]};
    points.insert(points.end(), street.bends.begin(), street.bends.end());
    points.push_back(town.junctions[street.to]);
    // The kind's value indexes the names, so both must keep the same order. The length is rounded
    // to the one decimal that its field declares: 203.46 becomes 203.5.
    streets.rows.push_back({street.name, kRoadKindNames[static_cast<size_t>(street.kind)],
                            std::lround(town.Speed(s)), std::round(town.Metres(s) * 10) / 10,
                            Line(std::move(points))});
  }
  WriteTable(folder / "streets.jvx", streets, {{.field = "NAME"}, {.field = "KIND"}});
}

void WritePlaces(const std::filesystem::path& folder, const NetworkModel& town) {
  struct Place {
    const char* name;
    const char* kind;
    int floors;
    uint32_t junction;  // which it lies beside
  };
  // The last number indexes town.junctions, so it must stay below their count if kExampleTown
  // changes.
  constexpr Place kPlaces[] = {
      {"Town Hall", "civic", 3, 14},    {"Library", "civic", 2, 15},
      {"Station", "transport", 1, 8},   {"Market", "shop", 1, 20},
      {"Bakery", "shop", 2, 21},        {"School", "school", 2, 9},
      {"Clinic", "health", 4, 26},      {"Museum", "civic", 3, 3},
      {"Swimming Pool", "sport", 1, 1}, {"Fire Station", "civic", 2, 28},
      {"Post Office", "civic", 1, 16},  {"Cinema", "leisure", 2, 22},
  };
  Table places = {.format = Format::k1,
                  .fields = {{"NAME", kText},
                             {"KIND", kText},
                             {"FLOORS", kInteger},
                             {.name = "Shape", .type = kPoint, .shape = kWorldInFormat1}},
                  .block_size = 5,
                  .prj = kProjection};
  for (const Place& place : kPlaces) {
    // A place lies 30 east and 25 north of its junction: a junction at (400, 200) in the grid is
    // (-100, -200) in the world, and its place goes to (-70, -175).
    const Point at = InWorld(town.junctions[place.junction]);
    places.rows.push_back({place.name, place.kind, place.floors, Point{at.x + 30, at.y + 25}});
  }
  WriteTable(folder / "places.jvx", places);
}

// Clockwise from the south-west corner, as outer rings are stored; a hole runs the other way.
std::vector<Point> Square(Point south_west, int side, bool clockwise = true) {
  // Both directions start at the south-west corner and return to it, so a ring has five points.
  const Point a = south_west;
  const Point b = {a.x, a.y + side}, c = {a.x + side, a.y + side}, d = {a.x + side, a.y};
  return clockwise ? std::vector<Point>{a, b, c, d, a} : std::vector<Point>{a, d, c, b, a};
}

// The south-west corner of a park in the block north-east of a grid point, clear of the streets.
Point InBlock(int column, int row, int x = 0, int y = 0) {
  // InBlock(2, 1) is (450, 250). A square with a side of 100 placed there leaves 50 of the block
  // free on all four sides.
  return {column * kBlock + 50 + x, row * kBlock + 50 + y};
}

void WriteParks(const std::filesystem::path& folder) {
  Table parks = {.fields = {{"NAME", kText},
                            {"OPENED", kDate},
                            {"HECTARES", kReal},
                            {.name = "Shape", .type = kPolygon, .shape = kTownGrid}},
                 .block_size = 2,
                 .prj = kProjection};
  Shape central;  // with a pond
  // The park spans (450, 250) to (550, 350) and the pond (480, 280) to (520, 320), so the hole
  // lies wholly inside.
  central.parts = {Square(InBlock(2, 1), 100), Square(InBlock(2, 1, 30, 30), 40, false)};
  Shape riverside;  // on both banks
  // The grid line x = 200 runs between the pieces: one ends at 150, the other starts at 270.
  riverside.parts = {Square(InBlock(0, 3), 100), Square(InBlock(1, 3, 20, 0), 60)};
  // The areas are typed in, not computed, and have to follow the squares: 10000 - 1600 = 8400
  // square metres are 0.84 hectares, 10000 + 3600 are 1.36, and 50 by 50 are 0.25.
  parks.rows = {
      {"Central Park", Date{1911, 5, 1}, 0.84, central},
      {"Riverside Park", Date{1978, 9, 16}, 1.36, riverside},
      {"Station Green", Date{2004, 3, 12}, 0.25, Line(Square(InBlock(4, 0, 25, 25), 50))},
  };
  WriteTable(folder / "parks.jvx", parks);
}

void WriteEvents(const std::filesystem::path& folder) {
  // PLACE repeats names of places and parks, so a name changed there must change here too. One
  // event has a null for its visitors.
  const Table events = {
      .fields = {{"NAME", kText}, {"DAY", kDate}, {"VISITORS", kInteger}, {"PLACE", kText}},
      .rows = {{"Spring Market", Date{2026, 4, 18}, 1200, "Market"},
               {"Night Run", Date{2026, 6, 20}, 350, "Central Park"},
               {"Harvest Fair", Date{2026, 9, 26}, 2400, "Town Hall"},
               {"Lantern Walk", Date{2026, 11, 11}, kNull, "Riverside Park"},
               {"Winter Concert", Date{2026, 12, 19}, 600, "Library"}}};
  WriteTable(folder / "events.jvx", events);
}

}  // namespace

void WriteExampleTown(const std::filesystem::path& folder) {
  std::filesystem::create_directories(folder);
  const NetworkModel town = GenerateNetwork(kExampleTown);
  WriteStreets(folder, town);
  WritePlaces(folder, town);
  WriteParks(folder);
  WriteEvents(folder);
}

void WriteExampleTownNetwork(const std::filesystem::path& folder) {
  std::filesystem::create_directories(folder);
  NetworkModel town = GenerateNetwork(kExampleTown);
  // This must come before the model is moved into the Network.
  AddRushHours(town);
  WriteNetwork(folder, Network(std::move(town)));
}

void AddRushHours(NetworkModel& model) {
  constexpr double kRushHourShare = 1.0 / 3;
  for (uint32_t s = 0; s < model.streets.size(); ++s) {
    Street& street = model.streets[s];
    // Streets of other kinds keep their hourly_speeds as they are.
    if (street.kind != RoadKind::kHighway && street.kind != RoadKind::kMajorRoad) continue;
    // Speed() is evaluated before the list is replaced, so it still sees the street as it was.
    street.hourly_speeds.assign(24, model.Speed(s));
    // Entry 7 stands for 7:00 to 8:00, so 7 and 8 together reach to 9:00. A speed of 90 drops to
    // 30 in these four hours.
    for (const int hour : {7, 8, 16, 17}) street.hourly_speeds[hour] *= kRushHourShare;
  }
}

}  // namespace kit
