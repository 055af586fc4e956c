// What a network takes from the layers above it. Its creator hands in the makers, which are called
// only during the open of an XML description; where one is left out, the network does without.

#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

#include "base/counted.h"

namespace jvx {

class CNetworkDataDescriptor;
class CNetworkLevelI;
class CStreetsNetDataSourceI;
class CTDEvaluatorFactoryI;
class CTimeZoneConverterI;
class CTimeZoneReaderI;
class CTurnsIndexI;
class CWeightsManagerI;

// An open turns file. The engine does not look into an index; its levels only pass them on.
class CTurnsDatabaseI {
 public:
  virtual ~CTurnsDatabaseI() = default;

  virtual uint32_t GetLevelCount() const = 0;
  // A `level` must be below the count.
  virtual CTurnsIndexI& GetIndex(uint32_t level) = 0;
  virtual uint32_t GetRowCount(uint32_t level) const = 0;
  virtual void FlushSections(uint32_t level) = 0;
};

// The network owns what the makers give, so none of it may count the network or a level. It may
// keep plain references to them, to be used once the open is over.
struct NetworkExtensions {
  // Empty when the file is missing or cannot be read.
  std::function<Counted<CTurnsDatabaseI>(std::u16string_view path)> open_turns = {};

  // Called for each level of a network with time zones, when only its stored weights are known.
  // Empty for a level without "TimeZoneID".
  std::function<Counted<CTimeZoneConverterI>(CNetworkLevelI& level, CWeightsManagerI& edge_weights,
                                             CWeightsManagerI& turn_weights,
                                             const Counted<CTimeZoneReaderI>& zones)>
      create_zone_converter = {};

  // The factory over the time-dependent files and the creator's dynamic attributes. Called once,
  // before any level is opened.
  std::function<Counted<CTDEvaluatorFactoryI>(const CNetworkDataDescriptor& description,
                                              CStreetsNetDataSourceI& network,
                                              uint32_t cache_kilobytes)>
      create_evaluator_factory = {};
};

}  // namespace jvx
