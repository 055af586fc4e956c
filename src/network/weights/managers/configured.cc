/*
 * Offers built-in and configured weights in one index range, the built-in ones first. Each
 * evaluator comes back to Read, which locates the edge's block and asks a cached CSMReader for the
 * value.
 */
#include "network/weights/managers/configured.h"

#include <array>

#include "network/weights/managers/indexed_evaluator.h"
#include "network/weights/managers/record_reader.h"

namespace jvx {
namespace {

// In the order of BuiltInWeight.
constexpr std::array<std::u16string_view, 8> kBuiltInNames = {
    u"FromX", u"FromY", u"ToX", u"ToY", u"FromAzimuth", u"ToAzimuth", u"Time", u"Time2"};

}  // namespace

// The emptiness test must use the member, because the parameter has been moved from by then. The
// count is 6 without a list, which leaves out the two times, and 8 with one.
CQuorvelWeightsManager::CQuorvelWeightsManager(Counted<CRouteDataCache> cache,
                                               std::vector<std::u16string> configured)
    : TableWeightsManager(std::move(cache)),
      configured_(std::move(configured)),
      built_in_count_(configured_.empty() ? kShapeWeightCount : kBuiltInNames.size()) {
  for (uint32_t index = 0; index < built_in_count_; ++index) Append(kBuiltInNames[index]);
  for (const std::u16string& name : configured_) Append(name);
}

Counted<CWeightsEvalI> CQuorvelWeightsManager::CreateEvaluator(uint32_t index) {
  return MakeWeightsEval(*this, index);
}

std::optional<double> CQuorvelWeightsManager::Read(EdgeId edge, uint32_t index) const {
  const auto [block, position] = Locate(edge);
  CSMReader& reader = cache_->CreateWeightsReader<CSMReader>(block, configured_);
  // With a count of 8, index 9 is configured field 1.
  if (index >= built_in_count_) return reader.GetConfiguredValue(position, index - built_in_count_);
  return reader.GetValue(position, static_cast<BuiltInWeight>(index),
                         cache_->provider().working_road_groups().get());
}

}  // namespace jvx
