// Time zones as the engine sees them. A zone id is the "TimeZoneID" weight of an element; a zone
// index is the position of that zone in the network's "timezones" table.

#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "base/counted.h"
#include "network/elements.h"

namespace jvx {

// The zone index of every element of a level without time zones.
constexpr uint32_t kNoTimeZone = 0xFFFFFFFF;

// The "timezones" table. Every answer is empty for a zone that it lacks.
class CTimeZoneReaderI {
 public:
  virtual ~CTimeZoneReaderI() = default;

  virtual uint32_t GetZoneCount() const = 0;
  virtual std::optional<uint32_t> FindZoneIndex(int32_t zone_id) const = 0;
  // The days that are added to UTC to get local time.
  virtual std::optional<double> GetShift(uint32_t zone) const = 0;
  virtual bool HasZoneNames() const = 0;
  // The text lives as long as the reader.
  virtual std::optional<std::u16string_view> GetZoneName(uint32_t zone) const = 0;
};

// Converts times by zone index. Empty for an unknown zone.
class CTimeConverterI {
 public:
  virtual ~CTimeConverterI() = default;

  virtual std::optional<double> LocalToUtc(uint32_t zone, double time) = 0;
  virtual std::optional<double> UtcToLocal(uint32_t zone, double time) = 0;
};

// Converts times at the elements of one level. An `element` is a junction, a directed edge or a
// turn; one whose zone is unknown throws ErrorCode::kBadValue.
class CTimeZoneConverterI {
 public:
  virtual ~CTimeZoneConverterI() = default;

  virtual double LocalToUtc(uint32_t element, ElementKind kind, double time) = 0;
  virtual double UtcToLocal(uint32_t element, ElementKind kind, double time) = 0;
  virtual uint32_t GetZoneIndex(uint32_t element, ElementKind kind) = 0;

  virtual bool HasZoneNames() const = 0;
  // Empty for an unknown zone. The text lives as long as the converter.
  virtual std::optional<std::u16string_view> GetZoneName(uint32_t zone) const = 0;

  virtual void SetTimeConverter(Counted<CTimeConverterI> converter) = 0;
  // Never empty.
  virtual Counted<CTimeConverterI> GetTimeConverter() = 0;
};

// Stands in for the converter of a level without time zones: every time stays as it is.
class CNullTimeZoneConverter final : public CTimeZoneConverterI,
                                     public CTimeConverterI,
                                     public CountedObject {
 public:
  double LocalToUtc(uint32_t, ElementKind, double time) override { return time; }
  double UtcToLocal(uint32_t, ElementKind, double time) override { return time; }
  uint32_t GetZoneIndex(uint32_t, ElementKind) override { return kNoTimeZone; }
  bool HasZoneNames() const override { return false; }
  std::optional<std::u16string_view> GetZoneName(uint32_t) const override { return std::nullopt; }
  void SetTimeConverter(Counted<CTimeConverterI>) override {}
  Counted<CTimeConverterI> GetTimeConverter() override { return Share<CTimeConverterI>(this); }

  std::optional<double> LocalToUtc(uint32_t, double time) override { return time; }
  std::optional<double> UtcToLocal(uint32_t, double time) override { return time; }
};

}  // namespace jvx
