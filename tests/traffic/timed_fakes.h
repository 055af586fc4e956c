// Stand-ins for the parts of a network that time-dependent evaluators ask.

#pragma once

#include <optional>
#include <string_view>

#include "base/counted.h"
#include "network/open_network.h"
#include "network/time/zones.h"
#include "network/weight_description.h"
#include "network/weights/manager.h"

namespace jvx {

class NoWeights : public CWeightsManagerI {
 public:
  uint32_t GetCount() const override { return 0; }
  const WeightDescription& Describe(uint32_t) const override { return description_; }
  Counted<CWeightsEvalI> CreateEvaluator(uint32_t) override { return nullptr; }

 private:
  WeightDescription description_;
};

// Local time is UTC plus one hour at every element.
class OneHourEast final : public CTimeZoneConverterI, public CountedObject {
 public:
  double LocalToUtc(uint32_t, ElementKind, double time) override { return time - 1.0 / 24; }
  double UtcToLocal(uint32_t, ElementKind, double time) override { return time + 1.0 / 24; }
  uint32_t GetZoneIndex(uint32_t, ElementKind) override { return 1; }
  bool HasZoneNames() const override { return false; }
  std::optional<std::u16string_view> GetZoneName(uint32_t) const override { return {}; }
  void SetTimeConverter(Counted<CTimeConverterI>) override {}
  Counted<CTimeConverterI> GetTimeConverter() override { return nullptr; }
};

// Opens a network with the evaluators of its time-dependent files and the converters of its zones.
OpenOptions TimedOptions();

}  // namespace jvx
