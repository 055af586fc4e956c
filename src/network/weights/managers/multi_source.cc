/*
 * Joins several sources into one index range and passes each call to the source that owns the
 * index. Counts are asked for anew on each call, so a weight added through Edit shows at once and
 * shifts the sources behind it.
 */
#include "network/weights/managers/multi_source.h"

#include <algorithm>

#include "base/exception.h"

namespace jvx {

void CMSWeightsManager::AddEditableSource(Counted<CEditWeightsI> source) {
  // The list holds the counted reference that keeps the source alive; editable_ is only a plain
  // pointer to it.
  AddWeightsSource(source);
  editable_ = source.get();
}

uint32_t CMSWeightsManager::GetCount() const {
  uint32_t count = 0;
  for (const auto& source : sources_) count += source->GetCount();
  return count;
}

const WeightDescription& CMSWeightsManager::Describe(uint32_t index) const {
  const auto [source, own_index] = Locate(index);
  return source->Describe(own_index);
}

Counted<CWeightsEvalI> CMSWeightsManager::CreateEvaluator(uint32_t index) {
  const auto [source, own_index] = Locate(index);
  return source->CreateEvaluator(own_index);
}

bool CMSWeightsManager::PrepareEdge(uint32_t edge) {
  // The check stops at the first source that says no, so later ones may not be asked.
  return std::ranges::all_of(sources_,
                             [&](const auto& source) { return source->PrepareEdge(edge); });
}

void CMSWeightsManager::Flush() {
  for (const auto& source : sources_) source->Flush();
}

std::optional<DerivedEvaluators> CMSWeightsManager::Edit(const CNetWeightsCollectionIm& known,
                                                         const DescribedWeight& weight) {
  return editable_ ? editable_->Edit(known, weight) : std::nullopt;
}

std::pair<CWeightsManagerI*, uint32_t> CMSWeightsManager::Locate(uint32_t index) const {
  for (const auto& source : sources_) {
    const uint32_t count = source->GetCount();
    // With counts 3 and 4, index 5 passes the first source and becomes index 2 of the second.
    if (index < count) return {source.get(), index};
    index -= count;
  }
  ThrowIMException(ErrorCode::kBadValue);
}

}  // namespace jvx
