#pragma once

#include <vector>

#include "kit/network/writer.h"

namespace kit {

// Every number that the edges of a level carry, as attributes by undirected edge and along the
// shape: the length in miles, the speed, and then the rest.
std::vector<Attribute> ColumnsOf(const Network& network, const NetworkLayout& layout,
                                 uint32_t level);

inline constexpr size_t kLengthColumn = 0;
inline constexpr size_t kSpeedColumn = 1;
inline constexpr size_t kFirstFurtherColumn = 2;

// The table field of a further column that is not stored.
inline std::string FieldName(const Attribute& column) { return "X_" + column.name; }

// The fewest decimals that hold the values, or else the most that leave them within 30 bits.
int DecimalsFor(const std::vector<double>& values);

// The edge that runs along the shape of an undirected one.
inline uint32_t EdgeAlong(const Network& network, uint32_t edge, uint32_t level) {
  return 2 * edge + (network.IsAlong(2 * edge, level) ? 0 : 1);
}

// The street that gives an undirected edge its name, kind and time zone.
inline const Street& FirstStreet(const Network& network, uint32_t edge, uint32_t level) {
  return network.model().streets[network.Streets(EdgeAlong(network, edge, level), level)[0] / 2];
}

bool HasHourlySpeeds(const NetworkModel& model);
bool HasClosures(const NetworkModel& model);

// What the layout asks for, unless the kind of description allows no choice.
TurnStorage TurnStorageOf(const NetworkLayout& layout);

// World units to a grid unit.
inline double GridScale(const NetworkLayout& layout) { return layout.geographic ? 1e-5 : 1; }

}  // namespace kit
