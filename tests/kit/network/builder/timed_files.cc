/*
 * Works out the speeds by hour and the closures for every level of a network. Both start from the
 * streets of the model and carry their values over to the edges of each level.
 */
#include "kit/network/builder/timed_files.h"

#include <algorithm>
#include <cmath>

namespace kit {
namespace {

constexpr int kHours = 24;
// A speed of 36.5 is stored as 365000, with a scale that undoes it.
constexpr double kSpeedSteps = 10000;  // to a km/h

// Divides the whole length by the whole time, which is not the mean speed: 1000 m at 50 and 1000 m
// at 100 give 2000 / 30, about 66.7, not 75. Streets without hourly speeds count with their
// constant one.
double SpeedAt(const NetworkModel& model, const Path& path, int hour) {
  double metres = 0;
  double time = 0;
  for (const uint32_t edge : path) {
    const std::vector<double>& hourly = model.streets[edge / 2].hourly_speeds;
    const double speed = hourly.empty() ? model.Speed(edge / 2) : hourly.at(hour);
    if (path.size() == 1) return speed;
    metres += model.Metres(edge / 2);
    time += model.Metres(edge / 2) / speed;
  }
  return metres / time;
}

RealTimeLevel HourlySpeedsOn(const Network& network, uint32_t level) {
  const NetworkModel& model = network.model();
  const auto varies = [&](uint32_t edge) { return !model.streets[edge / 2].hourly_speeds.empty(); };
  RealTimeLevel speeds = {.element_count = 2 * network.EdgeCount(level), .scale = 1 / kSpeedSteps};
  for (int hour = 0; hour < kHours; ++hour) {
    speeds.layers.push_back({.slice = HourOfDay(hour), .ids = IdSource::kBitArray});
  }
  for (uint32_t edge = 0; edge < speeds.element_count; ++edge) {
    const Path path = network.Streets(edge, level);
    // One varying street is enough to give the edge values; edges without any get none.
    if (std::none_of(path.begin(), path.end(), varies)) continue;
    for (int hour = 0; hour < kHours; ++hour) {
      const double steps = std::round(SpeedAt(model, path, hour) * kSpeedSteps);
      speeds.layers[hour].values[edge] = static_cast<int32_t>(steps);
    }
  }
  return speeds;
}

}  // namespace

RealTimeFile HourlySpeedsOf(const Network& network, const NetworkLayout& layout) {
  RealTimeFile file;
  for (uint32_t level = 0; level < network.level_count(); ++level) {
    file.levels.push_back(HourlySpeedsOn(network, level));
    // Rounds up to a multiple of 8, so 100 becomes 104.
    file.levels.back().block_size = (layout.block_size + 7) / 8 * 8;
  }
  return file;
}

std::vector<RuleRecord> ClosuresOf(const Network& network) {
  const std::vector<Street>& streets = network.model().streets;
  std::vector<RuleRecord> records;
  for (uint32_t street = 0; street < streets.size(); ++street) {
    for (const auto& [start, stop] : streets[street].closures) {
      for (uint32_t level = 0; level < network.level_count(); ++level) {
        const auto part = network.PartOnLevel(2 * street, level);
        // Both directions share a record, and an upper edge gets one for each closure of its
        // streets.
        if (part) records.push_back({part->edge / 2, level, RuleCode(start), RuleCode(stop)});
      }
    }
  }
  return records;
}

}  // namespace kit
