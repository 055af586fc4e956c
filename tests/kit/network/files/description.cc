/*
 * Builds the XML document of a network description as a tree of elements and turns it into text at
 * the end. Small helpers make lists of tables, parameters and fields, which NetworkBlock and
 * DirectionsBlock put together in a fixed order. Most optional lists are left out when empty,
 * whereas the sources and the hierarchy are written in any case.
 */
#include "kit/network/files/description.h"

#include "kit/network/files/xml.h"

namespace kit {
namespace {

using Pairs = NetworkDescription::Pairs;

// Each pair becomes one item, its key in the attribute called first and its value in the one
// called second. The order of the pairs is kept.
XmlElement List(const char* name, const Pairs& pairs, const char* item, const char* first,
                const char* second) {
  XmlElement list = {name};
  for (const auto& [key, value] : pairs) {
    list.children.push_back({item, {{first, key}, {second, value}}});
  }
  return list;
}

XmlElement Tables(const char* name, const Pairs& tables) {
  return List(name, tables, "jvx:TableDef", "id", "href");
}

XmlElement Parameters(const char* name, const Pairs& parameters) {
  return List(name, parameters, "jvx:Param", "name", "value");
}

XmlElement Attributes(const std::vector<NetworkDescription::FieldDef>& definitions) {
  XmlElement fields = {"jvx:Fields"};
  // These names bind by position, so they must follow the order of the members of FieldDef; a swap
  // there would mix up the attributes here.
  for (const auto& [name, type, value, units, usage] : definitions) {
    fields.children.push_back({"jvx:FieldDef",
                               {{"name", name},
                                {"type", type},
                                {"value", value},
                                {"units", units},
                                {"usagetype", usage}}});
  }
  return {"net:Attributes", {}, {fields}};
}

void AddUnlessEmpty(XmlElement& parent, const XmlElement& child) {
  // Looks at the children only: an element with attributes but no children is dropped as well.
  if (!child.children.empty()) parent.children.push_back(child);
}

XmlElement NetworkBlock(const NetworkDescription& description) {
  XmlElement hierarchy = {"net:Hierarchy"};
  for (const auto& [path, parameters, fields] : description.levels) {
    // Counted before the level is added, so the first gets 1 and the next 2.
    const std::string order = std::to_string(hierarchy.children.size() + 1);
    hierarchy.children.push_back({"net:Level",
                                  {{"order", order}, {"href", path}},
                                  {Parameters("net:Params", parameters), Attributes(fields)}});
  }
  XmlElement domains = {"net:TimeDomains"};
  for (const auto& [attribute, path, element] : description.time_domains) {
    domains.children.push_back(
        {"net:TimeDomain", {{"attribute", attribute}, {"elementtype", element}, {"href", path}}});
  }

  XmlElement block = {"net:Network", {{"version", "1.0"}}};
  block.children.push_back(Tables("net:Sources", description.sources));
  AddUnlessEmpty(block, Tables("net:Tables", description.tables));
  block.children.push_back(hierarchy);
  AddUnlessEmpty(block, domains);
  // Tested on the fields themselves, since Attributes() puts an element for the fields inside even
  // when there are none.
  if (!description.junction_fields.empty()) {
    block.children.push_back({"net:Junctions", {}, {Attributes(description.junction_fields)}});
  }
  return block;
}

XmlElement DirectionsBlock(const NetworkDescription::Directions& directions) {
  XmlElement landmarks = {"dd:Landmarks"};
  for (const auto& [type, parameters] : directions.landmarks) {
    landmarks.children.push_back(Parameters("dd:Landmark", parameters));
    // Parameters() sets no attributes, so the type is added to the element just appended.
    landmarks.children.back().attributes = {{"type", type}};
  }
  // Written even when the directions are empty, then with its version alone.
  XmlElement block = {"dd:DrivingDirections", {{"version", "1.0"}}};
  AddUnlessEmpty(block, Tables("dd:Tables", directions.tables));
  AddUnlessEmpty(block, Parameters("dd:AttributesMapping", directions.attributes));
  AddUnlessEmpty(block, Parameters("dd:JunctionAttributesMapping", directions.junction_attributes));
  AddUnlessEmpty(block, landmarks);
  AddUnlessEmpty(
      block, List("dd:RoadGroups", directions.road_groups, "dd:RoadGroupDef", "groupid", "filter"));
  return block;
}

}  // namespace

std::string Encode(const NetworkDescription& description) {
  // Declares the three prefixes that the element names below use; without them the document would
  // not be valid for a reader that knows namespaces.
  const XmlElement root = {
      "net:Routing",
      {{"xmlns:net", "urn:jvx:net"}, {"xmlns:jvx", "urn:jvx:jvx"}, {"xmlns:dd", "urn:jvx:dd"}},
      {NetworkBlock(description), DirectionsBlock(description.directions)}};
  return root.Document();
}

}  // namespace kit
