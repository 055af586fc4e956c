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

}  // namespace kit
