// The engine objects behind an attribute whose parameters are road-group speeds.

#pragma once

#include "base/counted.h"
#include "network/network.h"
#include "network/road_groups/road_groups.h"

namespace jvx {

struct SpeedTableLinks {
  Counted<CStreetsNetDataSourceI> network{};   // told when speeds change
  Counted<CRoadGroupsInfoEditorI> speeds{};    // the working speeds, which the host edits
  Counted<CRoadGroupsInfoI> default_speeds{};  // as stored
  Counted<CRoadGroupsComparer> comparer{};     // whether all speeds are still the stored ones

  bool has_tables() const { return speeds && default_speeds; }

  // After speeds were written: the network drops what it computed from the old ones.
  void NotifySpeedsChanged() const {
    if (network) network->FlushCaches();
    if (comparer) comparer->Compare();
  }
};

}  // namespace jvx
