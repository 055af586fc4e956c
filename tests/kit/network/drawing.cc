/*
 * Reads a drawing into a network model. Picture stores the drawn cells by position, and its
 * Model() numbers the junctions, then follows the lines from each of them to find the streets.
 * DrawNetwork then applies the legend, whose paths are looked up in the finished streets.
 * Reversing shapes has to come first there, because it changes which of a street's two edges runs
 * which way.
 */
#include "kit/network/drawing.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <optional>
#include <tuple>

#include "kit/codec/bit_writer.h"

namespace kit {
namespace {

constexpr int kCellMetres = 100;

// Opposite headings lie four apart. Rows count downwards.
struct Heading {
  int right;
  int down;
  char line;
  char arrow;
};
constexpr int kHeadingCount = 8;
// Clockwise from the right. The diagonals have 0 for an arrow, so only straight pieces can make a
// street one-way.
constexpr Heading kHeadings[kHeadingCount] = {
    {1, 0, '-', '>'},  {1, 1, '\\', 0},   {0, 1, '|', 'v'},  {-1, 1, '/', 0},
    {-1, 0, '-', '<'}, {-1, -1, '\\', 0}, {0, -1, '|', '^'}, {1, -1, '/', 0}};

constexpr int Opposite(int heading) { return (heading + kHeadingCount / 2) % kHeadingCount; }

// The 'v' is taken as the arrow down. The cast is needed because isalnum is undefined for negative
// characters.
bool IsJunction(char c) { return c != 'v' && std::isalnum(static_cast<unsigned char>(c)); }

Point Next(Point cell, int heading) {
  return {cell.x + kHeadings[heading].right, cell.y + kHeadings[heading].down};
}

class Picture {
 public:
  explicit Picture(std::string_view text) {
    Point cell;
    for (const char c : text) {
      if (c != ' ' && c != '\n') {
        cells_[{cell.x, cell.y}] = c;
        // Only drawn characters count, so blank margins and indentation do not move the origin.
        extent_.Add(Box{cell, cell});
      }
      if (IsJunction(c)) Require(junctions_.emplace(c, cell).second, "a letter occurs twice");
      cell = c == '\n' ? Point{0, cell.y + 1} : Point{cell.x + 1, cell.y};
    }
  }

  NetworkModel Model() const {
    NetworkModel model;
    // The map goes by character, which gives the numbering. All junctions must be in the model
    // before the first Trace, which looks up their numbers by letter.
    for (const auto& [letter, cell] : junctions_) {
      model.letters += letter;
      model.junctions.push_back(OnGrid(cell));
    }
    for (const auto& [letter, cell] : junctions_) {
      for (int heading = 0; heading < kHeadingCount; ++heading) {
        if (!Continues(cell, heading)) continue;
        if (const auto street = Trace(model, cell, heading)) model.streets.push_back(*street);
      }
    }
    // Parallel streets have equal keys, and a stable sort keeps them in the order in which they
    // were found.
    std::stable_sort(model.streets.begin(), model.streets.end(), [](const auto& a, const auto& b) {
      return std::tie(a.from, a.to) < std::tie(b.from, b.to);
    });
    return model;
  }

 private:
  char At(Point cell) const {
    const auto found = cells_.find({cell.x, cell.y});
    // Blank outside the picture too, so tracing needs no check of the borders.
    return found == cells_.end() ? ' ' : found->second;
  }

  Point OnGrid(Point cell) const {
    // Flips the rows: with drawn rows 1 to 4, row 4 lies at y = 0 and row 1 at y = 300.
    return {kCellMetres * (cell.x - extent_.min.x), kCellMetres * (extent_.max.y - cell.y)};
  }

  // Whether the neighbouring cell is a piece of street that runs this way.
  bool Continues(Point cell, int heading) const {
    // An arrow counts whichever way it points. A letter or a + does not, so at least one piece of
    // line must follow a junction or bend.
    const char c = At(Next(cell, heading));
    return c == kHeadings[heading].line || c == kHeadings[heading].arrow ||
           c == kHeadings[Opposite(heading)].arrow;
  }

  int HeadingAfterBend(Point cell, int arrival) const {
    int heading = 0;
    // Takes the first heading in table order that does not lead back. Arriving rightwards (0) with
    // a | below, it tries 0 and 1 and settles on 2.
    while (heading == Opposite(arrival) || !Continues(cell, heading)) {
      Require(++heading < kHeadingCount, "a street ends at a bend");
    }
    return heading;
  }

  // Each street is met from both ends; empty from the second.
  std::optional<Street> Trace(const NetworkModel& model, Point cell, int first_heading) const {
    Street street = {.from = model.Junction(At(cell))};
    int heading = first_heading;
    for (cell = Next(cell, heading); !IsJunction(At(cell)); cell = Next(cell, heading)) {
      // Other characters are passed over without a change of heading, so streets may cross without
      // meeting.
      Require(At(cell) != ' ', "a street must end at a junction");
      if (At(cell) == kHeadings[heading].arrow) street.traffic = Traffic::kAlong;
      if (At(cell) == kHeadings[Opposite(heading)].arrow) street.traffic = Traffic::kAgainst;
      if (At(cell) != '+') continue;
      street.bends.push_back(OnGrid(cell));
      heading = HeadingAfterBend(cell, heading);
    }
    street.to = model.Junction(At(cell));
    // Compares this start with the start seen from the far end. For a straight A-B, A gives (0, 0)
    // against (1, 4) and is kept, while B gives the reverse and is dropped. The headings decide
    // for a loop, whose junctions are equal.
    if (std::pair(street.from, first_heading) > std::pair(street.to, Opposite(heading))) return {};
    street.name = {model.letters[street.from], model.letters[street.to]};
    return street;
  }

  std::map<std::pair<int, int>, char> cells_;
  std::map<char, Point> junctions_;
  Box extent_;
};

// The street stays the same on the ground: a one-way street from A to B still runs that way, but
// now against its shape.
void ReverseShape(Street& street) {
  std::swap(street.from, street.to);
  std::reverse(street.bends.begin(), street.bends.end());
  if (street.traffic == Traffic::kBoth) return;
  street.traffic = street.traffic == Traffic::kAlong ? Traffic::kAgainst : Traffic::kAlong;
}

Attribute Restriction(const NetworkModel& model, const std::string& name,
                      const Legend::Paths& paths) {
  Attribute restriction = {name, Usage::kRestriction, std::vector<double>(model.streets.size())};
  for (const std::string& path : paths) {
    // Halving drops the direction, so the restriction holds both ways. Other streets keep 0.
    for (const uint32_t edge : model.PathOf(path)) restriction.values[edge / 2] = 1;
  }
  return restriction;
}

}  // namespace

NetworkModel DrawNetwork(std::string_view picture, const Legend& legend) {
  NetworkModel model = Picture(picture).Model();
  for (const std::string& ends : legend.reversed_shapes) ReverseShape(model.street(ends));
  for (const auto& [path, kind] : legend.kinds) {
    for (const uint32_t edge : model.PathOf(path)) model.streets[edge / 2].kind = kind;
  }
  for (const auto& [name, paths] : legend.restrictions) {
    model.attributes.push_back(Restriction(model, name, paths));
  }
  for (const Legend::Paths& paths : legend.upper_levels) {
    std::vector<Path>& level = model.upper_levels.emplace_back();
    for (const std::string& path : paths) level.push_back(model.PathOf(path));
  }
  // Turns are numbered as they are added: prohibited, allowed, then costed.
  for (const auto& path : legend.prohibited_turns) model.turns.push_back({model.PathOf(path)});
  for (const auto& path : legend.allowed_turns) model.turns.push_back({model.PathOf(path), false});
  for (const auto& [path, seconds] : legend.costed_turns) {
    model.turns.push_back({model.PathOf(path), false, seconds});
  }
  return model;
}

}  // namespace kit
