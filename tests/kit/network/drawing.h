#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "kit/network/model.h"

// Makes a model from a picture:
//
//   const kit::Network network = kit::DrawNetwork(R"(
//       A---B-->C--+
//           |      |
//           D------E   )", {.prohibited_turns = {"ABD"}, .upper_levels = {{"ABC", "CE"}}});
//
// Letters other than 'v', and digits, are junctions; they are numbered in alphabetical order.
// Streets are drawn with - | / \ and bend at a +. An arrow (< > ^ v) makes one a one-way street.
// They are numbered by their two junctions (AB, BC, BD, CE, DE), and their shapes begin at the
// lower one.
//
// A character is 100 m wide and high. The lower left corner of the picture is (0, 0).

namespace kit {

// Paths are written as the letters of all their junctions.
struct Legend {
  using Paths = std::vector<std::string>;

  Paths prohibited_turns = {};
  Paths allowed_turns = {};
  std::vector<std::pair<std::string, double>> costed_turns = {};  // in seconds
  std::vector<Paths> upper_levels = {};                           // the edges of each
  Paths reversed_shapes = {};  // streets whose shapes begin at the higher junction
  std::vector<std::pair<std::string, RoadKind>> kinds = {};

  // Each makes a restriction of that name on the streets of its paths.
  std::vector<std::pair<std::string, Paths>> restrictions = {};
};

NetworkModel DrawNetwork(std::string_view picture, const Legend& legend = {});

}  // namespace kit
