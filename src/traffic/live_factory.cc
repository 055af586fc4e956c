/*
 * Joins live and file evaluators for each attribute and remembers the result. The factory looks in
 * its earlier results first, then makes the file's evaluator, and wraps it with the live one where
 * a live entry of that name and kind exists. The wrapper asks both parts and copes with either
 * being empty.
 */
#include "traffic/live_factory.h"

#include "base/text/compare.h"
#include "traffic/attribute_entries.h"

namespace jvx {

TimedValue CRtEvaluatorEx::Evaluate(uint32_t element, TDQueryTime when) {
  if (live_) {
    const TimedValue live = live_->Evaluate(element, when);
    // A live answer without a value falls through to the file, whose answer is returned as it is,
    // even if it has no value either.
    if (!live.no_value) return live;
  }
  if (file_) return file_->Evaluate(element, when);
  return {.no_value = true};
}

uint32_t CRtEvaluatorEx::GetEdgeFlags(uint32_t element) {
  uint32_t flags = live_ ? live_->GetEdgeFlags(element) : 0;
  if (file_) flags |= file_->GetEdgeFlags(element);
  return flags;
}

void CRtEvaluatorEx::ResetCaches() {
  if (file_) file_->ResetCaches();
  if (live_) live_->ResetCaches();
}

uint32_t CRtEvaluatorEx::GetTimeStep() {
  const uint32_t file = file_ ? file_->GetTimeStep() : kNoTimeStep;
  const uint32_t live = live_ ? live_->GetTimeStep() : kNoTimeStep;
  return CombineTimeSteps(file, live);
}

bool CRtEvaluatorEx::HasData() {
  return (live_ && live_->HasData()) || (file_ && file_->HasData());
}

// A live entry counts even without a factory, so true does not promise that CreateEvaluator gives
// an evaluator.
bool CRtEvaluatorFactory::HasAttribute(std::u16string_view name, ElementKind kind) {
  return FindAttributeEntry(live_, name, kind) || (files_ && files_->HasAttribute(name, kind));
}

Counted<CTDWeightsEvalI> CRtEvaluatorFactory::CreateEvaluator(
    uint32_t level, std::u16string_view name, CWeightsManagerI& weights,
    const Counted<CTimeZoneConverterI>& zones, ElementKind kind) {
  for (const Made& made : made_) {
    if (made.level == level && made.kind == kind && EqualsNoCase(made.name, name)) {
      return made.evaluator;
    }
  }
  Counted<CTDWeightsEvalI> file;
  if (files_ && files_->HasAttribute(name, kind)) {
    file = files_->CreateEvaluator(level, name, weights, zones, kind);
  }
  Counted<CTDWeightsEvalI> made = file;
  if (const CDynamicAttributeWithEval* live = FindAttributeEntry(live_, name, kind)) {
    // The live entry decides from here on: without a factory the result is empty, even if the file
    // serves the attribute.
    made = nullptr;
    if (live->factory) {
      Counted<CTDWeightsEvalI> dynamic =
          live->factory->CreateEvaluator(level, name, weights, zones, kind);
      // A live attribute without its evaluator serves nothing, not the file alone.
      if (!dynamic) return nullptr;
      made = MakeCounted<CRtEvaluatorEx>(std::move(file), std::move(dynamic));
    }
  }
  // An empty result is remembered too. Only the early return above leaves no entry, so that
  // request is tried afresh next time.
  made_.push_back({level, std::u16string(name), kind, made});
  return made;
}

}  // namespace jvx
