// Time conversion with daylight saving, for networks whose "timezones" table names its zones. The
// host's time-zone service gives each zone's rules; from them the converter works out the moments
// at which a zone's offset changes, and keeps for each zone and direction the last few intervals
// of constant offset.

#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "base/counted.h"
#include "host/api/time_zones.h"
#include "network/time/zones.h"
#include "platform/com/com_ptr.h"

namespace jvx {

// Converts by zone index. Zone index 0 is never converted.
class CComTimeZoneConverterI {
 public:
  virtual ~CComTimeZoneConverterI() = default;

  virtual HRESULT LocalToUtc(uint32_t zone, double time, double* out) = 0;
  virtual HRESULT UtcToLocal(uint32_t zone, double time, double* out) = 0;
};

// Where the zones have no names: every time stays as it is.
class CNullComTimeZoneConverter : public CComTimeZoneConverterI {
 public:
  HRESULT LocalToUtc(uint32_t, double time, double* out) override;
  HRESULT UtcToLocal(uint32_t, double time, double* out) override;
};

// For one thread at a time: a conversion may change the caches.
class CComTimeZoneConverter : public CComTimeZoneConverterI {
 public:
  // The number of intervals that each zone keeps for each direction.
  static constexpr size_t kCachedIntervals = 4;

  // Asks the host's service for every zone of the reader by name. A zone whose name the service
  // does not know is kept, and fails each conversion with E_INVALIDARG.
  HRESULT Initialize(const CTimeZoneReaderI& zones);

  HRESULT LocalToUtc(uint32_t zone, double time, double* out) override {
    return ConvertZoneTime(zone, Direction::kLocalToUtc, time, out);
  }
  HRESULT UtcToLocal(uint32_t zone, double time, double* out) override {
    return ConvertZoneTime(zone, Direction::kUtcToLocal, time, out);
  }

 private:
  enum class Direction { kUtcToLocal = 0, kLocalToUtc = 1 };

  // Intervals [start, end) of one time scale and the days added to a time inside, newest first.
  // A time at a change of offset is found on the later side of it, also where it comes out a
  // rounding step short of the change.
  class ZoneIntervalCache {
   public:
    std::optional<double> Convert(double time) const;
    // Drops the oldest entry when the cache is full.
    void AddZoneInterval(double start, double end, double shift);

   private:
    struct Entry {
      double start;
      double end;
      double shift;  // days
    };
    std::array<Entry, kCachedIntervals> entries_ = {};
    size_t count_ = 0;
  };

  struct Transition {
    double date;  // local
    int32_t offset_minutes;
  };

  struct Zone {
    ComPtr<ITimeZoneInfo> info;  // empty for a name that the host did not know
    std::array<ZoneIntervalCache, 2> caches;
  };

  HRESULT ConvertZoneTime(uint32_t zone, Direction direction, double time, double* out);
  HRESULT ComputeZoneTransitions(Zone& zone, Direction direction, double time);
  HRESULT BuildZoneTransitions(ITimeZoneInfo& zone, int32_t first_year, int32_t last_year);
  HRESULT AddYear(ITimeZoneRule& rule, int32_t year);

  std::vector<Zone> zones_;
  std::vector<Transition> transitions_;
};

// Serves a level's converter through either of the above.
class CComTimeConverter : public CTimeConverterI {
 public:
  explicit CComTimeConverter(Counted<CComTimeZoneConverterI> zones) : zones_(std::move(zones)) {}

  std::optional<double> LocalToUtc(uint32_t zone, double time) override;
  std::optional<double> UtcToLocal(uint32_t zone, double time) override;

 private:
  Counted<CComTimeZoneConverterI> zones_;
};

class CStreetsNetDataSourceI;

Counted<CTimeConverterI> CreateComTimeConverter(Counted<CComTimeZoneConverterI> zones);

// Gives every level of a network with a "timezones" table the converter of the host's rules, or,
// when the zones have no names, one that converts nothing. E_FAIL for a level without zones;
// S_OK, and nothing done, for a network without the table.
HRESULT UseComTimeZones(CStreetsNetDataSourceI& network);

// The local date of a transition in `year`; empty for a month that does not exist.
std::optional<double> TransitionRuleToDate(const TimeZoneTransition& rule, int32_t year);

}  // namespace jvx
