#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "base/counted.h"
#include "network/time/evaluator.h"
#include "network/weights/collection.h"
#include "network/weights/managers/editable.h"

namespace jvx {

// Where the weights of a level come from.
struct WeightSources {
  uint32_t level = 0;
  Counted<CEditWeightsI> edge_weights;
  Counted<CWeightsManagerI> turn_weights;
  Counted<CTDEvaluatorFactoryI> timed_factory = {};  // may be empty
  Counted<CTimeZoneConverterI> zones = {};           // may be empty
};

// Gathers the weights of a level's sources into one collection, and derives further ones from them.
// The steps that build it throw kCheckFailed when a weight is refused or a needed one is missing.
class WeightCatalogue {
 public:
  explicit WeightCatalogue(WeightSources sources) : sources_(std::move(sources)) {}

  // For the time-dependent evaluators that are made from now on.
  void SetZones(Counted<CTimeZoneConverterI> zones) { sources_.zones = std::move(zones); }
  // Before the build, in the description's order: a formula can name only earlier weights.
  void AddDescribedWeights(const std::vector<DescribedWeight>& described);
  // `one_way_flag` is the flag of the weight "OneWay", or empty for a level without that weight.
  void BuildLevelWeights(std::optional<bool> one_way_flag);
  // After the build. False when the weight is refused.
  bool AddWeight(const DescribedWeight& weight);

  const CNetWeightsCollectionIm& weights() const { return weights_; }
  const WeightSources& sources() const { return sources_; }

  bool HasTimeDependentData() const;
  void Flush();

 private:
  // Empty when there are no such data.
  Counted<CTDWeightsEvalI> CreateTimeDependentEvaluator(std::u16string_view name, ElementKind kind);

  void AddEdgeWeights();
  void AddTurnWeights();
  // `index` is the weight's place in the manager of that kind.
  CNetWeightInfoIm& AddLevelWeight(ElementKind kind, uint32_t index);
  void PairDirectionalWeights(const CNetWeightInfoIm& half);
  void AddOneWayWeights(bool flag);
  void LinkCounterparts();
  void LinkTimeDependentPairs();

  CWeightsManagerI& ManagerOf(ElementKind kind) const;
  Counted<CWeightsEvalI> RequireDirection() const;

  WeightSources sources_;
  CNetWeightsCollectionIm weights_;
  std::vector<Counted<CTDWeightsEvalI>> timed_evaluators_;  // all that the factory has made
};

}  // namespace jvx
