/*
 * Answers questions about streets and their directed edges from the plain data of the model.
 * Nothing is cached, so changes to the data show at once. An edge number halves to its street, and
 * IsAlong tells whether the edge follows the shape; Tail, Points and IsOpen all rest on that.
 */
#include "kit/network/model.h"

#include <algorithm>
#include <cmath>

#include "kit/codec/bit_writer.h"

namespace kit {

uint32_t NetworkModel::Junction(char letter) const {
  const size_t junction = letters.find(letter);
  Require(junction != std::string::npos, "no junction has that letter");
  return static_cast<uint32_t>(junction);
}

Path NetworkModel::PathOf(std::string_view path) const {
  Path edges;
  for (size_t i = 1; i < path.size(); ++i) {
    const uint32_t tail = Junction(path[i - 1]);
    const uint32_t head = Junction(path[i]);
    uint32_t edge = 0;
    while (edge < 2 * streets.size() && (Tail(edge) != tail || Head(edge) != head)) ++edge;
    // The search goes up from edge 0, so the lowest of several matching edges wins.
    Require(edge < 2 * streets.size(), "no street joins those junctions");
    edges.push_back(edge);
  }
  return edges;
}

uint32_t NetworkModel::StreetNumber(std::string_view ends) const {
  // Two letters give exactly one edge, so front() below has something to return.
  Require(ends.size() == 2, "a street is named by its two ends");
  return PathOf(ends).front() / 2;
}

uint32_t NetworkModel::Tail(uint32_t edge) const {
  const Street& street = streets.at(edge / 2);
  // For street 4 from 7 to 6, edge 9 runs along the shape: its tail is 7, and that of edge 8 is 6.
  return IsAlong(edge) ? street.from : street.to;
}

std::vector<Point> NetworkModel::Points(uint32_t edge) const {
  const Street& street = streets.at(edge / 2);
  std::vector<Point> points = {junctions.at(street.from)};
  points.insert(points.end(), street.bends.begin(), street.bends.end());
  points.push_back(junctions.at(street.to));
  if (!IsAlong(edge)) std::reverse(points.begin(), points.end());
  return points;
}

bool NetworkModel::IsOpen(uint32_t edge) const {
  const Traffic traffic = streets.at(edge / 2).traffic;
  // kNone equals neither side, so such a street is closed both ways.
  return traffic == Traffic::kBoth ||
         traffic == (IsAlong(edge) ? Traffic::kAlong : Traffic::kAgainst);
}

double NetworkModel::Metres(uint32_t street) const {
  if (streets.at(street).length) return *streets[street].length;
  const std::vector<Point> points = Points(2 * street);
  double metres = 0;
  for (size_t i = 1; i < points.size(); ++i) {
    metres += std::hypot(points[i].x - points[i - 1].x, points[i].y - points[i - 1].y);
  }
  return metres;
}

double NetworkModel::Speed(uint32_t street) const {
  return streets.at(street).speed.value_or(kind_speeds[static_cast<size_t>(streets[street].kind)]);
}

Path Reversed(const Path& path) {
  Path reversed(path.rbegin(), path.rend());
  // The two directions of a street differ in the lowest bit: {4, 9} becomes {8, 5}.
  for (uint32_t& edge : reversed) edge ^= 1;
  return reversed;
}

}  // namespace kit
