#include "netdataset/seen_network.h"

#include <algorithm>
#include <cstdio>
#include <iterator>

#include "netdataset/network_dataset.h"
#include "network/services/edge_source.h"
#include "platform/com/calls.h"
#include "plugin/dataset/dataset_helper.h"
#include "tools/jvxhost/route.h"

namespace jvx {
namespace {

void Append(std::string& text, const char* format, auto... values) {
  char line[160];
  std::snprintf(line, sizeof line, format, values...);
  text += line;
}

}  // namespace

void PushRoadGroupSpeeds(INetworkDataset& network, const Variant& speed) {
  const auto time =
      Ask(&network, &INetworkDataset::GetAttributeByName, u"Time").As<INetworkAttribute2>();
  const auto speeds = Ask(time, &INetworkAttribute2::GetParameters);
  if (!speeds || Ask(speeds, &IArray::GetCount) == 0) ThrowIfFailed(E_UNEXPECTED);
  for (int32_t i = 0; i < Ask(speeds, &IArray::GetCount); ++i) {
    ThrowIfFailed(
        Ask(speeds, &IArray::GetElement, i).As<INetworkAttributeParameter>()->PutValue(speed));
  }
  ThrowIfFailed(time->PushParameterValues());
}

ComPtr<JVXWorkspaceFactory> MakeNetworkWorkspaceFactory() {
  return MakeCom<JVXWorkspaceFactory>(
      DatasetMakers{.table = OpenTableDataset, .network = [](const NetworkDatasetRequest& request) {
                      return OpenNetworkDataset(request, StandardNetworkServices());
                    }});
}

std::string SeeStars(INetworkDataset& network) {
  const auto query = ComPtr<INetworkDataset>(&network).As<INetworkQuery>();
  const auto star = Ask(query, &INetworkQuery::CreateForwardStar).As<INetworkForwardStarEx>();
  const auto adjacencies = Ask(query, &INetworkQuery::CreateForwardStarAdjacencies);
  const auto length = Ask(Ask(&network, &INetworkDataset::GetAttributeByName, u"Length"),
                          &INetworkAttribute::GetID);
  const auto far = Ask(query, &INetworkQuery::CreateNetworkElement,
                       static_cast<int32_t>(NetworkElementType::kJunction));
  const auto edge = Ask(query, &INetworkQuery::CreateNetworkElement,
                        static_cast<int32_t>(NetworkElementType::kEdge))
                        .As<INetworkEdge2>();
  std::string seen;
  const auto junctions = Ask(query, &INetworkQuery::QueryElementsByType,
                             static_cast<int32_t>(NetworkElementType::kJunction));
  while (const auto junction = Ask(junctions, &IEnumNetworkElement::Next)) {
    ThrowIfFailed(star->QueryAdjacencies(junction.get(), nullptr, nullptr, adjacencies.get()));
    const uint32_t eid = Ask(junction, &INetworkElement::GetEID);
    Append(seen, "%u:", eid);
    for (uint32_t i = 0, count = Ask(adjacencies, &INetworkForwardStarAdjacencies::GetCount);
         i < count; ++i) {
      double from = 0;
      double to = 0;
      VARIANT_BOOL stop = VARIANT_FALSE;
      ThrowIfFailed(adjacencies->QueryEdge(static_cast<int32_t>(i), edge.get(), &from, &to));
      ThrowIfFailed(adjacencies->QueryToJunction(static_cast<int32_t>(i), far.get(), &stop));
      Variant value;
      ThrowIfFailed(edge->GetAttributeValueOfPart(from, to, length, value.Put()));
      Append(seen, " %u/%d %.6g-%.6g %.9g >%u%s", Ask(edge, &INetworkElement::GetEID),
             Ask(edge, &INetworkEdge::GetDirection), from, to, value.ToDouble(),
             Ask(far, &INetworkElement::GetEID), stop != VARIANT_FALSE ? "!" : "");
    }
    seen += '\n';
  }
  return seen;
}

std::vector<std::string> SeeRoutes(host::Workspace& workspace, uint32_t streets, uint32_t trips) {
  std::vector<std::string> seen;
  // The first two meet stored turns, and upper edges whose streets are found by junction, on the
  // small networks of the tests.
  constexpr uint32_t kTrips[] = {11, 7, 5, 3, 8, 6, 0, 1};
  for (uint32_t i = 0; i < std::min<uint32_t>(trips, std::size(kTrips)); ++i) {
    const uint32_t trip = kTrips[i];
    for (const bool hierarchy : {false, true}) {
      const jvxhost::RouteResult route = jvxhost::FindRoute(
          workspace, {.network = u"town",
                      .from = {.street = trip * 7 % streets, .position = 0.3},
                      .to = {.street = (trip * 13 + 5) % streets, .position = 0.6},
                      .cost = u"Time",
                      .restrictions = std::vector<std::u16string>{u"OneWay", u"TurnRestriction"},
                      .hierarchy = hierarchy});
      std::string& line = seen.emplace_back();
      Append(line, "%.9g:", route.total.value_or(-1));
      for (const jvxhost::RouteStreet& street : route.streets) {
        Append(line, " %u %.6g-%.6g", street.id, street.from, street.to);
      }
    }
  }
  return seen;
}

}  // namespace jvx
