/*
 * Fills one collection with the weights of a level's edge and turn managers, then derives further
 * weights by linking those whose names belong together. Described weights, where there are any, go
 * in through AddDescribedWeights before BuildLevelWeights runs the other steps. Each step finds
 * its partners by name among the weights appended before it, so the order of the steps matters.
 * The build ends by binding the direction weight, which reads of a weight with a counterpart rely
 * on. Evaluators made by the time-dependent factory are also kept in a list of their own, for the
 * data query and for Flush.
 */
#include "network/weights/catalogue.h"

#include <algorithm>
#include <string>

#include "base/exception.h"
#include "base/text/compare.h"

namespace jvx {
namespace {

constexpr std::u16string_view kOneWayWeight = u"OneWay";

// The two halves of a weight that differs by direction: in stored order, and against it.
constexpr std::u16string_view kAlongPrefix = u"FT_";
// Has to be as long as kAlongPrefix, because PairDirectionalWeights cuts that many characters off
// the name of either half.
constexpr std::u16string_view kAgainstPrefix = u"TF_";

std::u16string Prefixed(std::u16string_view prefix, std::u16string_view name) {
  return std::u16string(prefix).append(name);
}

// Weights of the two ends of an edge, which change places against its stored order.
struct EndWeights {
  std::u16string_view from;
  std::u16string_view to;
  // Whether a level without this pair fails to build, rather than leaving the pair unlinked.
  bool required;
};
constexpr EndWeights kEndWeights[] = {
    {u"FromX", u"ToX", true},
    {u"FromY", u"ToY", true},
    {u"FromAzimuth", u"ToAzimuth", false},
    {u"FromSector", u"ToSector", false},
    {u"FromStaticValency", u"ToStaticValency", false},
};

}  // namespace

void WeightCatalogue::AddDescribedWeights(const std::vector<DescribedWeight>& described) {
  // The weights that the manager already holds go in first, so that Edit is handed a collection
  // that contains them.
  AddEdgeWeights();
  for (const DescribedWeight& attribute : described) {
    const std::optional<DerivedEvaluators> derived =
        sources_.edge_weights->Edit(weights_, attribute);
    ThrowIMExceptionIfFalse(derived.has_value());
    const std::optional<uint32_t> index = sources_.edge_weights->FindByName(attribute.name);
    if (!index) continue;  // the shape is a field, but no weight

    // The entry can exist already, for instance as the whole weight that PairDirectionalWeights
    // made out of two halves.
    CNetWeightInfoIm* weight = weights_.Find(attribute.name);
    if (!weight) weight = &AddLevelWeight(ElementKind::kEdge, *index);
    // Only gaps are filled: a timed evaluator from the factory or a counterpart from pairing takes
    // precedence over what Edit derived.
    if (!weight->timed_edge) weight->timed_edge = derived->timed;
    if (!weight->counterpart) weight->counterpart = derived->counterpart;
  }
}

void WeightCatalogue::BuildLevelWeights(std::optional<bool> one_way_flag) {
  // Names already in the collection are skipped, so this adds nothing twice after
  // AddDescribedWeights. Edges come before turns so that a turn weight can join the edge weight of
  // its name, and before the one-way weights, which need the edge evaluator of "Direction".
  AddEdgeWeights();
  AddTurnWeights();
  if (one_way_flag) AddOneWayWeights(*one_way_flag);
  LinkCounterparts();
  // Comes after AddOneWayWeights, so that "FT_OneWay" and "TF_OneWay", if they were added, are
  // combined into "OneWay" as well.
  LinkTimeDependentPairs();
  weights_.BindDirection();
}

bool WeightCatalogue::AddWeight(const DescribedWeight& described) {
  CEditWeightsI& manager = *sources_.edge_weights;
  const std::optional<DerivedEvaluators> derived = manager.Edit(weights_, described);
  if (!derived) return false;
  const std::optional<uint32_t> index = manager.FindByName(described.name);
  if (!index) return false;

  CNetWeightInfoIm weight(manager.Describe(*index));
  // Whatever the manager's description says, a weight added this way is not used by default.
  weight.description.flag = false;
  weight.edge = manager.CreateEvaluator(*index);
  weight.counterpart = derived->counterpart;
  weight.timed_edge = derived->timed;
  // Here the evaluator derived by Edit wins, and the factory is asked only when there is none.
  if (!weight.timed_edge) {
    weight.timed_edge = CreateTimeDependentEvaluator(described.name, ElementKind::kEdge);
  }
  weights_.Append(std::move(weight));
  return true;
}

// Asks just the evaluators that the factory made. A wrapper such as the CTDOneWayEval of "OneWay"
// needs no entry, since the evaluator inside it is in the list.
bool WeightCatalogue::HasTimeDependentData() const {
  return std::ranges::any_of(timed_evaluators_, [](const auto& timed) { return timed->HasData(); });
}

void WeightCatalogue::Flush() {
  sources_.edge_weights->Flush();
  sources_.turn_weights->Flush();
  for (const auto& timed : timed_evaluators_) timed->ResetCaches();
}

Counted<CTDWeightsEvalI> WeightCatalogue::CreateTimeDependentEvaluator(std::u16string_view name,
                                                                       ElementKind kind) {
  CTDEvaluatorFactoryI* factory = sources_.timed_factory.get();
  if (!factory || !factory->HasAttribute(name, kind)) return nullptr;
  Counted<CTDWeightsEvalI> timed =
      factory->CreateEvaluator(sources_.level, name, ManagerOf(kind), sources_.zones, kind);
  // A null never enters the list, whose entries HasTimeDependentData and Flush dereference
  // unchecked.
  if (timed) timed_evaluators_.push_back(timed);
  return timed;
}

void WeightCatalogue::AddEdgeWeights() {
  for (uint32_t index = 0; index < sources_.edge_weights->GetCount(); ++index) {
    const std::u16string_view name = sources_.edge_weights->Describe(index).name;
    // A whole weight already built from its halves keeps their evaluators when the manager lists a
    // weight of the same name later.
    if (!weights_.Find(name)) AddLevelWeight(ElementKind::kEdge, index);
  }
}

void WeightCatalogue::AddTurnWeights() {
  for (uint32_t index = 0; index < sources_.turn_weights->GetCount(); ++index) {
    const std::u16string_view name = sources_.turn_weights->Describe(index).name;
    CNetWeightInfoIm* weight = weights_.Find(name);
    if (!weight) {
      AddLevelWeight(ElementKind::kTurn, index);
    } else if (!weight->turn) {
      // The edge weight of that name takes on the turn evaluators, so one entry serves both kinds
      // of element. A turn evaluator that is already set stays.
      weight->turn = sources_.turn_weights->CreateEvaluator(index);
      weight->timed_turn = CreateTimeDependentEvaluator(name, ElementKind::kTurn);
    }
  }
}

CNetWeightInfoIm& WeightCatalogue::AddLevelWeight(ElementKind kind, uint32_t index) {
  CNetWeightInfoIm weight(ManagerOf(kind).Describe(index));
  // A view into `weight`, so it must not be used once `weight` has been moved into the collection.
  const std::u16string_view name = weight.GetName();
  Counted<CWeightsEvalI> evaluator = ManagerOf(kind).CreateEvaluator(index);
  Counted<CTDWeightsEvalI> timed = CreateTimeDependentEvaluator(name, kind);
  if (kind == ElementKind::kTurn) {
    weight.turn = std::move(evaluator);
    weight.timed_turn = std::move(timed);
  } else {
    if (EqualsNoCase(name, kLengthWeight)) {
      // `edge` and `editable` share one object, so an edit made through `editable` is seen by
      // reads through `edge`.
      weight.editable = MakeCounted<CEditableWeightsEval>(evaluator);
      evaluator = weight.editable;
    } else if (EqualsNoCase(name, kDirectionWeight)) {
      // Reading a weight with a counterpart reads the direction first, so reads of several such
      // weights for one edge ask for the same element again and again.
      evaluator = MakeCounted<C1ElementCacheWeightEvaluator>(evaluator);
    }
    weight.edge = std::move(evaluator);
    weight.timed_edge = std::move(timed);
  }
  CNetWeightInfoIm& added = weights_.Append(std::move(weight));
  // `added` stays valid while pairing appends another weight, because the collection allocates
  // each weight separately.
  if (IsDirectional(added.GetUsageType())) PairDirectionalWeights(added);
  return added;
}

// Runs for each half as it is added, and does nothing until both are there. After "FT_Minutes"
// alone it returns; once "TF_Minutes" follows, "Minutes" gets the first as `edge` and the second
// as `counterpart`.
void WeightCatalogue::PairDirectionalWeights(const CNetWeightInfoIm& half) {
  if (half.GetName().size() <= kAlongPrefix.size()) return;
  const std::u16string_view name = half.GetName().substr(kAlongPrefix.size());
  const CNetWeightInfoIm* along = weights_.Find(Prefixed(kAlongPrefix, name));
  const CNetWeightInfoIm* against = weights_.Find(Prefixed(kAgainstPrefix, name));
  if (!along || !against) return;

  CNetWeightInfoIm* whole = weights_.Find(name);
  if (!whole) {
    // Flag, resolution and extra value are copied from the half that completes the pair. Only the
    // name and the directional bit change: a usage of 128 becomes 0, which is kCost.
    whole = &weights_.Append(CNetWeightInfoIm(half.description));
    whole->description.name = name;
    whole->description.usage = WithDirectional(half.GetUsageType(), false);
  }
  // Done for an existing whole weight too, so these two evaluators come out the same whichever of
  // the three names the manager lists first.
  whole->edge = along->edge;
  whole->counterpart = against->edge;
}

void WeightCatalogue::AddOneWayWeights(bool flag) {
  const Counted<CWeightsEvalI> direction = RequireDirection();
  const Counted<CWeightsEvalI> along = MakeCounted<COneWayWeightsEval>(direction, false);
  const Counted<CWeightsEvalI> against = MakeCounted<COneWayWeightsEval>(direction, true);

  CNetWeightInfoIm& one_way = weights_.Append(CNetWeightInfoIm(
      {.name = std::u16string(kOneWayWeight), .usage = WeightUsage::kRestriction, .flag = flag}));
  one_way.edge = along;
  one_way.counterpart = against;
  one_way.one_way_against = false;
  // LinkTimeDependentPairs replaces this evaluator when both halves below are added.
  if (auto timed = CreateTimeDependentEvaluator(kOneWayWeight, ElementKind::kEdge)) {
    one_way.timed_edge = MakeCounted<CTDOneWayEval>(std::move(timed), direction);
  }

  const auto make_half = [&](std::u16string_view prefix, const auto& edge,
                             const auto& counterpart) {
    CNetWeightInfoIm half({.name = Prefixed(prefix, kOneWayWeight),
                           .usage = WithDirectional(WeightUsage::kRestriction, true),
                           .flag = true});
    half.edge = edge;
    half.counterpart = counterpart;
    // False for the "FT_" half and true for the "TF_" half, which hold the same two evaluators in
    // opposite places.
    half.one_way_against = edge == against;
    half.timed_edge = CreateTimeDependentEvaluator(half.GetName(), ElementKind::kEdge);
    return half;
  };
  CNetWeightInfoIm along_half = make_half(kAlongPrefix, along, against);
  CNetWeightInfoIm against_half = make_half(kAgainstPrefix, against, along);
  // The halves join the collection only as a pair, and only when the factory has data for both.
  // Otherwise "OneWay" stands alone.
  if (along_half.timed_edge && against_half.timed_edge) {
    weights_.Append(std::move(along_half));
    weights_.Append(std::move(against_half));
  }
}

void WeightCatalogue::LinkCounterparts() {
  for (const EndWeights& ends : kEndWeights) {
    CNetWeightInfoIm* from = weights_.Find(ends.from);
    CNetWeightInfoIm* to = weights_.Find(ends.to);
    if (!from || !to || (!from->edge && !to->edge)) {
      ThrowIMExceptionIfFalse(!ends.required);
      continue;
    }
    // One end with an evaluator and the other without is refused, even for a pair that is not
    // required.
    ThrowIMExceptionIfFalse(from->edge && to->edge);
    // Against the stored order, a read of "FromX" is thus answered by the evaluator of "ToX", and
    // the other way round.
    from->counterpart = to->edge;
    to->counterpart = from->edge;
  }
}

void WeightCatalogue::LinkTimeDependentPairs() {
  for (uint32_t index = 0; index < weights_.GetCount(); ++index) {
    const CNetWeightInfoIm& along = *weights_.GetAt(index);
    if (!IsDirectional(along.GetUsageType())) continue;
    // Only the "FT_" half starts the work, so a pair is handled once. A whole weight is never
    // created here, only looked up.
    if (!along.GetName().starts_with(kAlongPrefix) || !along.timed_edge) continue;

    const std::u16string_view name = along.GetName().substr(kAlongPrefix.size());
    const CNetWeightInfoIm* against = weights_.Find(Prefixed(kAgainstPrefix, name));
    CNetWeightInfoIm* whole = weights_.Find(name);
    if (!whole || !against || !against->timed_edge) continue;
    whole->timed_edge = MakeCounted<CTDEdgeBiDirectionalEvaluator>(
        RequireDirection(), along.timed_edge, against->timed_edge);
  }
}

CWeightsManagerI& WeightCatalogue::ManagerOf(ElementKind kind) const {
  // Every kind other than kTurn gets the edge manager.
  return kind == ElementKind::kTurn ? *sources_.turn_weights : *sources_.edge_weights;
}

// Hands out the evaluator stored by AddLevelWeight, wrapper included, so all weights derived from
// the direction share it. Throws when called before the edge weights are in.
Counted<CWeightsEvalI> WeightCatalogue::RequireDirection() const {
  const CNetWeightInfoIm* direction = weights_.Find(kDirectionWeight);
  ThrowIMExceptionIfFalse(direction && direction->edge);
  return direction->edge;
}

}  // namespace jvx
