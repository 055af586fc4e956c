// The named weights of a level, and how their values are read. The level's operations of the same
// names say what the reads answer and throw.

#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "base/counted.h"
#include "base/exception.h"
#include "network/time/evaluator.h"
#include "network/weights/info.h"
#include "network/weights/wrappers.h"

namespace jvx {

// Weights that the engine itself relies on.
constexpr std::u16string_view kDirectionWeight = u"Direction";
constexpr std::u16string_view kLengthWeight = u"Length";

// A weight with its evaluators, any of which may be empty.
struct CNetWeightInfoIm final : CNetWeightInfoI {
  explicit CNetWeightInfoIm(WeightDescription described) : description(std::move(described)) {}

  std::u16string_view GetName() const override { return description.name; }
  WeightUsage GetUsageType() const override { return description.usage; }
  bool GetFlag() const override { return description.flag; }
  float GetResolution() const override { return static_cast<float>(description.resolution); }
  std::optional<double> GetExtraValue() const override { return description.extra_value; }
  bool HasEvaluator(ElementKind kind) const override;
  bool HasTimeDependentEvaluator(ElementKind kind) const override { return Timed(kind) != nullptr; }
  uint32_t GetTimeStep(ElementKind kind) const override;
  bool IsEditable(ElementKind kind) const override {
    return kind == ElementKind::kEdge && editable;
  }

  CTDWeightsEvalI* Timed(ElementKind kind) const;

  WeightDescription description;
  Counted<CWeightsEvalI> edge;
  Counted<CWeightsEvalI> counterpart;  // read in place of `edge` against the stored order
  Counted<CEditableWeightsEval> editable;
  Counted<CWeightsEvalI> turn;
  Counted<CTDWeightsEvalI> timed_edge;
  Counted<CTDWeightsEvalI> timed_turn;
  // Set for the one-way restrictions that the level derives from "Direction", which `edge` and
  // `counterpart` read: whether `edge` tells the restriction against the stored order. A read of
  // many edges needs nothing but their directions then.
  std::optional<bool> one_way_against;
};

class CNetWeightsCollectionIm;

// A weight that serves edges, found once for many reads of its static values.
struct StaticEdgeWeight {
  const CNetWeightsCollectionIm* weights = nullptr;
  const CNetWeightInfoIm* weight = nullptr;

  explicit operator bool() const { return weight != nullptr; }
  // What the collection's GetWeightValue answers for the edge.
  std::optional<double> Read(DirectedEdge edge) const;
  // Read's values for many edges at once, into `values`, which is as long, where every edge has a
  // value; false, with nothing read, where some edge may have none.
  bool ReadAll(std::span<const DirectedEdge> edges, std::span<double> values) const;
};

class CNetWeightsCollectionIm {
 public:
  uint32_t GetCount() const { return static_cast<uint32_t>(weights_.size()); }
  // Null for an index out of range. A weight never moves.
  CNetWeightInfoIm* GetAt(uint32_t index) const {
    return index < weights_.size() ? weights_[index].get() : nullptr;
  }
  // The first weight of that name, without regard to case.
  std::optional<uint32_t> FindByName(std::u16string_view name) const;
  CNetWeightInfoIm* Find(std::u16string_view name) const;
  // Null when there is no such weight, or it does not serve edges.
  CWeightsEvalI* FindEdgeEvaluator(std::u16string_view name) const;

  CNetWeightInfoIm& Append(CNetWeightInfoIm weight);
  // Must come before any read. Throws kCheckFailed when no weight gives the edges' directions.
  void BindDirection();

  DirectionFlags GetDirection(DirectedEdge edge) const { return ReadDirection(*direction_, edge); }
  std::optional<double> GetWeightValue(uint32_t element, ElementKind kind, uint32_t index) const;
  // Empty for an index out of range and for a weight that serves no edges. The weight's evaluators
  // are read at every read, so that later edits of the weight hold.
  StaticEdgeWeight FindStaticEdgeWeight(uint32_t index) const;
  std::optional<double> ReadEdgeWeight(const CNetWeightInfoIm& weight, DirectedEdge edge) const {
    if (!weight.edge) ThrowIMException(ErrorCode::kBadValue);
    CWeightsEvalI& evaluator = IsReadReversed(edge, weight) ? *weight.counterpart : *weight.edge;
    // An evaluator with every value gives it as a plain number, which stays out of memory.
    if (evaluator.HasEveryValue()) return evaluator.GetWeightSimple(EdgeOf(edge));
    return evaluator.GetWeight(EdgeOf(edge));
  }
  // ReadEdgeWeight for each of the edges, where they all have a value; false, with nothing read,
  // otherwise. The same values are read, weight by weight rather than edge by edge.
  bool ReadEdgeWeights(const CNetWeightInfoIm& weight, std::span<const DirectedEdge> edges,
                       std::span<double> values) const;
  double GetWeightValueSimple(uint32_t element, ElementKind kind, uint32_t index) const;
  TimedValue EvaluateWeight(uint32_t element, ElementKind kind, uint32_t index,
                            TDQueryTime when) const;
  uint32_t GetWeightFlags(uint32_t element, ElementKind kind, uint32_t index) const;

 private:
  // An evaluator, and the number by which it knows an element.
  struct Source {
    CWeightsEvalI& evaluator;
    uint32_t element;
  };

  const CNetWeightInfoIm& At(uint32_t index) const;
  bool IsReadReversed(DirectedEdge edge, const CNetWeightInfoIm& weight) const {
    return weight.counterpart && GetDirection(edge).IsReversed(edge);
  }
  Source StaticSource(uint32_t element, ElementKind kind, const CNetWeightInfoIm& weight) const;

  std::vector<std::unique_ptr<CNetWeightInfoIm>> weights_;
  CWeightsEvalI* direction_ = nullptr;
};

inline std::optional<double> StaticEdgeWeight::Read(DirectedEdge edge) const {
  return weights->ReadEdgeWeight(*weight, edge);
}

inline bool StaticEdgeWeight::ReadAll(std::span<const DirectedEdge> edges,
                                      std::span<double> values) const {
  return weights->ReadEdgeWeights(*weight, edges, values);
}

}  // namespace jvx
