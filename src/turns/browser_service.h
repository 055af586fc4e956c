// Decides whether a browser that the recognizer has found is the wanted turn, and gives its record.

#pragma once

#include <cstdint>

#include "base/counted.h"
#include "network/turn/record.h"
#include "turns/browser.h"

namespace jvx {

class CTurnService;

// A turn by its edges, each on its level. kNoEdge stands for any edge.
struct WantedTurn {
  uint32_t to_level = 0;
  DirectedEdge last_edge = kNoEdge;
  uint32_t via_level = 0;
  DirectedEdge second_edge = kNoEdge;
  uint32_t from_level = 0;
  DirectedEdge first_edge = kNoEdge;
};

// What cannot be read is thrown.
class CCTBrowserServiceI {
 public:
  virtual ~CCTBrowserServiceI() = default;

  virtual void SetOptions(const WantedTurn& wanted) = 0;
  // The browser of the wanted turn, on the level that stores it; empty when this is not that turn.
  virtual Counted<CCTBrowserI> Browse(Counted<CCTBrowserI> browser) = 0;
  // The browser of the same turn's other twin.
  virtual Counted<CCTBrowserI> GetReverseBrowser(Counted<CCTBrowserI> browser) = 0;
  virtual TurnRecord GetRecord(CCTBrowserI& browser) = 0;
};

// Over the turn data of a network, which the turn service keeps open.
Counted<CCTBrowserServiceI> MakeBrowserService(Counted<CTurnService> turns);
// For a network whose turns have no element ids: every browser matches, and its record has no row.
Counted<CCTBrowserServiceI> MakeLegacyBrowserService();

}  // namespace jvx
