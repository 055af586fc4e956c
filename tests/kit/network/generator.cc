/*
 * Builds a random town from a seed. Generate places the junctions, lays streets row by row and
 * then column by column, and cuts the major lines into edges of the upper levels. Restrictions and
 * turns come last because they need the finished list of streets. All steps draw from one random
 * sequence, so an added, dropped or moved draw changes everything after it for the same seed.
 * Generate moves the model out, so a Generator serves for one call.
 */
#include "kit/network/generator.h"

#include <algorithm>
#include <random>
#include <set>
#include <string>
#include <utility>

#include "kit/network/network.h"

namespace kit {
namespace {

constexpr int kSpacing = 200;
// Two neighbours 200 apart can each move 40 towards the other, so at least 120 remain between them
// along their line.
constexpr int kJitter = 40;
constexpr uint32_t kMajorEvery = 3;
// A multiple of kMajorEvery, so that every highway is also a major line and an edge of level 2
// covers exactly two edges of level 1.
constexpr uint32_t kHighwayEvery = 6;

class Generator {
 public:
  explicit Generator(const Town& town) : town_(town), random_(town.seed) {}

  NetworkModel Generate() {
    Require(town_.levels >= 1 && town_.levels <= 3, "a town has one to three levels");
    model_.upper_levels.resize(town_.levels - 1);
    for (uint32_t row = 0; row < town_.rows; ++row) {
      for (uint32_t column = 0; column < town_.columns; ++column) {
        const Point exact = {kSpacing * static_cast<int>(column), kSpacing * static_cast<int>(row)};
        model_.junctions.push_back(Near(exact));
      }
    }
    for (uint32_t row = 0; row < town_.rows; ++row) {
      AddLine("Row", row, row * town_.columns, 1, town_.columns);
    }
    for (uint32_t column = 0; column < town_.columns; ++column) {
      AddLine("Column", column, column, town_.columns, town_.rows);
    }
    for (const auto& level : model_.upper_levels) Require(!level.empty(), "the grid is too small");
    if (town_.restricted > 0) AddRestriction();
    if (town_.turns > 0) AddTurns();
    return std::move(model_);
  }

 private:
  // The standard distributions differ between libraries.
  uint32_t Below(size_t limit) { return static_cast<uint32_t>(random_() % limit); }
  // Draws a number even for 0 percent, which never succeeds; 100 always does.
  bool Chance(uint32_t percent) { return Below(100) < percent; }
  int Jitter() { return static_cast<int>(Below(2 * kJitter + 1)) - kJitter; }
  // Braces fix the order of the two draws, x before y; as arguments of a function call they could
  // swap between compilers.
  Point Near(Point point) { return {point.x + Jitter(), point.y + Jitter()}; }

  // Returns the directed edge from `from` to `to`.
  uint32_t AddStreet(uint32_t from, uint32_t to, const std::string& name, RoadKind kind,
                     bool one_way, bool bent) {
    // The shape may begin at either end, and the traffic is set to match, so a one-way street
    // still leads from `from` to `to`. From 3 to 4 with `along` false, the shape runs from 4 to 3
    // and the traffic is kAgainst.
    const bool along = Chance(50);
    Street street = {
        .from = along ? from : to, .to = along ? to : from, .kind = kind, .name = name};
    if (one_way) street.traffic = along ? Traffic::kAlong : Traffic::kAgainst;
    const Point a = model_.junctions[from];
    const Point b = model_.junctions[to];
    // A loop has the same point at both ends, so without bends its length would be 0.
    if (from == to) {
      street.bends = {{a.x + 50, a.y + 20}, {a.x + 20, a.y + 50}};
    } else if (bent) {
      street.bends = {Near({(a.x + b.x) / 2, (a.y + b.y) / 2})};
    }
    model_.streets.push_back(std::move(street));
    // The odd edge runs from the higher junction number to the lower one: street 4, added from 7
    // to 6, returns 9.
    return 2 * static_cast<uint32_t>(model_.streets.size() - 1) + (from > to ? 1 : 0);
  }

  void AddMinorStreet(uint32_t from, uint32_t to, const std::string& name) {
    if (Chance(town_.missing)) return;
    if (Chance(50)) std::swap(from, to);
    const RoadKind kind = Chance(25) ? RoadKind::kLane : RoadKind::kStreet;
    const bool one_way = Chance(town_.one_way);
    AddStreet(from, to, name, kind, one_way, Chance(25));
    if (!Chance(town_.oddities)) return;
    // The second street is a loop when both ends are `from`, else a bent twin of the first.
    AddStreet(from, Chance(50) ? from : to, name, RoadKind::kLane, false, true);
  }

  void AddLine(const char* word, uint32_t number, uint32_t first, uint32_t step, uint32_t count) {
    const std::string name = std::string(word) + " " + std::to_string(number);
    const bool major = number % kMajorEvery == 0;
    const bool highway = number % kHighwayEvery == 0;
    Path line;
    for (uint32_t from = first; from < first + (count - 1) * step; from += step) {
      if (!major) {
        AddMinorStreet(from, from + step, name);
        continue;
      }
      const bool one_way = !highway && Chance(town_.one_way / 3);
      const RoadKind kind = highway ? RoadKind::kHighway : RoadKind::kMajorRoad;
      // Major lines skip no street, so `line` is an unbroken path that can be cut by position.
      line.push_back(AddStreet(from, from + step, name, kind, one_way, Chance(25)));
    }
    if (major && town_.levels > 1) AddUpperEdges(line, kMajorEvery, model_.upper_levels[0]);
    if (highway && town_.levels > 2) AddUpperEdges(line, kHighwayEvery, model_.upper_levels[1]);
  }

  void AddUpperEdges(const Path& line, uint32_t length, std::vector<Path>& level) {
    // Streets left over at the end join no edge of this level. A line of 10 junctions has 9
    // streets: three edges of 3 on level 1, but only one of 6 on level 2.
    for (size_t first = 0; first + length <= line.size(); first += length) {
      const Path path(line.data() + first, line.data() + first + length);
      level.push_back(Chance(50) ? path : Reversed(path));
    }
  }

  void AddRestriction() {
    Attribute restriction = {"Private", Usage::kRestriction};
    for (const Street& street : model_.streets) {
      const bool minor = street.kind == RoadKind::kStreet || street.kind == RoadKind::kLane;
      restriction.values.push_back(minor && Chance(town_.restricted) ? 1 : 0);
    }
    model_.attributes.push_back(std::move(restriction));
  }

  // A walk that visits no junction twice and keeps off streets that have a twin, which a forbidden
  // pair could not tell apart. Empty when it fails.
  Path Walk(const Network& network, size_t length) {
    std::vector<uint32_t> visited = {Below(model_.junctions.size())};
    Path path;
    // The limit on tries ends a walk that is stuck among visited junctions or twins.
    for (size_t tries = 0; tries < 4 * length && path.size() < length; ++tries) {
      const auto star = network.Star(visited.back());
      if (star.empty()) break;
      const uint32_t edge = star[Below(star.size())];
      const uint32_t head = network.Head(edge);
      const auto leads_there = [&](uint32_t other) { return network.Head(other) == head; };
      if (std::count_if(star.begin(), star.end(), leads_there) > 1) continue;
      // This also drops loops, since their head is the junction where the walk stands.
      if (std::count(visited.begin(), visited.end(), head) > 0) continue;
      path.push_back(edge);
      visited.push_back(head);
    }
    return path.size() == length ? path : Path();
  }

  // Takes the streets for a turn if they suit those that are taken.
  bool Claim(const Path& path) {
    // Middles are kept as streets, so a turn in the opposite direction is refused too.
    const auto is_middle = [&](uint32_t edge) { return middles_.contains(edge / 2); };
    if (std::any_of(path.begin(), path.end(), is_middle)) return false;
    // Needs at least two edges, which AddTurns ensures. With exactly two the middle is empty, and
    // the path can only clash with the middles of others or repeat a known path.
    const Path middle(path.begin() + 1, path.end() - 1);
    for (const uint32_t edge : middle) {
      if (ends_.contains(edge / 2) || beside_middle_.contains(model_.Tail(edge)) ||
          beside_middle_.contains(model_.Head(edge))) {
        return false;
      }
    }
    // The last test, and the first change: a refused path leaves all four sets as they were.
    if (!paths_.insert(path).second) return false;
    ends_.insert({path.front() / 2, path.back() / 2});
    for (const uint32_t edge : middle) {
      middles_.insert(edge / 2);
      beside_middle_.insert({model_.Tail(edge), model_.Head(edge)});
    }
    return true;
  }

  void AddTurns() {
    Require(town_.longest_turn >= 2, "a turn has at least two edges");
    const Network network(model_);
    for (uint32_t i = 0; i < town_.turns; ++i) {
      // A longest_turn of 5 gives 2 to 5 edges. The check above keeps the limit passed to Below
      // from being 0, which would divide by zero.
      Turn turn = {Walk(network, 2 + Below(town_.longest_turn - 1))};
      // A failed try is not repeated, so the model may have fewer turns than the town asks for.
      if (turn.path.empty() || !Claim(turn.path)) continue;
      turn.prohibited = town_.only_prohibited || Chance(60);
      // One of 0, 5, 10, 15 or 20 seconds; at 0 the turn is merely on record.
      if (!turn.prohibited) turn.seconds = 5 * Below(5);
      model_.turns.push_back(std::move(turn));
    }
  }

  const Town& town_;
  std::mt19937 random_;
  NetworkModel model_;
  std::set<Path> paths_;
  std::set<uint32_t> ends_;  // streets
  std::set<uint32_t> middles_;
  std::set<uint32_t> beside_middle_;  // junctions
};

}  // namespace

NetworkModel GenerateNetwork(const Town& town) { return Generator(town).Generate(); }

}  // namespace kit
