/*
 * Collects the class lists of all groups and registers each entry with a class object made from
 * its create function.
 */
#include "host/objects/classes.h"

#include <list>

namespace host {

void RegisterHostClasses() {
  // The static's initializer runs once, even when threads race here. A list never moves its
  // registrations as more are added.
  static const std::list<ClassRegistration> kRegistrations = [] {
    std::list<ClassRegistration> registrations;
    for (const auto group :
         {CollectionClasses, DirectionsClasses, ExtensionClasses, GeometryClasses,
          GeoprocessingClasses, NameClasses, NetworkDescriptionClasses, SchemaClasses,
          SerializationClasses, SpatialReferenceClasses, TimeQueryClasses, TimeZoneClasses,
          TrafficClasses, WorkspaceClasses}) {
      for (const HostClass& entry : group()) {
        registrations.emplace_back(entry.clsid, MakeClassObject(entry.create));
      }
    }
    return registrations;
  }();
}

}  // namespace host
