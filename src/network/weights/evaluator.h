#pragma once

#include <cstdint>
#include <optional>

namespace jvx {

// One static weight of one level. An `element` is an edge (not a directed one) or a turn. What
// cannot be read is thrown.
class CWeightsEvalI {
 public:
  virtual ~CWeightsEvalI() = default;

  // Empty when the element has no value.
  virtual std::optional<double> GetWeight(uint32_t element) = 0;
  // For weights that every element has: whatever is stored, even if it stands for "no value".
  virtual double GetWeightSimple(uint32_t element) = 0;
  // True when GetWeight never answers empty, so that GetWeightSimple tells the value as well.
  virtual bool HasEveryValue() const { return false; }
};

}  // namespace jvx
