// The evaluators of the live speed attributes of a network with a traffic feed. A factory serves
// one attribute; the network asks it for an evaluator on each level while it opens. All of an
// attribute's evaluators share one feed cache, which is set up at the first evaluation, once: when
// that fails, the attribute has no live values for the life of the network. Memory that runs out
// is no such failure: it fails the call, as it does in an evaluation.

#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "base/counted.h"
#include "network/network.h"
#include "network/time/evaluator.h"
#include "traffic/live/feed_cache.h"

namespace jvx {

class CTrafficSpeedEvaluatorInstance final : public CountedObject {
 public:
  CTrafficSpeedEvaluatorInstance(Counted<CDynamicTrafficReaderRefresher> refresher,
                                 std::u16string_view speed_weight,
                                 std::u16string_view key_table_path)
      : refresher_(std::move(refresher)),
        speed_weight_(speed_weight),
        key_table_path_(key_table_path) {}

  // The network owns the evaluators, and so this instance: it is only borrowed.
  void SetSource(CStreetsNetDataSourceI& network, uint32_t cache_kilobytes);
  std::u16string_view speed_weight() const { return speed_weight_; }
  CStreetsNetDataSourceI* network() const { return network_; }

  // Null while the network is still opening its levels, and for good once setting up the helpers
  // and the cache failed. Memory that runs out while they are set up is thrown, and the next call
  // tries again.
  TrafficFeedCache* EnsureInitialized();
  bool HasFailed() const { return attempted_ && !cache_; }

 private:
  Counted<CDynamicTrafficReaderRefresher> refresher_;
  std::u16string speed_weight_;
  std::u16string key_table_path_;
  CStreetsNetDataSourceI* network_ = nullptr;
  uint64_t cache_bytes_ = 0;
  bool attempted_ = false;
  std::unique_ptr<TrafficFeedCache> cache_;
};

// Serves the edges of every level for one speed attribute.
class CDynamicTrafficEvaluatorFactory final : public CTDEvaluatorFactoryI, public CountedObject {
 public:
  explicit CDynamicTrafficEvaluatorFactory(Counted<CTrafficSpeedEvaluatorInstance> instance)
      : instance_(std::move(instance)) {}

  void SetSource(CStreetsNetDataSourceI& network, uint32_t cache_kilobytes) {
    instance_->SetSource(network, cache_kilobytes);
  }

  bool HasAttribute(std::u16string_view name, ElementKind kind) override;
  // Empty for another attribute or kind, or before SetSource.
  Counted<CTDWeightsEvalI> CreateEvaluator(uint32_t level, std::u16string_view name,
                                           CWeightsManagerI& weights,
                                           const Counted<CTimeZoneConverterI>& zones,
                                           ElementKind kind) override;

 private:
  Counted<CTrafficSpeedEvaluatorInstance> instance_;
};

Counted<CDynamicTrafficEvaluatorFactory> CreateDynamicTrafficEvaluatorFactory(
    Counted<CDynamicTrafficReaderRefresher> refresher, std::u16string_view speed_weight,
    std::u16string_view key_table_path);

}  // namespace jvx
