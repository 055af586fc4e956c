#pragma once

#include <cstdint>

#include "base/counted.h"
#include "network/level/level.h"

namespace jvx {

class CDistanceCalculatorI;
class CTimeZoneReaderI;

// Points on edges that may not be passed. They live in memory only.
class CNetworkBarriersCollectionI {
 public:
  virtual ~CNetworkBarriersCollectionI() = default;

  // Blocks both directions, on every level, `position` percent along the stored shape of a record
  // of the first level's table. False when the record has no edge.
  virtual bool AddBarrier(uint32_t record_id, float position, uint32_t id) = 0;
  // False when no barrier has that id.
  virtual bool RemoveBarrier(uint32_t id) = 0;
  virtual void ClearBarriers() = 0;
};

// An open network. A level or a cursor that is held keeps all of it alive. A network and everything
// that comes from it belong to one thread at a time.
class CStreetsNetDataSourceI {
 public:
  virtual ~CStreetsNetDataSourceI() = default;

  // At least 1.
  virtual uint32_t GetLevelCount() const = 0;
  // Empty for an index out of range.
  virtual Counted<CNetworkLevelI> GetLevel(uint32_t index) = 0;
  // The same without a count: it lives as long as the network.
  virtual CNetworkLevelI* BorrowLevel(uint32_t index) = 0;

  virtual TurnsFileKind GetTurnsFileKind() const = 0;
  virtual Counted<CNetworkBarriersCollectionI> GetBarriers() = 0;
  // Either may be empty.
  virtual Counted<CDistanceCalculatorI> GetDistanceCalculator() const = 0;
  virtual Counted<CTimeZoneReaderI> GetTimeZoneReader() const = 0;

  // Whether the first level has traffic data.
  virtual bool HasTimeDependentData() const = 0;
  // Needed after a working road-group speed has changed.
  virtual void FlushCaches() = 0;
  // How often FlushCaches has been called: a value that the levels computed before the count last
  // changed may be out of date.
  virtual uint32_t GetFlushCount() const = 0;
};

}  // namespace jvx
