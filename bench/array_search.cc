// The yardstick of jvxbench's searches: the same edge-labelled shortest-path search, by length
// with one-way streets and prohibited turns, over plain arrays. Prints what jvxbench prints; R is
// the count of relaxed edges, those that one-way streets and turns leave open.
//
//   arraysearch ARRAYS N [--check]

#include <algorithm>
#include <chrono>
#include <cmath>
#include <iostream>
#include <limits>
#include <queue>
#include <string>
#include <vector>

#include "bench/grid_arrays.h"
#include "tools/jvxbench/workload.h"

namespace bench {
namespace {

constexpr double kUnreached = std::numeric_limits<double>::infinity();

// One search from a junction to every edge: labels are the lengths at the heads of edges, so that
// a turn can be judged by the edge that it comes from. Reused from one search to the next.
class EdgeSearch {
 public:
  explicit EdgeSearch(const GridArrays& arrays)
      : arrays_(arrays), labels_(arrays.heads.size(), kUnreached) {
    // Each entry of a star carries what relaxing its edge needs, so that a relaxation reads one
    // place; an edge that "OneWay" closes costs infinity and is never labelled.
    for (const uint32_t edge : arrays.star_edges) {
      arcs_.push_back({edge, arrays.open[edge] ? arrays.metres[edge] : kUnreached});
    }
  }

  // Returns the count of relaxed edges.
  uint64_t Run(uint32_t source) {
    for (const uint32_t edge : reached_) labels_[edge] = kUnreached;
    reached_.clear();
    uint64_t relaxed = 0;
    for (uint32_t i = arrays_.star_starts[source]; i < arrays_.star_starts[source + 1]; ++i) {
      if (arcs_[i].metres == kUnreached) continue;
      ++relaxed;
      Relax(arcs_[i].edge, arcs_[i].metres);
    }
    while (!queue_.empty()) {
      const auto [label, edge] = queue_.top();
      queue_.pop();
      if (label > labels_[edge]) continue;
      const uint32_t head = arrays_.heads[edge];
      const uint32_t* banned = arrays_.banned_next.data() + arrays_.banned_starts[edge];
      const uint32_t* banned_end = arrays_.banned_next.data() + arrays_.banned_starts[edge + 1];
      for (uint32_t i = arrays_.star_starts[head]; i < arrays_.star_starts[head + 1]; ++i) {
        const Arc& arc = arcs_[i];
        if (arc.metres == kUnreached) continue;
        if (banned != banned_end && std::find(banned, banned_end, arc.edge) != banned_end) {
          continue;
        }
        ++relaxed;
        Relax(arc.edge, label + arc.metres);
      }
    }
    return relaxed;
  }

  void AddTo(jvxbench::Digest& digest) const {
    for (const uint32_t edge : reached_) {
      if (labels_[edge] == kUnreached) continue;
      // As a host names the edge: its street's object id, which is its number in the network's
      // model, and whether it runs against the street's shape.
      digest.AddNumber(static_cast<double>(edge - edge % 2 + (arrays_.along[edge] ? 0 : 1)));
      digest.AddNumber(labels_[edge]);
      digest.EndRow();
    }
  }

 private:
  void Relax(uint32_t edge, double label) {
    if (label >= labels_[edge]) return;
    if (labels_[edge] == kUnreached) reached_.push_back(edge);
    labels_[edge] = label;
    queue_.push({label, edge});
  }

  struct Arc {
    uint32_t edge;
    double metres;
  };
  using Entry = std::pair<double, uint32_t>;

  const GridArrays& arrays_;
  std::vector<Arc> arcs_;  // by the entries of the stars
  std::vector<double> labels_;
  std::vector<uint32_t> reached_;
  std::priority_queue<Entry, std::vector<Entry>, std::greater<Entry>> queue_;
};

}  // namespace
}  // namespace bench

int main(int argc, char** argv) {
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  const bool check = arguments.size() == 3 && arguments[2] == "--check";
  if (arguments.size() != (check ? 3u : 2u)) {
    std::cerr << "usage: arraysearch ARRAYS N [--check]\n";
    return 2;
  }
  try {
    const bench::GridArrays arrays = bench::GridArrays::Load(arguments[0]);
    const unsigned long count = std::stoul(arguments[1]);
    jvxbench::Digest digest;
    bench::EdgeSearch search(arrays);
    const std::vector<uint32_t> sources =
        jvxbench::RandomJunctions(static_cast<uint32_t>(count), arrays.junction_count());

    using Clock = std::chrono::steady_clock;
    const Clock::time_point start = Clock::now();
    uint64_t relaxed = 0;
    for (const uint32_t source : sources) {
      relaxed += search.Run(source);
      if (check) search.AddTo(digest);
    }
    const std::chrono::duration<double> seconds = Clock::now() - start;
    std::cout << jvxbench::ResultLine(relaxed, seconds.count()) << '\n';
    if (check) std::cout << "digest=" << digest.Text() << '\n';
  } catch (const std::exception& error) {
    std::cerr << "arraysearch: " << error.what() << '\n';
    return 1;
  }
  return 0;
}
