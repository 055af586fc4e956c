// The time zones of a level's elements. An element's zone id is its "TimeZoneID" weight; the
// network's "timezones" table turns that into a zone index, at which a replaceable time converter
// works. By default the converter adds the fixed shift of the zone.

#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "base/counted.h"
#include "network/time/zones.h"

namespace jvx {

class CNetDataSourceI;
class CWeightsEvalI;
class CWeightsManagerI;

// Adds the "shift" of the zone's row.
class CTimeConverter : public CTimeConverterI {
 public:
  explicit CTimeConverter(Counted<CTimeZoneReaderI> zones) : zones_(std::move(zones)) {}

  std::optional<double> LocalToUtc(uint32_t zone, double time) override;
  std::optional<double> UtcToLocal(uint32_t zone, double time) override;

 private:
  Counted<CTimeZoneReaderI> zones_;
};

// The zone ids of a level's edges, of its turns (from the second weights source) and of its
// junctions (those of their first edges). What cannot be read is thrown; an element without a
// zone throws kBadValue.
class CTimeZoneIdProvider {
 public:
  // Empty when the edges lack the weight "TimeZoneID". `level` outlives the provider.
  static std::optional<CTimeZoneIdProvider> Create(CNetDataSourceI& level,
                                                   CWeightsManagerI& edge_weights,
                                                   CWeightsManagerI* turn_weights);

  int32_t GetZoneId(uint32_t element, ElementKind kind);

 private:
  CTimeZoneIdProvider(CNetDataSourceI& level, Counted<CWeightsEvalI> edges,
                      Counted<CWeightsEvalI> turns)
      : level_(&level), edges_(std::move(edges)), turns_(std::move(turns)) {}

  CNetDataSourceI* level_;
  Counted<CWeightsEvalI> edges_;
  Counted<CWeightsEvalI> turns_;  // may be empty
};

class CTimeZoneConverter : public CTimeZoneConverterI, public CountedObject {
 public:
  CTimeZoneConverter(CTimeZoneIdProvider ids, Counted<CTimeZoneReaderI> zones);

  double LocalToUtc(uint32_t element, ElementKind kind, double time) override;
  double UtcToLocal(uint32_t element, ElementKind kind, double time) override;
  uint32_t GetZoneIndex(uint32_t element, ElementKind kind) override;
  bool HasZoneNames() const override { return zones_->HasZoneNames(); }
  std::optional<std::u16string_view> GetZoneName(uint32_t zone) const override {
    return zones_->GetZoneName(zone);
  }
  void SetTimeConverter(Counted<CTimeConverterI> converter) override;
  Counted<CTimeConverterI> GetTimeConverter() override { return converter_; }

 private:
  CTimeZoneIdProvider ids_;
  Counted<CTimeZoneReaderI> zones_;
  Counted<CTimeConverterI> converter_;
};

// The converter of a level, or empty for a level without "TimeZoneID". For the network's open.
Counted<CTimeZoneConverterI> CreateLevelZoneConverter(CNetDataSourceI& level,
                                                      CWeightsManagerI& edge_weights,
                                                      CWeightsManagerI& turn_weights,
                                                      const Counted<CTimeZoneReaderI>& zones);

}  // namespace jvx
