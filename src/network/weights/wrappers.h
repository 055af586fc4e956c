// Evaluators that derive a weight from another, or stand in front of one.

#pragma once

#include <concepts>
#include <cstdint>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "base/checked.h"
#include "base/counted.h"
#include "network/elements.h"
#include "network/time/evaluator.h"
#include "network/weights/evaluator.h"

namespace jvx {

// A weight that stands for a number or a set of flags. Throws kCheckFailed when it is no T.
template <std::integral T>
T WeightToInteger(double value) {
  const std::optional<T> integer = TruncateToInteger<T>(value);
  ThrowIMExceptionIfFalse(integer.has_value());
  return *integer;
}

inline DirectionFlags WeightToDirection(double value) {
  return {static_cast<uint32_t>(WeightToInteger<int32_t>(value))};
}

// `direction` evaluates the "Direction" weight.
inline DirectionFlags ReadDirection(CWeightsEvalI& direction, DirectedEdge edge) {
  return WeightToDirection(direction.GetWeightSimple(EdgeOf(edge)));
}

// 1 where an edge whose "Direction" value that is may not be travelled in its stored order (or,
// if `reversed`, against it), else 0.
inline double OneWayRestriction(double direction_value, bool reversed) {
  const DirectionFlags direction = WeightToDirection(direction_value);
  return direction.IsDrivable(direction.Directed(0, !reversed)) ? 0 : 1;
}

// 1 where an edge may not be travelled in its stored order (or, if `reversed`, against it), else 0.
class COneWayWeightsEval : public CWeightsEvalI {
 public:
  COneWayWeightsEval(Counted<CWeightsEvalI> direction, bool reversed)
      : direction_(std::move(direction)),
        reversed_(reversed),
        every_value_(direction_->HasEveryValue()) {}

  std::optional<double> GetWeight(uint32_t edge) override;
  double GetWeightSimple(uint32_t edge) override;
  void GetWeightsSimple(std::span<const uint32_t> edges, std::span<double> values) override;
  // Where every edge has a direction, every edge has a restriction.
  bool HasEveryValue() const override { return every_value_; }

 private:
  Counted<CWeightsEvalI> direction_;
  bool reversed_;
  const bool every_value_;
};

// Lets the values of single edges be overridden for a while.
class CEditableWeightsEval : public CWeightsEvalI {
 public:
  explicit CEditableWeightsEval(Counted<CWeightsEvalI> inner) : inner_(std::move(inner)) {}

  // A weight is edited rarely: without edits the read goes straight to the stored values.
  std::optional<double> GetWeight(uint32_t edge) override {
    return edits_.empty() ? inner_->GetWeight(edge) : EditedWeight(edge);
  }
  double GetWeightSimple(uint32_t edge) override;

  void SetWeight(uint32_t edge, std::optional<double> value);
  void ClearEdits() { edits_.clear(); }

 private:
  struct Edit {
    uint32_t edge;
    std::optional<double> value;
  };

  std::optional<double> EditedWeight(uint32_t edge);
  std::vector<Edit>::iterator LowerBound(uint32_t edge);
  const Edit* FindEdit(uint32_t edge);

  Counted<CWeightsEvalI> inner_;
  std::vector<Edit> edits_;  // by edge; unlike a map it keeps its memory between rounds of edits
};

// Remembers the last value, for a weight that is read along with most others.
class C1ElementCacheWeightEvaluator : public CWeightsEvalI {
 public:
  explicit C1ElementCacheWeightEvaluator(Counted<CWeightsEvalI> inner)
      : inner_(std::move(inner)), every_value_(inner_->HasEveryValue()) {}

  std::optional<double> GetWeight(uint32_t edge) override;
  double GetWeightSimple(uint32_t edge) override;
  // Remembers the last of them.
  void GetWeightsSimple(std::span<const uint32_t> edges, std::span<double> values) override;
  bool HasEveryValue() const override { return every_value_; }

 private:
  // A miss, apart so that a hit saves no registers.
  [[gnu::noinline]] double ReadWeightSimple(uint32_t edge);

  Counted<CWeightsEvalI> inner_;
  const bool every_value_;
  std::optional<uint32_t> edge_;
  double value_ = 0;
  bool known_present_ = false;  // GetWeightSimple does not tell whether there is a value
};

// The one-way restriction of a weight whose values over time are Direction values.
class CTDOneWayEval : public CTDWeightsEvalI {
 public:
  CTDOneWayEval(Counted<CTDWeightsEvalI> inner, Counted<CWeightsEvalI> direction)
      : inner_(std::move(inner)), direction_(std::move(direction)) {}

  TimedValue Evaluate(uint32_t edge, TDQueryTime when) override;
  uint32_t GetEdgeFlags(uint32_t edge) override {
    return inner_->GetEdgeFlags(edge) | kStaticSource;
  }
  void ResetCaches() override { inner_->ResetCaches(); }
  uint32_t GetTimeStep() override { return inner_->GetTimeStep(); }
  bool HasData() override { return inner_->HasData(); }

 private:
  Counted<CTDWeightsEvalI> inner_;
  Counted<CWeightsEvalI> direction_;
};

// Asks one evaluator for the directed edges that run in stored order, and another for the rest.
class CTDEdgeBiDirectionalEvaluator : public CTDWeightsEvalI {
 public:
  CTDEdgeBiDirectionalEvaluator(Counted<CWeightsEvalI> direction, Counted<CTDWeightsEvalI> along,
                                Counted<CTDWeightsEvalI> against)
      : direction_(std::move(direction)), along_(std::move(along)), against_(std::move(against)) {}

  TimedValue Evaluate(uint32_t edge, TDQueryTime when) override {
    return Choose(edge).Evaluate(edge, when);
  }
  uint32_t GetEdgeFlags(uint32_t edge) override { return Choose(edge).GetEdgeFlags(edge); }
  void ResetCaches() override;
  uint32_t GetTimeStep() override;
  bool HasData() override { return along_->HasData() || against_->HasData(); }

 private:
  CTDWeightsEvalI& Choose(uint32_t edge) const;

  Counted<CWeightsEvalI> direction_;
  Counted<CTDWeightsEvalI> along_;
  Counted<CTDWeightsEvalI> against_;
};

}  // namespace jvx
