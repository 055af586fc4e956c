// What a host sees of a network through its interfaces, as text, so that two readings compare.

#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "host/api/network_dataset.h"
#include "host/objects/workspace.h"
#include "platform/com/activation.h"
#include "platform/com/object.h"
#include "plugin/workspace/factory.h"

namespace jvx {

// A workspace factory that opens tables and networks with the standard services.
ComPtr<JVXWorkspaceFactory> MakeNetworkWorkspaceFactory();

// The library's class T, served to the host as the library serves it, for as long as the
// registration lives: the dataset makes such objects through the host.
template <typename T>
ClassRegistration ServeLibraryClass() {
  return ClassRegistration(*T::kIdentity.clsid, MakeClassObject(CreateComObject<T>));
}

// Puts `speed` as every road-group speed of the network's "Time", or the stored ones for null, and
// pushes them. The library's parameter classes must be served. Throws ComError.
void PushRoadGroupSpeeds(INetworkDataset& network, const Variant& speed);

// What the host is told of the network: its attributes with their parameters, its sources with
// their directions, its counts of elements and turns, its feature classes and the settings of its
// data element. Throws ComError.
std::string SeeDescription(INetworkDataset& network);

// The coordinate system of the network and of each of its feature classes. Throws ComError.
std::string SeeCoordinateSystems(INetworkDataset& network);

// Every junction's forward star: its edges with their stretch, length and far junction. Throws
// ComError.
std::string SeeStars(INetworkDataset& network);

// Routes of the network "town" by time, which counts the turns and keeps to their restrictions,
// between streets below `streets`: for each of up to eight trips one on level 0, then one through
// the levels. A longer list begins with a shorter one. Throws ComError.
std::vector<std::string> SeeRoutes(host::Workspace& workspace, uint32_t streets,
                                   uint32_t trips = 6);

}  // namespace jvx
