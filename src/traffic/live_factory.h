// Live (dynamic) attributes laid over the evaluators of a network's time-dependent files. Where
// both serve an attribute, the live value wins and the file's fills in where the feed has none.

#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/counted.h"
#include "network/time/evaluator.h"

namespace jvx {

// A named source of live values for one kind of element.
struct CDynamicAttributeWithEval {
  std::u16string name;
  ElementKind kind = ElementKind::kEdge;
  Counted<CTDEvaluatorFactoryI> factory;  // may be empty: the attribute then has no evaluator
};

using CDynamicAttributesCollection = std::vector<CDynamicAttributeWithEval>;

// Asks the live source first, then the file.
class CRtEvaluatorEx : public CTDWeightsEvalI {
 public:
  // Either may be empty.
  CRtEvaluatorEx(Counted<CTDWeightsEvalI> file, Counted<CTDWeightsEvalI> live)
      : file_(std::move(file)), live_(std::move(live)) {}

  TimedValue Evaluate(uint32_t element, TDQueryTime when) override;
  uint32_t GetEdgeFlags(uint32_t element) override;
  void ResetCaches() override;
  uint32_t GetTimeStep() override;
  bool HasData() override;

 private:
  Counted<CTDWeightsEvalI> file_;
  Counted<CTDWeightsEvalI> live_;
};

// Keeps what it makes: asking again for a level, attribute and kind gives the same evaluator.
class CRtEvaluatorFactory : public CTDEvaluatorFactoryI {
 public:
  // `files` may be empty.
  CRtEvaluatorFactory(Counted<CTDEvaluatorFactoryI> files, CDynamicAttributesCollection live)
      : files_(std::move(files)), live_(std::move(live)) {}

  bool HasAttribute(std::u16string_view name, ElementKind kind) override;
  Counted<CTDWeightsEvalI> CreateEvaluator(uint32_t level, std::u16string_view name,
                                           CWeightsManagerI& weights,
                                           const Counted<CTimeZoneConverterI>& zones,
                                           ElementKind kind) override;

 private:
  struct Made {
    uint32_t level;
    std::u16string name;
    ElementKind kind;
    Counted<CTDWeightsEvalI> evaluator;
  };

  Counted<CTDEvaluatorFactoryI> files_;
  CDynamicAttributesCollection live_;
  std::vector<Made> made_;
};

}  // namespace jvx
