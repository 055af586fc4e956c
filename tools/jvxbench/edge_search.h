// The search that jvxbench times: from a junction to every edge of a network, by "Length" with
// "OneWay" and with "TurnRestriction", through nothing but the host's forward star. Labels are the
// lengths at the heads of directed edges, so that a turn is judged by the edge that it comes from;
// bench/arraysearch makes the same search over plain arrays and digests its labels the same way.

#pragma once

#include <cstdint>
#include <queue>
#include <utility>
#include <vector>

#include "host/api/network_elements.h"
#include "tools/jvxbench/workload.h"

namespace jvxbench {

class EdgeSearch {
 public:
  // Throws ComError when the network lacks the attributes or the library fails.
  explicit EdgeSearch(const ComPtr<INetworkDataset>& network);

  // Junctions are numbered 0 to junction_count() - 1 in the order of their object ids.
  uint32_t junction_count() const { return static_cast<uint32_t>(junctions_.size()); }

  // Returns the count of relaxed edges: those that the star offers.
  uint64_t Run(uint32_t junction);

  // Each labelled edge of the last search, as its street's object id twice, plus 1 against the
  // street's shape, with its label.
  void AddTo(Digest& digest);

 private:
  // A directed edge as an index into the labels: its id twice, plus 1 against its shape.
  static uint32_t Slot(uint32_t eid, int32_t direction) {
    return 2 * eid + (direction == 2 ? 1 : 0);
  }
  void Relax(INetworkEdge2& edge, double start, double from, double to);

  ComPtr<INetworkQuery> query_;
  ComPtr<INetworkForwardStarEx> star_;
  ComPtr<INetworkForwardStarAdjacencies> adjacencies_;
  // Bound again and again, so that the search makes no element for each edge.
  ComPtr<INetworkEdge2> edge_;
  ComPtr<INetworkEdge2> next_;
  ComPtr<INetworkElement> junction_;
  int32_t length_ = 0;
  std::vector<uint32_t> junctions_;  // their ids, by object id

  using Entry = std::pair<double, uint32_t>;  // a label and its slot
  std::vector<double> labels_;                // by slot
  std::vector<uint32_t> reached_;             // slots
  std::priority_queue<Entry, std::vector<Entry>, std::greater<Entry>> queue_;
};

}  // namespace jvxbench
