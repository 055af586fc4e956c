/*
 * Works out the levels of a road model and answers questions about them. The constructor builds
 * level 0 from the model's streets, stacks each upper level on the one before, and then derives
 * stars and turn roles, for which all levels must exist. A street has the directed edges 2 *
 * street and 2 * street + 1, so edge ^ 1 is the reverse and edge / 2 the undirected number, on
 * upper levels too. Queries about an upper edge mostly expand it with Streets and combine what the
 * model says of those level 0 edges, while PartOnLevel leads from a street up to the edge that
 * covers it.
 */
#include "kit/network/network.h"

#include <algorithm>
#include <numeric>
#include <utility>

#include "kit/network/files/topology.h"

namespace kit {
namespace {

// Metres times this, divided by km/h, gives seconds: 100 m at 36 km/h take 100 * 3.6 / 36 = 10 s.
constexpr double kKmhPerMetreASecond = 3.6;

void RequireConnected(const NetworkModel& model, const Path& path) {
  Require(!path.empty(), "a path needs an edge");
  for (size_t i = 1; i < path.size(); ++i) {
    Require(model.Head(path[i - 1]) == model.Tail(path[i]), "the edges of a path must meet");
  }
}

// Folds the value of the next street into that of the streets before it. The order matters for a
// descriptor, where the first street's value stands for the whole path.
double Combine(Usage usage, double so_far, double next) {
  switch (usage) {
    case Usage::kCost:
      return so_far + next;
    case Usage::kDescriptor:
      return so_far;
    case Usage::kMaxAllowed:  // zero sets no limit
      // With a zero on either side the sum is simply the other limit: 0 and 3.5 give 3.5, while 4
      // and 3 give 3. A plain minimum would let "no limit" win.
      return so_far == 0 || next == 0 ? so_far + next : std::min(so_far, next);
    default:
      return std::max(so_far, next);
  }
}

double ValueOf(const NetworkModel& model, const Attribute& attribute, const Path& path) {
  // Starts empty and not at zero, so that the first street's value is taken as it is. An empty
  // path would make value() throw.
  std::optional<double> value;
  for (const uint32_t edge : path) {
    // An empty `against` means that both directions share `values`. The direction is judged by the
    // street's shape, not by whether the edge is even.
    const bool along = attribute.against.empty() || model.IsAlong(edge);
    const double own = (along ? attribute.values : attribute.against).at(edge / 2);
    value = value ? Combine(attribute.usage, *value, own) : own;
  }
  return value.value();
}

}  // namespace

// The order is fixed: an upper level reads the junctions of the level before it, LinkStars needs
// the finished tails, and AssignRoles writes into role lists that must have their size on all
// levels.
Network::Network(NetworkModel model) : model_(std::move(model)) {
  AddBottomLevel();
  for (const std::vector<Path>& paths : model_.upper_levels) AddUpperLevel(paths);
  for (Level& level : levels_) {
    LinkStars(level);
    level.roles.resize(level.along.size());
  }
  for (const Turn& turn : model_.turns) AssignRoles(turn);
}

void Network::AddBottomLevel() {
  Level& level = levels_.emplace_back();
  for (uint32_t junction = 0; junction < model_.junctions.size(); ++junction) {
    level.bottom_junctions.push_back(junction);
    level.junctions.emplace_back(junction);
  }
  for (uint32_t street = 0; street < model_.streets.size(); ++street) {
    // A street is its own edge here, covered from 0 to 100 percent.
    level.parts.emplace_back(EdgePart{2 * street});
    level.along.push_back(model_.EdgeAlong(street));
    // The tail of the odd edge is the head of the even one, so Head can be had as the tail of edge
    // ^ 1.
    level.tails.insert(level.tails.end(), {model_.Tail(2 * street), model_.Head(2 * street)});
  }
}

// Keeps just the junctions at which some path starts or ends, numbers them, and then adds the
// paths as edges.
void Network::AddUpperLevel(const std::vector<Path>& paths) {
  std::vector<bool> is_end(model_.junctions.size());
  for (const Path& path : paths) {
    RequireConnected(model_, path);
    is_end[model_.Tail(path.front())] = is_end[model_.Head(path.back())] = true;
  }
  Level level;
  level.junctions.resize(model_.junctions.size());
  level.parts.resize(model_.streets.size());
  const std::vector<uint32_t>& below = levels_.back().bottom_junctions;
  // Walking backwards gives the reversed numbering: with 0, 1, 2, 3 below and ends at 0, 2 and 3,
  // junction 3 becomes 0, 2 becomes 1 and 0 becomes 2. An end that the level below lacks gets no
  // number, which AddUpperEdge then rejects.
  for (auto junction = below.rbegin(); junction != below.rend(); ++junction) {
    if (!is_end[*junction]) continue;
    level.junctions[*junction] = static_cast<uint32_t>(level.bottom_junctions.size());
    level.bottom_junctions.push_back(*junction);
  }
  // AddUpperEdge works on levels_.back(), so the level has to be in place first. Growing the
  // vector may move the levels, so `below` must not be used from here on.
  levels_.push_back(std::move(level));
  for (const Path& path : paths) AddUpperEdge(path);
  CheckUpperEdges(level_count() - 1);
}

void Network::AddUpperEdge(const Path& path) {
  Level& level = levels_.back();
  const auto from = level.junctions[model_.Tail(path.front())];
  const auto to = level.junctions[model_.Head(path.back())];
  Require(from && to, "an upper edge must end at junctions of the level below");
  // The even edge runs from the lower junction number to the higher. A first path from junction 5
  // to 2 gets along = 1 and the tails 2 and 5, so edge 1 leaves 5 as the path does.
  const auto along = static_cast<uint32_t>(level.tails.size()) + (*from > *to ? 1 : 0);
  level.along.push_back(along);
  level.tails.insert(level.tails.end(), {std::min(*from, *to), std::max(*from, *to)});

  double total = 0;
  for (const uint32_t edge : path) total += model_.Metres(edge / 2);
  Require(total > 0, "an upper edge needs a length");
  double covered = 0;
  for (const uint32_t edge : path) {
    // This also rejects a path that takes the same street twice, in whichever direction.
    Require(!level.parts[edge / 2], "a street can lie on one edge of a level only");
    const double start = covered;
    covered += model_.Metres(edge / 2);
    // Streets of 30 m and 70 m cover 0 to 30 and 30 to 100 percent.
    const EdgePart part = {along, start / total * 100, covered / total * 100};
    // Parts are kept for the even edge of a street. If the path takes edge 5 over 30 to 100
    // percent of edge 0, then edge 4 is stored as 0 to 70 percent of edge 1.
    level.parts[edge / 2] = edge % 2 == 0 ? part : part.Reversed();
  }
}

// Looks at an upper level once its junctions and parts are complete. LowerParts relies on the
// first check when it looks up a street one level down.
void Network::CheckUpperEdges(uint32_t level) const {
  for (const Path& path : model_.upper_levels[level - 1]) {
    for (size_t i = 0; i < path.size(); ++i) {
      Require(PartOnLevel(path[i], level - 1).has_value(), "the level below lacks a street");
      // The tail of the first street is an end of the edge itself and so belongs to the level; the
      // tails of the later ones are the junctions passed on the way.
      Require(i == 0 || !JunctionOnLevel(model_.Tail(path[i]), level),
              "an upper edge cannot pass a junction of its own level");
    }
  }
}

// A counting sort of the edges by tail: the star of junction j lies in `stars` from star_starts[j]
// up to star_starts[j + 1].
void Network::LinkStars(Level& level) {
  level.stars.resize(level.tails.size());
  level.star_starts.resize(level.bottom_junctions.size() + 1);
  // Counting one place further on turns the running sums into starts. Tails 0, 1, 1, 2 give the
  // counts 0, 1, 2, 1 and the starts 0, 1, 3, 4.
  for (const uint32_t tail : level.tails) ++level.star_starts.at(tail + 1);
  std::partial_sum(level.star_starts.begin(), level.star_starts.end(), level.star_starts.begin());
  // The next free place in each star. Edges are placed in rising order, so they rise within a star
  // too.
  std::vector<uint32_t> next = level.star_starts;
  for (uint32_t edge = 0; edge < level.tails.size(); ++edge) {
    level.stars[next[level.tails[edge]]++] = edge;
  }
}

void Network::AssignRoles(const Turn& turn) {
  RequireConnected(model_, turn.path);
  Require(turn.path.size() >= 2, "a turn has at least two edges");
  for (size_t i = 0; i < turn.path.size(); ++i) {
    const TurnRole role = i == 0 || i + 1 == turn.path.size() ? TurnRole::kEnd : TurnRole::kMiddle;
    // Looked up on level 0, where an edge is a single street. An upper edge may well cover both a
    // middle and an end.
    const TurnRole known = Role(turn.path[i]);
    Require(known == TurnRole::kNone || known == role,
            "a street cannot be the middle of one turn and an end of another");
    for (Level& level : levels_) {
      const std::optional<EdgePart>& part = level.parts[turn.path[i] / 2];
      // The order of TurnRole decides here: an upper edge that covers an end and a middle counts
      // as an end, whichever turn comes first.
      if (part) level.roles[part->edge / 2] = std::max(level.roles[part->edge / 2], role);
    }
  }
}

uint32_t Network::JunctionCount(uint32_t level) const {
  return static_cast<uint32_t>(levels_.at(level).bottom_junctions.size());
}

uint32_t Network::EdgeCount(uint32_t level) const {
  return static_cast<uint32_t>(levels_.at(level).along.size());
}

uint32_t Network::Junction(char letter, uint32_t level) const {
  const std::optional<uint32_t> junction = JunctionOnLevel(model_.Junction(letter), level);
  Require(junction.has_value(), "the level does not have that junction");
  return *junction;
}

uint32_t Network::Edge(std::string_view path, uint32_t level) const {
  Require(path.size() >= 2, "an edge is named by its two ends");
  const uint32_t head = Junction(path.back(), level);
  const auto star = Star(Junction(path.front(), level), level);
  // Two letters take the first edge in the star that leads to the head. With parallel edges, more
  // letters are needed to pick one by its streets.
  const auto edge = std::find_if(star.begin(), star.end(), [&](uint32_t candidate) {
    return Head(candidate, level) == head &&
           (path.size() == 2 || Streets(candidate, level) == model_.PathOf(path));
  });
  Require(edge != star.end(), "the level does not have that edge");
  return *edge;
}

char Network::Letter(uint32_t junction, uint32_t level) const {
  return model_.letters.at(BottomJunction(junction, level));
}

std::string Network::Name(uint32_t edge, uint32_t level) const {
  return {Letter(Tail(edge, level), level), Letter(Head(edge, level), level)};
}

std::span<const uint32_t> Network::Star(uint32_t junction, uint32_t level) const {
  const Level& own = levels_.at(level);
  // Checking the later index covers both reads. The cast keeps the largest uint32_t from wrapping
  // round to 0.
  const uint32_t end = own.star_starts.at(size_t{junction} + 1);
  return {own.stars.data() + own.star_starts[junction], own.stars.data() + end};
}

uint32_t Network::Tail(uint32_t edge, uint32_t level) const {
  return levels_.at(level).tails.at(edge);
}

bool Network::IsOpen(uint32_t edge, uint32_t level) const {
  if (level == 0) return model_.IsOpen(edge);
  const Path path = Streets(edge, level);
  // One closed street closes the whole upper edge in that direction.
  return std::all_of(path.begin(), path.end(), [&](uint32_t part) { return model_.IsOpen(part); });
}

bool Network::IsAlong(uint32_t edge, uint32_t level) const {
  return levels_.at(level).along.at(edge / 2) == edge;
}

uint8_t Network::Direction(uint32_t edge, uint32_t level) const {
  // Both directions of an edge give the same bits, as these always describe the even and the odd
  // edge.
  const uint32_t even = edge & ~1u;
  return (IsOpen(even, level) ? kEvenIsOpen : 0) | (IsOpen(even + 1, level) ? kOddIsOpen : 0) |
         (IsAlong(even, level) ? kEvenFollowsShape : 0);
}

std::vector<Point> Network::Points(uint32_t edge, uint32_t level) const {
  if (level == 0) return model_.Points(edge);
  std::vector<Point> points;
  for (const uint32_t part : Streets(edge, level)) {
    const std::vector<Point> own = model_.Points(part);
    // Consecutive streets share the point where they meet, so all but the first drop their first
    // point: 3 points and 2 points make 4.
    points.insert(points.end(), own.begin() + (points.empty() ? 0 : 1), own.end());
  }
  return points;
}

TurnRole Network::Role(uint32_t edge, uint32_t level) const {
  return levels_.at(level).roles.at(edge / 2);
}

double Network::Value(std::string_view attribute, uint32_t edge, uint32_t level) const {
  if (attribute == "OneWay") return IsOpen(edge, level) ? 0 : 1;
  const Path path = Streets(edge, level);
  // The model's own attributes come before the built-in ones below and can replace "Speed",
  // "Length" and "Time", but not "OneWay".
  for (const Attribute& own : model_.attributes) {
    if (own.name == attribute) return ValueOf(model_, own, path);
  }
  // Returned directly, so that a single street's speed is not rounded on the way through metres
  // and seconds.
  if (attribute == "Speed" && path.size() == 1) return model_.Speed(path.front() / 2);
  double metres = 0;
  double seconds = 0;
  for (const uint32_t part : path) {
    const double own = model_.Metres(part / 2);
    metres += own;
    seconds += own * kKmhPerMetreASecond / model_.Speed(part / 2);
  }
  if (attribute == "Length") return metres;
  if (attribute == "Time") return seconds;
  Require(attribute == "Speed", "the model has no such attribute");
  // The speed over the whole length, not the mean of the speeds: 1000 m at 50 and 1000 m at 100
  // km/h take 72 + 36 s, which gives about 66.7 km/h.
  return metres * kKmhPerMetreASecond / seconds;
}

uint32_t Network::BottomJunction(uint32_t junction, uint32_t level) const {
  return levels_.at(level).bottom_junctions.at(junction);
}

std::optional<uint32_t> Network::JunctionOnLevel(uint32_t bottom_junction, uint32_t level) const {
  return levels_.at(level).junctions.at(bottom_junction);
}

// Searches from the top down and ends at level 0 at the latest, since that has every junction.
uint32_t Network::TopLevel(uint32_t bottom_junction) const {
  uint32_t level = level_count() - 1;
  while (!JunctionOnLevel(bottom_junction, level)) --level;
  return level;
}

Path Network::Streets(uint32_t edge, uint32_t level) const {
  if (level == 0) return {edge};
  // upper_levels leaves out level 0, hence the shift by one.
  const Path& path = model_.upper_levels.at(level - 1).at(edge / 2);
  return IsAlong(edge, level) ? path : Reversed(path);
}

std::optional<EdgePart> Network::PartOnLevel(uint32_t bottom_edge, uint32_t level) const {
  const std::optional<EdgePart>& part = levels_.at(level).parts.at(bottom_edge / 2);
  if (!part) return {};
  return bottom_edge % 2 == 0 ? *part : part->Reversed();
}

// Needs level 1 or higher. The stretches are in percent of `edge`, not of the lower edges.
std::vector<EdgePart> Network::LowerParts(uint32_t edge, uint32_t level) const {
  std::vector<EdgePart> parts;
  for (const uint32_t street : Streets(edge, level)) {
    const EdgePart stretch = PartOnLevel(street, level).value();
    const uint32_t lower = PartOnLevel(street, level - 1).value().edge;
    // Neighbouring streets on one lower edge are joined: 0 to 20 and 20 to 50 on edge 4, then 50
    // to 100 on edge 7, give 4 from 0 to 50 and 7 from 50 to 100.
    if (parts.empty() || parts.back().edge != lower) parts.push_back({lower, stretch.start});
    parts.back().end = stretch.end;
  }
  return parts;
}

}  // namespace kit
