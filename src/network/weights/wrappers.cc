#include "network/weights/wrappers.h"

#include <algorithm>

namespace jvx {

std::optional<double> COneWayWeightsEval::GetWeight(uint32_t edge) {
  const std::optional<double> direction = direction_->GetWeight(edge);
  if (!direction) return std::nullopt;
  return OneWayRestriction(*direction, reversed_);
}

double COneWayWeightsEval::GetWeightSimple(uint32_t edge) {
  return OneWayRestriction(direction_->GetWeightSimple(edge), reversed_);
}

void COneWayWeightsEval::GetWeightsSimple(std::span<const uint32_t> edges,
                                          std::span<double> values) {
  direction_->GetWeightsSimple(edges, values);
  for (double& value : values.first(edges.size())) value = OneWayRestriction(value, reversed_);
}

std::optional<double> CEditableWeightsEval::EditedWeight(uint32_t edge) {
  const Edit* edit = FindEdit(edge);
  return edit ? edit->value : inner_->GetWeight(edge);
}

double CEditableWeightsEval::GetWeightSimple(uint32_t edge) {
  const Edit* edit = FindEdit(edge);
  return edit && edit->value ? *edit->value : inner_->GetWeightSimple(edge);
}

void CEditableWeightsEval::SetWeight(uint32_t edge, std::optional<double> value) {
  const auto place = LowerBound(edge);
  if (place != edits_.end() && place->edge == edge) {
    place->value = value;
  } else {
    edits_.insert(place, {edge, value});
  }
}

std::vector<CEditableWeightsEval::Edit>::iterator CEditableWeightsEval::LowerBound(uint32_t edge) {
  return std::ranges::lower_bound(edits_, edge, {}, &Edit::edge);
}

const CEditableWeightsEval::Edit* CEditableWeightsEval::FindEdit(uint32_t edge) {
  const auto place = LowerBound(edge);
  return place != edits_.end() && place->edge == edge ? &*place : nullptr;
}

std::optional<double> C1ElementCacheWeightEvaluator::GetWeight(uint32_t edge) {
  if (edge_ != edge || !known_present_) {
    const std::optional<double> value = inner_->GetWeight(edge);
    if (!value) return std::nullopt;
    value_ = *value;
    edge_ = edge;
    known_present_ = true;
  }
  return value_;
}

double C1ElementCacheWeightEvaluator::GetWeightSimple(uint32_t edge) {
  if (edge_ == edge) return value_;
  return ReadWeightSimple(edge);
}

double C1ElementCacheWeightEvaluator::ReadWeightSimple(uint32_t edge) {
  value_ = inner_->GetWeightSimple(edge);
  edge_ = edge;
  known_present_ = every_value_;
  return value_;
}

void C1ElementCacheWeightEvaluator::GetWeightsSimple(std::span<const uint32_t> edges,
                                                     std::span<double> values) {
  if (edges.empty()) return;
  inner_->GetWeightsSimple(edges, values);
  edge_ = edges.back();
  value_ = values[edges.size() - 1];
  known_present_ = every_value_;
}

TimedValue CTDOneWayEval::Evaluate(uint32_t edge, TDQueryTime when) {
  TimedValue result = inner_->Evaluate(edge, when);
  const bool reversed = ReadDirection(*direction_, edge).IsReversed(edge);
  if (!result.no_value) result.value = OneWayRestriction(result.value, reversed);
  return result;
}

void CTDEdgeBiDirectionalEvaluator::ResetCaches() {
  along_->ResetCaches();
  against_->ResetCaches();
}

uint32_t CTDEdgeBiDirectionalEvaluator::GetTimeStep() {
  return CombineTimeSteps(along_->GetTimeStep(), against_->GetTimeStep());
}

CTDWeightsEvalI& CTDEdgeBiDirectionalEvaluator::Choose(uint32_t edge) const {
  return ReadDirection(*direction_, edge).IsReversed(edge) ? *against_ : *along_;
}

}  // namespace jvx
