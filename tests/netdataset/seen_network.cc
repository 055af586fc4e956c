/*
 * Reads a network dataset through the interfaces that a host uses and writes the answers as text.
 * Each function that gives text builds it in local strings, which the helpers extend by reference
 * through Append, so the order of the calls is the order of the output and nothing is kept here
 * between calls. SeeCoordinateSystems, SeeDescription and SeeStars ask the dataset itself, while
 * SeeRoutes goes through the workspace and finds whole routes. PushRoadGroupSpeeds is the one that
 * sets values in the network.
 */
#include "netdataset/seen_network.h"

#include <algorithm>
#include <cstdio>
#include <iterator>

#include "base/text/conversion.h"
#include "host/api/network_description.h"
#include "netdataset/network_dataset.h"
#include "network/services/edge_source.h"
#include "platform/com/calls.h"
#include "plugin/dataset/dataset_helper.h"
#include "tools/jvxhost/route.h"

namespace jvx {
namespace {

// Values pass through C varargs, so each must match its format: hence the casts of scoped enums to
// int32_t and the c_str() calls, whose temporary strings live until the call ends. The buffer
// limits one piece to 255 characters.
void Append(std::string& text, const char* format, auto... values) {
  char line[256];
  std::snprintf(line, sizeof line, format, values...);
  text += line;
}

std::string Utf8(std::u16string_view text) { return ToUtf8(text); }

// Empty and null values read alike, text is given as it is, and the rest goes through a double at
// nine significant digits, so that 0.1 + 0.2 reads 0.3. The 32 bytes hold even a number as long as
// -1.23456789e-308.
std::string ValueText(const Variant& value) {
  switch (value.vt) {
    case VT_EMPTY:
    case VT_NULL:
      return "none";
    case VT_BSTR:
      return Utf8(value.text());
    default:
      char number[32];
      std::snprintf(number, sizeof number, "%.9g", value.ToDouble());
      return number;
  }
}

// The texts of an array of host objects, one line each, or "none" for no array.
template <typename Element>
void SeeArray(std::string& seen, const char* name, const ComPtr<IArray>& array,
              auto&& see_element) {
  // No array and an array without elements stay apart: the first writes a "none" line, the second
  // writes nothing.
  if (!array) {
    Append(seen, "  %s none\n", name);
    return;
  }
  for (int32_t i = 0, count = Ask(array, &IArray::GetCount); i < count; ++i) {
    Append(seen, "  %s %d:", name, i);
    // A temporary holds the element for this call, so the callback must not keep the reference.
    // What it adds lands between the colon and the end of the line.
    see_element(*Ask(array, &IArray::GetElement, i).template As<Element>());
    seen += '\n';
  }
}

void SeeDirections(std::string& seen, INetworkSourceDirections& directions) {
  SeeArray<IStreetNameFields>(
      seen, "street names", Ask(&directions, &INetworkSourceDirections::GetStreetNameFields),
      [&](IStreetNameFields& names) {
        // The getters share one signature, so one loop asks them all, and their order in this list
        // is the order in the line. The quotes keep an empty name visible.
        for (const auto field :
             {&IStreetNameFields::GetPrefixFieldName, &IStreetNameFields::GetPrefixTypeFieldName,
              &IStreetNameFields::GetStreetNameFieldName,
              &IStreetNameFields::GetSuffixTypeFieldName, &IStreetNameFields::GetSuffixFieldName,
              &IStreetNameFields::GetDirectionFieldName, &IStreetNameFields::GetLanguageFieldName,
              &IStreetNameFields::GetFullNameFieldName}) {
          seen += " '" + Utf8(Ask(&names, field)) + "'";
        }
        Append(seen, " priority %d", Ask(&names, &IStreetNameFields::GetPriority));
      });
  // A source without shields gets no line at all, unlike the arrays, which say "none".
  if (const auto shields = Ask(&directions, &INetworkSourceDirections::GetShields)) {
    const auto fields = shields.As<IShields>();
    Append(seen, "  shields '%s' '%s' '%s' %d:",
           Utf8(Ask(fields, &IShields::GetShieldTypeFieldName)).c_str(),
           Utf8(Ask(fields, &IShields::GetShieldNumberFieldName)).c_str(),
           Utf8(Ask(fields, &IShields::GetCombinedFieldName)).c_str(),
           Ask(fields, &IShields::GetUseCombinedField));
    for (int32_t i = 0, count = Ask(fields, &IShields::GetShieldDescriptionCount); i < count; ++i) {
      Bstr type;
      Bstr text;
      // The call has two outputs, so it is made directly and its result checked here. Both strings
      // are declared inside the loop and start empty for each description.
      ThrowIfFailed(fields->GetShieldDescription(i, type.Put(), text.Put()));
      seen += " " + Utf8(type.view()) + "=" + Utf8(text.view());
    }
    seen += '\n';
  }
  Append(seen, "  admin area '%s'\n",
         Utf8(Ask(&directions, &INetworkSourceDirections::GetAdminAreaFieldName)).c_str());
  SeeArray<IAttributeFieldMapping>(
      seen, "quoted", Ask(&directions, &INetworkSourceDirections::GetAttributeFieldMappings),
      [&](IAttributeFieldMapping& mapping) {
        // A mapping is asked for its field twice, along and against the edge, as the two
        // directions can name different fields.
        Append(seen, " %s '%s' '%s'",
               Utf8(Ask(&mapping, &IAttributeFieldMapping::GetAttributeName)).c_str(),
               Utf8(Ask(&mapping, &IAttributeFieldMapping::GetFieldName, EdgeDirection::kAlong))
                   .c_str(),
               Utf8(Ask(&mapping, &IAttributeFieldMapping::GetFieldName, EdgeDirection::kAgainst))
                   .c_str());
      });
}

// The description is reached by way of IDatasetComponent; the pointer made around &network is
// there so that As can ask for that interface.
ComPtr<INetworkDescriptionElement> DataElement(INetworkDataset& network) {
  return Ask(ComPtr<INetworkDataset>(&network).As<IDatasetComponent>(),
             &IDatasetComponent::GetDataElement)
      .As<INetworkDescriptionElement>();
}

void SeeReference(std::string& seen, const char* name, ISpatialReference& reference) {
  Append(seen, "%s in %s (%d)\n", name, Utf8(Ask(&reference, &ISpatialReference::GetName)).c_str(),
         Ask(&reference, &ISpatialReference::GetCode));
}

}  // namespace

std::string SeeCoordinateSystems(INetworkDataset& network) {
  std::string seen;
  // The network's own reference comes from its data element, and those of the feature classes from
  // the classes themselves, so a class that differs from its network shows in its line.
  SeeReference(seen, "network",
               *Ask(DataElement(network), &INetworkDescriptionElement::GetSpatialReference));
  const auto classes = ComPtr<INetworkDataset>(&network).As<IFeatureClassContainer>();
  for (int32_t i = 0, count = Ask(classes, &IFeatureClassContainer::GetClassCount); i < count;
       ++i) {
    const auto feature_class = Ask(classes, &IFeatureClassContainer::GetClass, i);
    SeeReference(seen, Utf8(Ask(feature_class.As<IDataset>(), &IDataset::GetName)).c_str(),
                 *Ask(feature_class.As<IGeoDataset>(), &IGeoDataset::GetSpatialReference));
  }
  return seen;
}

std::string SeeDescription(INetworkDataset& network) {
  std::string seen;
  for (uint32_t i = 0, count = Ask(&network, &INetworkDataset::GetAttributeCount); i < count; ++i) {
    const auto attribute = Ask(&network, &INetworkDataset::GetAttribute, static_cast<int32_t>(i))
                               .As<INetworkAttribute2>();
    Append(seen, "attribute %s id %d usage %d type %d units %d by default %d\n",
           Utf8(Ask(attribute, &INetworkAttribute::GetName)).c_str(),
           Ask(attribute, &INetworkAttribute::GetID),
           static_cast<int32_t>(Ask(attribute, &INetworkAttribute::GetUsageType)),
           static_cast<int32_t>(Ask(attribute, &INetworkAttribute::GetDataType)),
           Ask(attribute, &INetworkAttribute::GetUnits),
           Ask(attribute, &INetworkAttribute2::GetUseByDefault));
    SeeArray<INetworkAttributeParameter>(
        seen, "parameter", Ask(attribute, &INetworkAttribute2::GetParameters),
        [&](INetworkAttributeParameter& parameter) {
          // The value shown is the one that GetDefaultValue gives, whereas PushRoadGroupSpeeds
          // writes through PutValue.
          Append(seen, " %s %s of type %d",
                 Utf8(Ask(&parameter, &INetworkAttributeParameter::GetName)).c_str(),
                 ValueText(Ask(&parameter, &INetworkAttributeParameter::GetDefaultValue)).c_str(),
                 Ask(&parameter, &INetworkAttributeParameter::GetVarType));
        });
  }
  for (uint32_t i = 0, count = Ask(&network, &INetworkDataset::GetSourceCount); i < count; ++i) {
    const auto source = Ask(&network, &INetworkDataset::GetSource, static_cast<int32_t>(i));
    Append(seen, "source %s id %d type %d of kind %d, feature class %d, locatable %s\n",
           Utf8(Ask(source, &INetworkSource::GetName)).c_str(), Ask(source, &INetworkSource::GetID),
           static_cast<int32_t>(Ask(source, &INetworkSource::GetElementType)),
           static_cast<int32_t>(Ask(source, &INetworkSource::GetSourceType)),
           Ask(source, &INetworkSource::GetHasFeatureClass),
           ValueText(Ask(Ask(source, &INetworkSource::GetPropertySet), &IPropertySet::GetProperty,
                         u"Locatable"))
               .c_str());
    if (const auto directions = Ask(source, &INetworkSource::GetNetworkSourceDirections)) {
      SeeDirections(seen, *directions);
    }
  }

  const auto query = ComPtr<INetworkDataset>(&network).As<INetworkQuery>();
  // This line grows in pieces: the turns, then a count for each element type, and the newline
  // after the loop. Turns are thus counted twice, by GetTurnCount and by GetElementCount.
  Append(seen, "turns %u supported %d", Ask(query, &INetworkQuery::GetTurnCount),
         Ask(&network, &INetworkDataset::GetSupportsTurns));
  for (const NetworkElementType type :
       {NetworkElementType::kJunction, NetworkElementType::kEdge, NetworkElementType::kTurn}) {
    Append(seen, ", %u of type %d",
           Ask(query, &INetworkQuery::GetElementCount, static_cast<int32_t>(type)),
           static_cast<int32_t>(type));
  }
  seen += '\n';
  const auto classes = query.As<IFeatureClassContainer>();
  for (int32_t i = 0, count = Ask(classes, &IFeatureClassContainer::GetClassCount); i < count;
       ++i) {
    Append(seen, "feature class %s\n",
           Utf8(Ask(Ask(classes, &IFeatureClassContainer::GetClass, i).As<IDataset>(),
                    &IDataset::GetName))
               .c_str());
  }

  const auto element = DataElement(network);
  const auto data = element.As<IDataElement>();
  const auto dataset = query.As<IDataset>();
  ComPtr<IWorkspace> workspace;
  // The workspace is written as 1 or 0. If GetWorkspace fails, that gives 0 and does not end the
  // description. The pointer is tested after Put has filled it, as && goes from left to right.
  Append(seen, "data element %s of %s at %s, workspace %d\n",
         Utf8(Ask(data, &IDataElement::GetName)).c_str(),
         Utf8(Ask(data, &IDataElement::GetCategory)).c_str(),
         Utf8(Ask(data, &IDataElement::GetCatalogPath)).c_str(),
         SUCCEEDED(dataset->GetWorkspace(workspace.Put())) && workspace);
  const auto hierarchy = Ask(element, &INetworkDescriptionElement::GetHierarchyAttribute);
  Append(seen, "hierarchy %s of %d levels",
         hierarchy ? Utf8(Ask(hierarchy, &INetworkAttribute::GetName)).c_str() : "none",
         Ask(element, &INetworkDescriptionElement::GetHierarchyLevelCount));
  for (int32_t level = 1;
       level <= Ask(element, &INetworkDescriptionElement::GetHierarchyLevelCount); ++level) {
    int32_t low = 0;
    int32_t high = 0;
    // A level whose range cannot be had writes " none" in its place, so the ranges after it keep
    // their positions: three levels may read " 1-2 none 4-5".
    if (SUCCEEDED(element->GetHierarchyRange(level, &low, &high))) {
      Append(seen, " %d-%d", low, high);
    } else {
      seen += " none";
    }
  }
  // The leading newline closes the hierarchy line. Of the traffic data the text tells whether it
  // is there, as 1 or 0, and not what it holds.
  Append(seen, "\ntime zones '%s' in '%s', traffic data %d\n",
         Utf8(Ask(element, &INetworkDescriptionElement::GetTimeZoneAttributeName)).c_str(),
         Utf8(Ask(element, &INetworkDescriptionElement::GetTimeZoneTableName)).c_str(),
         Ask(element, &INetworkDescriptionElement::GetTrafficData) != nullptr);
  if (const auto directions = Ask(element, &INetworkDescriptionElement::GetNetworkDirections)) {
    const auto settings = directions.As<INetworkDirections>();
    Append(seen, "directions %s %s %s in units %d\n",
           Utf8(Ask(settings, &INetworkDirections::GetLengthAttributeName)).c_str(),
           Utf8(Ask(settings, &INetworkDirections::GetTimeAttributeName)).c_str(),
           Utf8(Ask(settings, &INetworkDirections::GetRoadClassAttributeName)).c_str(),
           Ask(settings, &INetworkDirections::GetDefaultOutputLengthUnits));
  }
  return seen;
}

// Puts one speed into every parameter of the "Time" attribute. The values are put one by one and
// then pushed once, on the attribute, so the push has to stay after the loop.
void PushRoadGroupSpeeds(INetworkDataset& network, const Variant& speed) {
  const auto time =
      Ask(&network, &INetworkDataset::GetAttributeByName, u"Time").As<INetworkAttribute2>();
  const auto speeds = Ask(time, &INetworkAttribute2::GetParameters);
  // Without parameters the call fails, rather than return as if a speed had been set.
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

// Writes a line for each junction with the edges that a forward star finds from it. In "5: 12/1
// 0-1 80.5 >6!" junction 5 has edge 12 in direction 1, the part from 0 to 1, the Length 80.5 of
// that part, the far junction 6, and "!" because the stop flag is set.
std::string SeeStars(INetworkDataset& network) {
  const auto query = ComPtr<INetworkDataset>(&network).As<INetworkQuery>();
  const auto star = Ask(query, &INetworkQuery::CreateForwardStar).As<INetworkForwardStarEx>();
  const auto adjacencies = Ask(query, &INetworkQuery::CreateForwardStarAdjacencies);
  const auto length = Ask(Ask(&network, &INetworkDataset::GetAttributeByName, u"Length"),
                          &INetworkAttribute::GetID);
  // One junction and one edge object serve the whole walk and are filled anew by each query, so
  // what they hold must be written out before the next one.
  const auto far = Ask(query, &INetworkQuery::CreateNetworkElement,
                       static_cast<int32_t>(NetworkElementType::kJunction));
  const auto edge = Ask(query, &INetworkQuery::CreateNetworkElement,
                        static_cast<int32_t>(NetworkElementType::kEdge))
                        .As<INetworkEdge2>();
  std::string seen;
  const auto junctions = Ask(query, &INetworkQuery::QueryElementsByType,
                             static_cast<int32_t>(NetworkElementType::kJunction));
  while (const auto junction = Ask(junctions, &IEnumNetworkElement::Next)) {
    // The same adjacencies object is filled again for each junction, so its indexes belong to the
    // junction of this pass.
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
      // QueryEdge has to come first: it fills the edge and the two ends of the part whose value is
      // asked here.
      ThrowIfFailed(edge->GetAttributeValueOfPart(from, to, length, value.Put()));
      Append(seen, " %u/%d %.6g-%.6g %.9g >%u%s", Ask(edge, &INetworkElement::GetEID),
             Ask(edge, &INetworkEdge::GetDirection), from, to, value.ToDouble(),
             Ask(far, &INetworkElement::GetEID), stop != VARIANT_FALSE ? "!" : "");
    }
    seen += '\n';
  }
  return seen;
}

// Gives two lines for each trip, the first without the hierarchy and the second with it, so trip i
// is at 2 * i and 2 * i + 1. More trips than the table holds are cut to its eight. The street
// count must not be zero, as the ends are taken modulo it.
std::vector<std::string> SeeRoutes(host::Workspace& workspace, uint32_t streets, uint32_t trips) {
  std::vector<std::string> seen;
  // The first two meet stored turns, and upper edges whose streets are found by junction, on the
  // small networks of the tests.
  constexpr uint32_t kTrips[] = {11, 7, 5, 3, 8, 6, 0, 1};
  for (uint32_t i = 0; i < std::min<uint32_t>(trips, std::size(kTrips)); ++i) {
    const uint32_t trip = kTrips[i];
    for (const bool hierarchy : {false, true}) {
      // The ends follow from the trip's number, so the same arguments ask for the same routes.
      // With 10 streets, trip 11 goes from street 77 % 10 = 7 to street 148 % 10 = 8.
      const jvxhost::RouteResult route = jvxhost::FindRoute(
          workspace, {.network = u"town",
                      .from = {.street = trip * 7 % streets, .position = 0.3},
                      .to = {.street = (trip * 13 + 5) % streets, .position = 0.6},
                      .cost = u"Time",
                      .restrictions = std::vector<std::u16string>{u"OneWay", u"TurnRestriction"},
                      .hierarchy = hierarchy});
      std::string& line = seen.emplace_back();
      // A route without a total is written as -1, which keeps its line in the list and the lines
      // after it in their places.
      Append(line, "%.9g:", route.total.value_or(-1));
      for (const jvxhost::RouteStreet& street : route.streets) {
        Append(line, " %u %.6g-%.6g", street.id, street.from, street.to);
      }
    }
  }
  return seen;
}

}  // namespace jvx
