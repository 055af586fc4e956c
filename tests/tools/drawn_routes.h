// Routes of jvxhost on networks that the test kit draws and writes: the arguments of a route
// between two streets, speeds by the hour, and a drawn network with a live feed.

#pragma once

#include <filesystem>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "kit/network/drawing.h"
#include "kit/network/model.h"
#include "kit/network/writer.h"
#include "kit/temp_folder.h"
#include "tools/program.h"

namespace tools_test {

// The arguments of a route, as JSON, between the middles of two streets of a drawn network that
// the kit wrote into `folder`, with further options.
inline std::vector<std::string> RouteBetween(const std::filesystem::path& folder,
                                             const kit::NetworkModel& model, std::string_view from,
                                             std::string_view to,
                                             std::initializer_list<std::string> options = {}) {
  std::vector<std::string> arguments = {"route",
                                        folder.string(),
                                        "town",
                                        "--from",
                                        std::to_string(model.StreetNumber(from)) + ":0.5",
                                        "--to",
                                        std::to_string(model.StreetNumber(to)) + ":0.5",
                                        "--json"};
  arguments.insert(arguments.end(), options);
  return arguments;
}

// The model with speeds by the hour, each street's own at every hour: a network has "TrafficTime"
// by them with or without a feed, and its routes are the ones by the stored speeds.
inline kit::NetworkModel WithHourlySpeeds(kit::NetworkModel model) {
  for (kit::Street& street : model.streets) {
    street.hourly_speeds.assign(
        24, street.speed.value_or(model.kind_speeds[static_cast<size_t>(street.kind)]));
  }
  return model;
}

// A drawn network, A---B---C unless another is given, whose live feed is the folder `feed`, which
// each case writes anew. The feed's keys are the directed edges: of A---B---C, 0 and 1 along and
// against AB, 2 and 3 BC.
struct FedNetwork {
  explicit FedNetwork(kit::NetworkModel model = kit::DrawNetwork("A---B---C"))
      : network(std::move(model)) {
    const std::u16string url = kit::WindowsPath(feed);
    kit::WriteNetwork(folder.path(), network,
                      {.feed = kit::FolderFeed(std::string(url.begin(), url.end()))});
  }
  // From the middle of AB to the middle of BC by the live speeds, at noon of a Monday.
  std::vector<std::string> RouteArguments() const {
    return RouteBetween(folder.path(), network.model(), "AB", "BC",
                        {"--cost", "TrafficTime", "--at", "2024-01-08T12:00:00"});
  }
  Outcome Route() const { return RunProgram(JVXHOST, RouteArguments()); }
  // What a failed route says.
  std::string Failure(const std::string& message) const {
    return "jvxhost: cannot route on " + folder.path().string() + "/town: " + message;
  }

  const kit::TempFolder scratch;
  const std::filesystem::path feed = scratch / "feed";
  const kit::TempFolder folder;
  const kit::Network network;
};

}  // namespace tools_test
