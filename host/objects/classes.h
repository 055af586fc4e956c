// The classes that the host serves by identifier.

#pragma once

#include <vector>

#include "platform/com/activation.h"

namespace host {

// Enters them all in the class table, once for the process.
void RegisterHostClasses();

struct HostClass {
  GUID clsid;
  CreateInstanceFunction create;
};

// Each is defined beside its classes.
std::vector<HostClass> CollectionClasses();
std::vector<HostClass> DirectionsClasses();
std::vector<HostClass> ExtensionClasses();
std::vector<HostClass> GeometryClasses();
std::vector<HostClass> GeoprocessingClasses();
std::vector<HostClass> NameClasses();
std::vector<HostClass> NetworkDescriptionClasses();
std::vector<HostClass> SchemaClasses();
std::vector<HostClass> SerializationClasses();
std::vector<HostClass> SpatialReferenceClasses();
std::vector<HostClass> TimeQueryClasses();
std::vector<HostClass> TimeZoneClasses();
std::vector<HostClass> TrafficClasses();
std::vector<HostClass> WorkspaceClasses();

}  // namespace host
