// Live traffic for a network dataset: a ".rtt" file beside the network description names the feed,
// and the dataset then has three live speed attributes over it.
//
//   <RealtimeTraffic Url="\\server\feed\"/>                      a folder feed; so does
//   <RealtimeTrafficDirectory Url="..."/>
//   <RealtimeTrafficGPService ConnectionPropertiesFile="server.ags" ServiceName="Traffic"
//                             TaskName="GetFeedFolder"/>          a feed served by a task

#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/api/traffic.h"
#include "traffic/live/dynamic_evaluators.h"
#include "traffic/live_factory.h"

namespace jvx {

inline constexpr std::array<std::u16string_view, 3> kLiveSpeedAttributes = {
    u"StaticSpeed", u"BaselineTrafficSpeed", u"AverageTrafficSpeed"};

// Empty without the file, or for another root element. Throws CIMException kNotFound for a file
// that cannot be read, kXml for one that does not parse, kCheckFailed for a missing root element or
// attribute, and ComError for what the host's feed objects refuse.
ComPtr<ITrafficFeed> ReadRealtimeTrafficConfig(std::u16string_view description_path);

// The href of the description's table "traffickey". Throws as the description's Load does.
std::optional<std::u16string> FindTrafficKeyTable(std::u16string_view description_path);

struct RealtimeTraffic {
  ComPtr<ITrafficFeed> feed;
  // Its holder's window is what the dataset's traffic-window query moves.
  Counted<CDynamicTrafficReaderRefresher> refresher;
  // One for each of kLiveSpeedAttributes, in that order, for the network's real-time evaluator
  // factory to lay over the time-dependent files.
  CDynamicAttributesCollection attributes = {};
  // The factories of `attributes`.
  std::vector<Counted<CDynamicTrafficEvaluatorFactory>> factories = {};

  // Adds the live speed attribute of that name.
  void AddSpeedAttribute(std::u16string_view name, std::u16string_view key_table_path);
  // For the network's maker of evaluator factories, before the levels ask for evaluators.
  void SetSource(CStreetsNetDataSourceI& network, uint32_t cache_kilobytes) const;
};

// Empty when the description has no live traffic.
std::optional<RealtimeTraffic> SetUpRealtimeTraffic(std::u16string_view description_path);

}  // namespace jvx
