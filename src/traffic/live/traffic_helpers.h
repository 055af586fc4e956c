// What the live traffic feed cache needs to know of a network: the feed keys of its edges, their
// stored speeds, the edges that a hyperedge covers, and the members of an extended feed key. Each
// throws the engine's or the host's exception when it cannot answer.

#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "network/time/timed_value.h"
#include "traffic/live/edge_keys.h"

namespace jvx {

// A feed key of an edge: kNoTrafficKey, a key of the feed, or at most kFirstExtendedKey for the
// extended key kFirstExtendedKey - value, whose members a table lists.
inline constexpr int32_t kNoTrafficKey = -1;
inline constexpr int32_t kFirstExtendedKey = -2;

class CTrafficKeyAttributeEvaluatorI {
 public:
  virtual ~CTrafficKeyAttributeEvaluatorI() = default;
  virtual int32_t GetKey(uint32_t edge_key, TrafficDirection direction) = 0;
};

class CSpeedAttributeEvaluatorI {
 public:
  virtual ~CSpeedAttributeEvaluatorI() = default;
  // The stored speed at a UTC time, with its validity. Throws when the edge has none.
  virtual TimedValue GetSpeed(uint32_t edge_key, TrafficDirection direction, double time) = 0;
};

struct CoveredEdge {
  uint32_t edge_key = 0;
  TrafficDirection direction = 1;
  double from = 0;  // the share of the hyperedge that it covers, as fractions 0 to 1
  double to = 1;
};

class CHyperEdgeHelperI {
 public:
  virtual ~CHyperEdgeHelperI() = default;
  // Replaces `covered` with the edges of the level below, in the order of travel.
  virtual void GetCoveredEdges(uint32_t edge_key, TrafficDirection direction,
                               std::vector<CoveredEdge>& covered) = 0;
};

class CExtendedTrafficKeyTableI {
 public:
  virtual ~CExtendedTrafficKeyTableI() = default;
  // Valid until the next call.
  virtual const std::vector<int32_t>& GetKeys(int32_t extended_key) = 0;
};

struct TrafficHelpers {
  std::unique_ptr<CTrafficKeyAttributeEvaluatorI> keys;
  std::unique_ptr<CSpeedAttributeEvaluatorI> speeds;
  std::unique_ptr<CHyperEdgeHelperI> hyperedges;
  std::unique_ptr<CExtendedTrafficKeyTableI> extended_keys;
};

}  // namespace jvx
