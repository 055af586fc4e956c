/*
 * Keeps a level's weights in the order they were appended and reads them by index for an edge, a
 * turn or a junction. A static read checks the index, picks the turn evaluator, the edge evaluator
 * or its counterpart, and asks that one for the element. A timed read tries the time-dependent
 * evaluator first and falls back on the static read. The choice of a counterpart goes through
 * `direction_`, which BindDirection must have set by then.
 */
#include "network/weights/collection.h"

#include <array>

#include "base/exception.h"
#include "base/text/compare.h"

namespace jvx {

bool CNetWeightInfoIm::HasEvaluator(ElementKind kind) const {
  // Only static evaluators count. A weight with nothing but a timed one answers false, and
  // EvaluateWeight throws for it.
  return (kind == ElementKind::kEdge && edge) || (kind == ElementKind::kTurn && turn);
}

uint32_t CNetWeightInfoIm::GetTimeStep(ElementKind kind) const {
  CTDWeightsEvalI* timed = Timed(kind);
  return timed ? timed->GetTimeStep() : kNoTimeStep;
}

CTDWeightsEvalI* CNetWeightInfoIm::Timed(ElementKind kind) const {
  if (kind == ElementKind::kEdge) return timed_edge.get();
  return kind == ElementKind::kTurn ? timed_turn.get() : nullptr;
}

std::optional<uint32_t> CNetWeightsCollectionIm::FindByName(std::u16string_view name) const {
  for (uint32_t index = 0; index < GetCount(); ++index) {
    if (EqualsNoCase(weights_[index]->GetName(), name)) return index;
  }
  return std::nullopt;
}

CNetWeightInfoIm* CNetWeightsCollectionIm::Find(std::u16string_view name) const {
  const std::optional<uint32_t> index = FindByName(name);
  return index ? GetAt(*index) : nullptr;
}

CWeightsEvalI* CNetWeightsCollectionIm::FindEdgeEvaluator(std::u16string_view name) const {
  const CNetWeightInfoIm* weight = Find(name);
  return weight ? weight->edge.get() : nullptr;
}

CNetWeightInfoIm& CNetWeightsCollectionIm::Append(CNetWeightInfoIm weight) {
  // Each weight has its own allocation, so references and pointers to it survive the growth of the
  // vector.
  return *weights_.emplace_back(std::make_unique<CNetWeightInfoIm>(std::move(weight)));
}

void CNetWeightsCollectionIm::BindDirection() {
  // A plain pointer to an evaluator that the weight's `edge` keeps alive, so that `edge` must not
  // be replaced while the collection is read.
  direction_ = FindEdgeEvaluator(kDirectionWeight);
  ThrowIMExceptionIfFalse(direction_ != nullptr);
}

inline const CNetWeightInfoIm& CNetWeightsCollectionIm::At(uint32_t index) const {
  // Reads throw for an index out of range, where GetAt answers null.
  ThrowExceptionIfFalse(index < weights_.size());
  return *weights_[index];
}

inline CNetWeightsCollectionIm::Source CNetWeightsCollectionIm::StaticSource(
    uint32_t element, ElementKind kind, const CNetWeightInfoIm& weight) const {
  // Also throws for a junction, which no evaluator serves, so callers answer junctions before they
  // come here.
  if (!weight.HasEvaluator(kind)) ThrowIMException(ErrorCode::kBadValue);
  if (kind == ElementKind::kTurn) return {*weight.turn, element};
  // For an edge, `element` is a directed edge: its direction chooses the evaluator, and EdgeOf
  // gives the number under which that evaluator knows it.
  return {IsReadReversed(element, weight) ? *weight.counterpart : *weight.edge, EdgeOf(element)};
}

std::optional<double> CNetWeightsCollectionIm::GetWeightValue(uint32_t element, ElementKind kind,
                                                              uint32_t index) const {
  const CNetWeightInfoIm& weight = At(index);
  // Junctions read as zero, but only after At has checked the index.
  if (kind == ElementKind::kJunction) return 0.0;
  const Source source = StaticSource(element, kind, weight);
  return source.evaluator.GetWeight(source.element);
}

bool CNetWeightsCollectionIm::ReadEdgeWeights(const CNetWeightInfoIm& weight,
                                              std::span<const DirectedEdge> edges,
                                              std::span<double> values) const {
  if (!weight.edge) ThrowIMException(ErrorCode::kBadValue);
  // Either evaluator may serve some of the edges, so both must have every value before anything is
  // written.
  if (!weight.edge->HasEveryValue() ||
      (weight.counterpart && !weight.counterpart->HasEveryValue())) {
    return false;
  }
  // In pieces that fit on the stack: a star has a handful of edges.
  constexpr size_t kPiece = 32;
  std::array<uint32_t, kPiece> elements;
  for (size_t start = 0; start < edges.size(); start += kPiece) {
    // 70 edges are read in pieces of 32, 32 and 6.
    const std::span<const DirectedEdge> piece =
        edges.subspan(start, std::min(kPiece, edges.size() - start));
    const std::span<double> out = values.subspan(start, piece.size());
    const std::span<uint32_t> ids = std::span(elements).first(piece.size());
    for (size_t i = 0; i < piece.size(); ++i) ids[i] = EdgeOf(piece[i]);
    if (!weight.counterpart) {
      weight.edge->GetWeightsSimple(ids, out);
    } else if (weight.one_way_against) {
      // Both evaluators read the direction that tells which of them serves the edge.
      direction_->GetWeightsSimple(ids, out);
      // As OneWayRestriction, with the direction made out once.
      for (size_t i = 0; i < piece.size(); ++i) {
        const DirectionFlags direction = WeightToDirection(out[i]);
        // With `one_way_against` false, an edge along the stored order gives false == false, so
        // the stored order is tested, and a reversed edge tests the other one. With true, the two
        // cases change places.
        const bool stored_order = direction.IsReversed(piece[i]) == *weight.one_way_against;
        // `out` held the direction weight until here and now gets the restriction: 0 where the
        // edge can be driven, 1 where it cannot.
        out[i] = direction.IsDrivable(direction.Directed(0, stored_order)) ? 0 : 1;
      }
    } else {
      // The optional can be dereferenced unchecked because of the HasEveryValue test at the top.
      for (size_t i = 0; i < piece.size(); ++i) out[i] = *ReadEdgeWeight(weight, piece[i]);
    }
  }
  return true;
}

StaticEdgeWeight CNetWeightsCollectionIm::FindStaticEdgeWeight(uint32_t index) const {
  const CNetWeightInfoIm* weight = GetAt(index);
  if (!weight || !weight->HasEvaluator(ElementKind::kEdge)) return {};
  // Points at this collection and at one of its weights, so it must not outlive them.
  return {this, weight};
}

double CNetWeightsCollectionIm::GetWeightValueSimple(uint32_t element, ElementKind kind,
                                                     uint32_t index) const {
  const CNetWeightInfoIm& weight = At(index);
  if (kind == ElementKind::kJunction) return 0;
  const Source source = StaticSource(element, kind, weight);
  return source.evaluator.GetWeightSimple(source.element);
}

TimedValue CNetWeightsCollectionIm::EvaluateWeight(uint32_t element, ElementKind kind,
                                                   uint32_t index, TDQueryTime when) const {
  const CNetWeightInfoIm& weight = At(index);
  if (kind == ElementKind::kJunction) return {.sources = kStaticSource};
  // A static evaluator is required even where a timed one could answer, since the fallback below
  // reads it.
  ThrowIMExceptionIfFalse(weight.HasEvaluator(kind));

  TimedValue result;
  if (CTDWeightsEvalI* timed = weight.Timed(kind)) {
    // The timed evaluator gets the directed edge as it is and no counterpart is chosen for it,
    // unlike in the static read.
    result = timed->Evaluate(element, when);
    if (!result.no_value) return result;
  }
  // The static value holds for as long as there is no other.
  const std::optional<double> value = GetWeightValue(element, kind, index);
  // Only the value is replaced. The validity that came with the timed answer stays, and its source
  // flags are kept beside kStaticSource.
  result.no_value = !value;
  result.value = value.value_or(0);
  result.sources |= kStaticSource;
  return result;
}

uint32_t CNetWeightsCollectionIm::GetWeightFlags(uint32_t element, ElementKind kind,
                                                 uint32_t index) const {
  const CNetWeightInfoIm& weight = At(index);
  if (kind == ElementKind::kJunction) return kStaticSource;
  CTDWeightsEvalI* timed = weight.Timed(kind);
  // A weight that does not serve this kind gives 0 here, where EvaluateWeight would throw.
  return (timed ? timed->GetEdgeFlags(element) : 0) |
         (weight.HasEvaluator(kind) ? kStaticSource : 0);
}

}  // namespace jvx
