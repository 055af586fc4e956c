#pragma once

#include <cstdint>
#include <optional>
#include <span>

namespace jvx {

// Whether a read has a value, and if so the value: a hot read takes its optional apart as it comes
// back rather than keeping a copy of it to read from.
template <typename T>
bool TakeValue(std::optional<T> read, T* value) {
  if (!read) return false;
  *value = *read;
  return true;
}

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
  // GetWeightSimple of each element in turn, into `values`, which is as long: for a caller that
  // has many elements at hand, such as the edges of a star. What the first failing read throws is
  // thrown, and the values from it on are undefined.
  virtual void GetWeightsSimple(std::span<const uint32_t> elements, std::span<double> values) {
    for (size_t i = 0; i < elements.size(); ++i) values[i] = GetWeightSimple(elements[i]);
  }
};

}  // namespace jvx
