// A small town to be looked at, in metres of a local grid whose middle is near (0, 0):
//
//   streets.jvx   polylines, with indexes on NAME and KIND
//   places.jvx    points, in the first format, whose object ids count blocks and rows
//   parks.jvx     polygons: one with a pond, one in two pieces
//   events.jvx    a plain table, with dates
//
// Street s is the street s of GenerateNetwork(kExampleTown), so that a network of the same streets
// can join them.

#pragma once

#include <filesystem>

#include "kit/network/generator.h"

namespace kit {

inline constexpr Town kExampleTown = {.seed = 5, .columns = 6, .rows = 5, .missing = 15};

// Writes the files into the folder, which is made when it is missing.
void WriteExampleTown(const std::filesystem::path& folder);

// The same streets as a network "town", in a folder of its own, as its files would clash with the
// tables. Its "TrafficTime" has hourly speeds (AddRushHours).
void WriteExampleTownNetwork(const std::filesystem::path& folder);

// Gives the highways and major roads of `model` hourly speeds: a third of their speed in the rush
// hours, 7:00 to 9:00 and 16:00 to 18:00, and their speed at other times.
void AddRushHours(NetworkModel& model);

}  // namespace kit
