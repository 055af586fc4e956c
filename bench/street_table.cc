/*
 * Makes each street from its record number and the table's size alone, so rows can be built in any
 * order. StreetTable hands StreetRow over as the generator of its rows, and StreetRow must list
 * its values in the order of StreetFields. All random values of a row come from one generator
 * seeded by the record, so adding or moving a draw changes the values drawn after it.
 */
#include "bench/street_table.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "tools/jvxbench/workload.h"

namespace bench {
namespace {

using enum kit::FieldType;

// A block of 128 records fills 8 cells, which on the Z-order curve lie 4 wide and 2 high: starting
// points within 1600 by 800 m.
constexpr uint32_t kRecordsPerCell = 16;
constexpr int32_t kCellMetres = 400;
constexpr int32_t kLongestStep = 60;

constexpr std::array<const char*, 24> kNames = {
    "Oak",    "Elm",     "Mill",   "Church", "Station", "Bridge", "Park",   "Market",
    "Castle", "Orchard", "Meadow", "Forge",  "Chapel",  "Quarry", "Harbor", "Willow",
    "Cedar",  "Maple",   "Ridge",  "Spring", "Hill",    "Lake",   "Garden", "Victoria"};
constexpr std::array<const char*, 8> kSuffixes = {"Street", "Road",  "Lane",  "Avenue",
                                                  "Way",    "Close", "Drive", "Row"};
constexpr std::array<const char*, 6> kKinds = {"residential", "residential", "residential",
                                               "secondary",   "primary",     "service"};
constexpr std::array<const char*, 16> kCities = {
    "Ashford",   "Brindle", "Carrow",   "Dunmore", "Eastwick", "Farley",  "Glenholm", "Hartfield",
    "Ivybridge", "Jarrow",  "Kilbride", "Linford", "Marston",  "Newbury", "Oakham",   "Pendle"};
constexpr std::array<int, 5> kSpeeds = {30, 50, 70, 90, 110};

// The even and the odd bits of a Z-order code.
int32_t Compact(uint32_t code) {
  // Keeps the even bits and closes the gaps between them; the caller shifts right by one to get
  // the odd bits. Cell 6, binary 110, gives x = 2 and y = 1, so its corner is at (800, 400).
  uint32_t bits = code & 0x55555555;
  bits = (bits | (bits >> 1)) & 0x33333333;
  bits = (bits | (bits >> 2)) & 0x0F0F0F0F;
  bits = (bits | (bits >> 4)) & 0x00FF00FF;
  bits = (bits | (bits >> 8)) & 0x0000FFFF;
  return static_cast<int32_t>(bits);
}

int32_t Step(jvxbench::Random& random) {
  return static_cast<int32_t>(random.Below(2 * kLongestStep + 1)) - kLongestStep;
}

}  // namespace

const std::vector<kit::Field>& StreetFields() {
  static const std::vector<kit::Field> fields = {
      {"NAME", kText},     {"KIND", kText},      {"CITY", kText},        {"LANES", kInteger},
      {"KPH", kInteger},   {"LENGTH", kReal},    {"DISTRICT", kInteger}, {"GRADE", kInteger},
      {"ROUTE", kInteger}, {"HOUSES", kInteger}, {"SHAPE", kPolyline}};
  return fields;
}

kit::Row StreetRow(uint32_t record, uint32_t records) {
  jvxbench::Random random(0xB0A7 + uint64_t{record} * 0x9E3779B1);
  const uint32_t cell = record / kRecordsPerCell;
  const int32_t cell_x = Compact(cell) * kCellMetres;
  const int32_t cell_y = Compact(cell >> 1) * kCellMetres;

  std::vector<kit::Point> points(2 + random.Below(7));
  // Only the first vertex is held to the cell. Up to seven steps of at most 60 m along each axis
  // can carry the others outside it, even below zero.
  points[0] = {cell_x + static_cast<int32_t>(random.Below(kCellMetres)),
               cell_y + static_cast<int32_t>(random.Below(kCellMetres))};
  double metres = 0;
  for (size_t i = 1; i < points.size(); ++i) {
    points[i] = {points[i - 1].x + Step(random), points[i - 1].y + Step(random)};
    metres += std::hypot(points[i].x - points[i - 1].x, points[i].y - points[i - 1].y);
  }

  const std::string name = std::string(kNames[random.Below(kNames.size())]) + " " +
                           kSuffixes[random.Below(kSuffixes.size())];
  // At least 1, or a table of fewer than 100 records would divide by zero below. With 1050 records
  // a district has 10, so the last record, 1049, is in district 104.
  const uint32_t per_district = std::max<uint32_t>(1, records / 100);
  return {name,
          kKinds[random.Below(kKinds.size())],
          kCities[(cell >> 8) % kCities.size()],
          static_cast<int64_t>(1 + random.Below(4)),
          kSpeeds[random.Below(kSpeeds.size())],
          std::round(metres * 100) / 100,
          static_cast<int64_t>(record / per_district),
          static_cast<int64_t>(random.Below(100)),
          static_cast<int64_t>(random.Below(std::max<uint32_t>(1, records / 8))),
          static_cast<int64_t>(random.Below(60)),
          kit::Line(std::move(points))};
}

kit::Table StreetTable(uint32_t records) {
  return {.fields = StreetFields(),
          .generated = {.count = records,
                        .make =
                            [records](size_t record) {
                              return StreetRow(static_cast<uint32_t>(record), records);
                            }},
          .block_size = kBlockRecords};
}

std::vector<kit::Index> StreetIndexes() { return {{.field = "ROUTE"}}; }

}  // namespace bench
