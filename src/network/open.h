#pragma once

#include <cstdint>

#include "base/counted.h"
#include "base/text_map.h"
#include "network/extensions.h"
#include "network/network.h"

namespace jvx {

class CKeyDecoderI;
class CSMBlockSetI;
class CSMLLDatabaseI;

// The entries of the open parameters.
constexpr uint32_t kDescriptionPathEntry = 1;  // required: a ".rs" or a ".rni" file
constexpr uint32_t kTurnWeightsPathEntry = 3;  // required, but may be empty
constexpr uint32_t kCacheSizeEntry = 4;        // 65536 unless it is a positive number
constexpr uint32_t kNoSectorCostsEntry = 5;    // any number but 0: turns are not priced by angle

struct NetworkSources {
  // The first level's table, which the caller has opened, and optionally a block set of it.
  Counted<CSMLLDatabaseI> streets;
  Counted<CSMBlockSetI> street_blocks = {};
  // For an XML description, when the caller has already loaded it.
  Counted<CNetworkDataDescriptor> description = {};
  // For the file names in a profile. Without one the names are paths.
  Counted<CKeyDecoderI> path_decoder = {};
  NetworkExtensions extensions = {};
};

// Opens a network with all its levels, or throws and leaves nothing behind. A missing entry or
// another kind of description is CNotSupportedException.
Counted<CStreetsNetDataSourceI> CreateStreetsNetDataSource(const CMyURLI& parameters,
                                                           const NetworkSources& sources);

}  // namespace jvx
