#include "traffic/live/dynamic_evaluators.h"

#include <exception>

#include "base/exception.h"
#include "base/text/compare.h"
#include "network/level/level.h"
#include "network/time/zones.h"
#include "platform/com/com_error.h"
#include "traffic/live/network_helpers.h"

namespace jvx {
namespace {

// Live values may change every quarter of an hour.
constexpr uint32_t kLiveTimeStep = 900;

// Memory that runs out is no fault of the feed or the network: it fails the call that needs it.
bool IsOutOfMemory(const std::exception& failure) {
  if (const auto* com = dynamic_cast<const ComError*>(&failure)) {
    return com->result() == E_OUTOFMEMORY;
  }
  return ErrorOf(failure).code() == ErrorCode::kOutOfMemory;
}

// What `step` answers, or `otherwise` where the feed or the network fails it. Memory running out
// is thrown.
template <typename Result, typename Step>
Result OrOnFailure(Result otherwise, Step&& step) {
  try {
    return step();
  } catch (const std::exception& failure) {
    if (IsOutOfMemory(failure)) throw;
  } catch (...) {
  }
  return otherwise;
}

class CDynamicWeightsEval final : public CTDWeightsEvalI, public CountedObject {
 public:
  // The level owns this evaluator, and with it the zone converter and the instance.
  CDynamicWeightsEval(Counted<CTrafficSpeedEvaluatorInstance> instance, uint32_t level,
                      CTimeZoneConverterI* zones)
      : instance_(std::move(instance)), level_(level), zones_(zones) {}

  TimedValue Evaluate(uint32_t element, TDQueryTime when) override {
    const TimedValue none = {.no_value = true};
    TrafficFeedCache* cache = instance_->EnsureInitialized();
    if (!cache) return none;
    // A failure of the feed or the network leaves this one call without a value.
    return OrOnFailure(none, [&] {
      const bool local = when.kind == QueryTimeKind::kLocal && zones_;
      const double utc =
          local ? zones_->LocalToUtc(element, ElementKind::kEdge, when.time) : when.time;
      if (cache->IsBehindFeed()) cache->OnTrafficFeedTime();
      if (!cache->has_feed_data()) return none;
      const TrafficLookup found =
          cache->GetEdgeValue(EdgeKeyOf(element, level_), DirectionOf(element), utc);
      if (found.status != TrafficLookupStatus::kValue || !(found.value > 0)) return none;
      TimedValue answer = {.value = found.value,
                           .valid_from = found.valid_from,
                           .valid_to = found.valid_to,
                           .sources = kLiveSource};
      if (local) answer.valid_from = ToLocal(element, answer.valid_from);
      if (local) answer.valid_to = ToLocal(element, answer.valid_to);
      return answer;
    });
  }

  uint32_t GetEdgeFlags(uint32_t element) override {
    TrafficFeedCache* cache = instance_->EnsureInitialized();
    if (!cache) return 0;
    return OrOnFailure(0u, [&] {
      return cache->HasDynamicValue(EdgeKeyOf(element, level_), DirectionOf(element)) ? kLiveSource
                                                                                      : 0u;
    });
  }

  void ResetCaches() override {}
  uint32_t GetTimeStep() override { return kLiveTimeStep; }
  // Asked while the network opens, too, before the instance can know.
  bool HasData() override {
    instance_->EnsureInitialized();
    return !instance_->HasFailed();
  }

 private:
  // Open ends stay open.
  double ToLocal(uint32_t element, double time) const {
    if (time == kUnboundedTime || time == -kUnboundedTime) return time;
    return zones_->UtcToLocal(element, ElementKind::kEdge, time);
  }

  Counted<CTrafficSpeedEvaluatorInstance> instance_;
  uint32_t level_;
  CTimeZoneConverterI* zones_;
};

}  // namespace

void CTrafficSpeedEvaluatorInstance::SetSource(CStreetsNetDataSourceI& network,
                                               uint32_t cache_kilobytes) {
  network_ = &network;
  cache_bytes_ = uint64_t{cache_kilobytes} * 1024;
}

TrafficFeedCache* CTrafficSpeedEvaluatorInstance::EnsureInitialized() {
  if (cache_ || attempted_ || !network_) return cache_.get();
  for (uint32_t level = 0; level < network_->GetLevelCount(); ++level) {
    if (!network_->BorrowLevel(level)) return nullptr;
  }
  // Memory is tried again by the next call; any other failure leaves the attribute without live
  // values for good.
  cache_ = OrOnFailure(std::unique_ptr<TrafficFeedCache>(), [&] {
    TrafficHelpers helpers = {
        .keys = MakeTrafficKeyEvaluator(*network_),
        .speeds = MakeSpeedEvaluator(*network_, speed_weight_),
        .hyperedges = MakeHyperEdgeHelper(*network_),
        .extended_keys = std::make_unique<CJVXNetExtendedTrafficKeyTable>(key_table_path_)};
    return std::make_unique<TrafficFeedCache>(refresher_->holder(), std::move(helpers),
                                              cache_bytes_);
  });
  attempted_ = true;
  return cache_.get();
}

bool CDynamicTrafficEvaluatorFactory::HasAttribute(std::u16string_view name, ElementKind kind) {
  return kind == ElementKind::kEdge && EqualsNoCase(name, instance_->speed_weight());
}

Counted<CTDWeightsEvalI> CDynamicTrafficEvaluatorFactory::CreateEvaluator(
    uint32_t level, std::u16string_view name, CWeightsManagerI&,
    const Counted<CTimeZoneConverterI>& zones, ElementKind kind) {
  if (!HasAttribute(name, kind) || !instance_->network()) return nullptr;
  return MakeCounted<CDynamicWeightsEval>(instance_, level, zones.get());
}

Counted<CDynamicTrafficEvaluatorFactory> CreateDynamicTrafficEvaluatorFactory(
    Counted<CDynamicTrafficReaderRefresher> refresher, std::u16string_view speed_weight,
    std::u16string_view key_table_path) {
  return MakeCounted<CDynamicTrafficEvaluatorFactory>(MakeCounted<CTrafficSpeedEvaluatorInstance>(
      std::move(refresher), speed_weight, key_table_path));
}

}  // namespace jvx
