#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "network/weights/managers/editable.h"

namespace jvx {

// Numbers the weights of several sources in one sequence. Of two weights with one name, that of the
// earlier source is found.
class CMSWeightsManager : public CEditWeightsI {
 public:
  void AddWeightsSource(Counted<CWeightsManagerI> source) { sources_.push_back(std::move(source)); }
  // The source that is also given the edits.
  void AddEditableSource(Counted<CEditWeightsI> source);

  uint32_t GetCount() const override;
  const WeightDescription& Describe(uint32_t index) const override;
  Counted<CWeightsEvalI> CreateEvaluator(uint32_t index) override;
  bool PrepareEdge(uint32_t edge) override;
  void Flush() override;
  std::optional<DerivedEvaluators> Edit(const CNetWeightsCollectionIm& known,
                                        const DescribedWeight& weight) override;

 private:
  // A source, and the weight's index there.
  std::pair<CWeightsManagerI*, uint32_t> Locate(uint32_t index) const;

  std::vector<Counted<CWeightsManagerI>> sources_;
  CEditWeightsI* editable_ = nullptr;
};

}  // namespace jvx
