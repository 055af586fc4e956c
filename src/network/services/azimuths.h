// The compass directions in which a directed edge leaves its start and enters its end, in degrees
// from 0 to 360.

#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "network/elements.h"

namespace jvx {

class CNetworkLevelI;

class CAzimuthEvaluatorI {
 public:
  virtual ~CAzimuthEvaluatorI() = default;

  // Empty when the level has no value.
  virtual std::optional<float> GetFromAzimuth(DirectedEdge edge) = 0;
  virtual std::optional<float> GetToAzimuth(DirectedEdge edge) = 0;
};

// Reads the stored weights "FromAzimuth" and "ToAzimuth". The level outlives it.
class CStaticAzimuthEvaluator : public CAzimuthEvaluatorI {
 public:
  // False, and unusable, when the level lacks either weight or stores it too coarsely.
  bool Initialize(CNetworkLevelI& level);

  std::optional<float> GetFromAzimuth(DirectedEdge edge) override;
  std::optional<float> GetToAzimuth(DirectedEdge edge) override;

 private:
  CNetworkLevelI* level_ = nullptr;
  uint32_t from_ = 0;
  uint32_t to_ = 0;
};

// Computes them from the shapes, through the two weights that it adds to the level. The level
// outlives it.
class CFormulaAzimuthEvaluator : public CAzimuthEvaluatorI {
 public:
  // Throws kCheckFailed when the level refuses the weights.
  void Initialize(CNetworkLevelI& level, std::u16string_view shape_field);

  std::optional<float> GetFromAzimuth(DirectedEdge edge) override;
  std::optional<float> GetToAzimuth(DirectedEdge edge) override;

 private:
  std::optional<float> Turned(DirectedEdge edge, uint32_t weight);

  CNetworkLevelI* level_ = nullptr;
  uint32_t from_ = 0;
  uint32_t to_ = 0;
};

}  // namespace jvx
