// What a careless host may do at the network's interfaces: null pointers, indexes out of range,
// elements of another network, positions that are no number, and releasing the network before
// what it handed out. Each call answers with an HRESULT.

#include <gmock/gmock.h>

#include <array>
#include <cmath>
#include <functional>
#include <limits>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "com/module_state.h"
#include "host/api/network_dataset.h"
#include "host/api/network_elements.h"
#include "host/objects/classes.h"
#include "host/objects/data_source.h"
#include "host/objects/workspace.h"
#include "kit/samples.h"
#include "netdataset/attribute_parameter.h"
#include "netdataset/parameter_array.h"
#include "netdataset/seen_network.h"
#include "platform/com/calls.h"
#include "platform/com/com_error.h"
#include "platform/com/variant.h"

namespace jvx {
namespace {

using Call = std::pair<const char*, std::function<HRESULT()>>;
// A NaN compares false with every number, so a range check written as two refusals, below 0 or
// above 1, lets it through. That makes it the position most likely to reach index arithmetic
// unnoticed.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Each call answers without throwing; those that must fail, fail.
void ExpectAllFail(std::span<const Call> calls) {
  for (const auto& [name, call] : calls) {
    // The result starts as a success, so a call that throws before it assigns is reported twice:
    // once for the exception and once for not having failed. FAILED looks at the sign of the code,
    // so an S_FALSE counts as a success here and is reported too.
    HRESULT result = S_OK;
    EXPECT_NO_THROW(result = call()) << name;
    EXPECT_TRUE(FAILED(result)) << name << " answers " << result;
  }
}

// The HRESULT is dropped on purpose of the signature: success and failure are both accepted, and
// just an exception that crosses the interface is reported. Calls whose right answer depends on
// the data go here, while those with one clear answer go to ExpectAllFail.
void ExpectNoThrow(std::span<const Call> calls) {
  for (const auto& [name, call] : calls) EXPECT_NO_THROW(call()) << name;
}

// One sample network, with the objects a host takes from it, each pointing at a real element.
struct Opened {
  // Each object is taken from one made before it, so the order of these statements is the order of
  // dependence: workspace, network, query, then what the query creates. Failures throw instead of
  // being recorded, because a half-filled set of pointers would make the calls of a test fail for
  // the wrong reason.
  explicit Opened(const ComPtr<JVXWorkspaceFactory>& factory, const char* sample) {
    workspace = host::OpenWorkspace(factory.As<IWorkspaceFactory>(),
                                    (kit::SamplesFolder() / "networks" / sample).string());
    network = workspace->OpenNetwork(u"town").As<INetworkDataset>();
    query = network.As<INetworkQuery>();
    star = Ask(query, &INetworkQuery::CreateForwardStar).As<INetworkForwardStarEx>();
    adjacencies = Ask(query, &INetworkQuery::CreateForwardStarAdjacencies);
    junctions = Ask(query, &INetworkQuery::QueryElementsByType,
                    static_cast<int32_t>(NetworkElementType::kJunction));
    junction = Ask(junctions, &IEnumNetworkElement::Next).As<INetworkJunction>();
    edge = Ask(query, &INetworkQuery::CreateNetworkElement,
               static_cast<int32_t>(NetworkElementType::kEdge))
               .As<INetworkEdge2>();
    // CreateNetworkElement hands out an element that still has to be bound. This binds it to the
    // first edge at the first junction, and the tests rely on that when they read its OID, its
    // source or its values.
    ThrowIfFailed(junction->QueryEdge(0, VARIANT_TRUE, edge.get()));
    turn = Ask(query, &INetworkQuery::CreateNetworkElement,
               static_cast<int32_t>(NetworkElementType::kTurn))
               .As<INetworkTurn>();
    // Filling the adjacencies here gives the tests a real count to start from: the index test uses
    // it as its first index out of range, and the lifetime test expects the same number again
    // after the network is released.
    ThrowIfFailed(star->QueryAdjacencies(junction.get(), nullptr, nullptr, adjacencies.get()));
    attribute = Ask(network, &INetworkDataset::GetAttribute, 0);
    source = Ask(network, &INetworkDataset::GetSource, 0);
  }

  // Members are destroyed in reverse order, so the workspace goes last, after the objects that
  // were taken from it. The lifetime test turns this order round by hand.
  ComPtr<host::Workspace> workspace;
  ComPtr<INetworkDataset> network;
  ComPtr<INetworkQuery> query;
  ComPtr<INetworkForwardStarEx> star;
  ComPtr<INetworkForwardStarAdjacencies> adjacencies;
  ComPtr<IEnumNetworkElement> junctions;
  ComPtr<INetworkJunction> junction;
  ComPtr<INetworkEdge2> edge;
  ComPtr<INetworkTurn> turn;
  ComPtr<INetworkAttribute> attribute;
  ComPtr<INetworkSource> source;
};

class NetworkBoundary : public ::testing::Test {
 protected:
  // The host's classes are registered before the first object is made. The sample sits in an
  // optional since it needs the factory, which is assigned in this body, and since the destructor
  // and some tests must be able to drop it early.
  NetworkBoundary() {
    host::RegisterHostClasses();
    factory_ = MakeNetworkWorkspaceFactory();
    small_.emplace(factory_, "turns-two-edge");
  }
  // The sample goes before the factory, and both before the count, which would otherwise include
  // the objects that the fixture itself holds. A count above zero then means that something in the
  // test or the library kept a reference.
  ~NetworkBoundary() override {
    small_.reset();
    factory_ = nullptr;
    EXPECT_EQ(LiveObjectCount(), 0);
  }

  // The two registrations are declared ahead of the factory and the sample, so they are in place
  // before either is built and are withdrawn after both are gone.
  ClassRegistration parameters_ = ServeLibraryClass<JVXNetworkAttributeParameter>();
  ClassRegistration arrays_ = ServeLibraryClass<JVXNetworkAttributeParameterArray>();
  ComPtr<JVXWorkspaceFactory> factory_;
  std::optional<Opened> small_;
};

// Each entry passes null in one place that the method needs, mostly the out parameter, with the
// remaining arguments as valid as they can be, so that the null is what the call has to refuse.
TEST_F(NetworkBoundary, RefusesNullPointers) {
  Opened& n = *small_;
  const auto element = n.edge.As<INetworkElement>();
  const auto ex = n.star;
  const auto setup = n.star.As<INetworkForwardStarSetup>();
  const auto star = n.star.As<INetworkForwardStar>();
  // Real targets for the positions: where the edge pointer is the null under test, the call cannot
  // be failing because of a missing place for the positions.
  double from = 0;
  double to = 0;
  ComPtr<INetworkAttribute> attribute;
  ComPtr<INetworkSource> source;
  ComPtr<IEnumNetworkElement> elements;
  // The lambdas capture by reference and run within this test, so the locals above outlive them.
  // The text beside each is what a failure message shows. For the junctions of an edge both
  // pointers are null here; one null alone is a valid request for the other end.
  const Call kCalls[] = {
      {"GetSupportsTurns", [&] { return n.network->GetSupportsTurns(nullptr); }},
      {"GetAttributeByID", [&] { return n.network->GetAttributeByID(0, nullptr); }},
      {"GetAttributeByName(null name)",
       [&] { return n.network->GetAttributeByName(nullptr, attribute.Put()); }},
      {"GetAttributeCount", [&] { return n.network->GetAttributeCount(nullptr); }},
      {"GetAttribute", [&] { return n.network->GetAttribute(0, nullptr); }},
      {"GetSourceByName(null name)",
       [&] { return n.network->GetSourceByName(nullptr, source.Put()); }},
      {"GetSource", [&] { return n.network->GetSource(0, nullptr); }},
      {"GetMaxEID", [&] { return n.query->GetMaxEID(1, nullptr); }},
      {"GetElementCount", [&] { return n.query->GetElementCount(1, nullptr); }},
      {"CreateForwardStar", [&] { return n.query->CreateForwardStar(nullptr); }},
      {"CreateNetworkElement", [&] { return n.query->CreateNetworkElement(2, nullptr); }},
      {"QueryEdgeByEID",
       [&] { return n.query->QueryEdgeByEID(1, EdgeDirection::kAlong, nullptr); }},
      {"QueryJunctionByEID", [&] { return n.query->QueryJunctionByEID(1, nullptr); }},
      {"QueryTurnByEID", [&] { return n.query->QueryTurnByEID(1, nullptr); }},
      {"QueryElementsByType", [&] { return n.query->QueryElementsByType(1, nullptr); }},
      {"QueryElementsByOIDs(null oids)",
       [&] { return n.query->QueryElementsByOIDs(0, nullptr, elements.Put()); }},
      {"GetName", [&] { return n.attribute->GetName(nullptr); }},
      {"GetParameters",
       [&] { return n.attribute.As<INetworkAttribute2>()->GetParameters(nullptr); }},
      {"source GetName", [&] { return n.source->GetName(nullptr); }},
      {"GetNetworkSourceDirections", [&] { return n.source->GetNetworkSourceDirections(nullptr); }},
      {"GetEID", [&] { return element->GetEID(nullptr); }},
      {"GetAttributeValue", [&] { return element->GetAttributeValue(0, nullptr); }},
      {"GetAttributeValueByName(null name)",
       [&] { return element->GetAttributeValueByName(nullptr, nullptr); }},
      {"QueryPositions", [&] { return n.edge->QueryPositions(nullptr, nullptr); }},
      {"MapPosition", [&] { return n.edge->MapPosition(0.5, nullptr); }},
      {"QueryTurn(null turn)", [&] { return n.edge->QueryTurn(0, nullptr); }},
      {"QueryOppositeEdge", [&] { return n.edge->QueryOppositeEdge(nullptr); }},
      {"QueryJunctions", [&] { return n.edge->QueryJunctions(nullptr, nullptr); }},
      {"QueryUpperEdge", [&] { return n.edge->QueryUpperEdge(nullptr, &from, &to); }},
      {"junction QueryEdge", [&] { return n.junction->QueryEdge(0, VARIANT_TRUE, nullptr); }},
      {"QueryPoint", [&] { return n.junction->QueryPoint(nullptr); }},
      {"turn QueryJunction", [&] { return n.turn->QueryJunction(nullptr); }},
      {"Next", [&] { return n.junctions->Next(nullptr); }},
      {"GetCount", [&] { return n.adjacencies->GetCount(nullptr); }},
      {"QueryFromJunction", [&] { return n.adjacencies->QueryFromJunction(nullptr); }},
      {"adjacency QueryEdge", [&] { return n.adjacencies->QueryEdge(0, nullptr, &from, &to); }},
      {"QueryToJunction", [&] { return n.adjacencies->QueryToJunction(0, nullptr, nullptr); }},
      {"HasTurn", [&] { return n.adjacencies->HasTurn(0, nullptr); }},
      {"QueryAdjacencies(null junction)",
       [&] { return ex->QueryAdjacencies(nullptr, nullptr, nullptr, n.adjacencies.get()); }},
      {"QueryAdjacencies(null adjacencies)",
       [&] { return ex->QueryAdjacencies(n.junction.get(), nullptr, nullptr, nullptr); }},
      {"IsRestricted", [&] { return ex->IsRestricted(nullptr, nullptr); }},
      {"star QueryJunction", [&] { return ex->QueryJunction(1, nullptr); }},
      {"star QueryEdge", [&] { return ex->QueryEdge(1, EdgeDirection::kAlong, nullptr); }},
      {"forward star QueryAdjacencies",
       [&] { return star->QueryAdjacencies(nullptr, nullptr, nullptr, nullptr); }},
      {"GetNetwork", [&] { return setup->GetNetwork(nullptr); }},
      {"AddRestrictionAttribute", [&] { return setup->AddRestrictionAttribute(nullptr); }},
      {"GetRestrictionAttributeCount",
       [&] { return setup->GetRestrictionAttributeCount(nullptr); }},
      {"GetIsTraversable", [&] { return setup->GetIsTraversable(nullptr, nullptr); }},
      {"PutIsTraversable", [&] { return setup->PutIsTraversable(nullptr, VARIANT_FALSE); }},
      {"PutIsTraversableForAll",
       [&] { return setup->PutIsTraversableForAll(nullptr, VARIANT_FALSE); }},
  };
  ExpectAllFail(kCalls);
}

// The first index past the end is as important as the wild ones: a check that compares with the
// count by "greater" instead of "greater or equal" passes for 2^30 and fails just there.
TEST_F(NetworkBoundary, RefusesIndexesOutOfRange) {
  Opened& n = *small_;
  const auto setup = n.star.As<INetworkForwardStarSetup>();
  // The valid indexes of a collection run from 0 to its count less one, so each of these counts
  // serves as the smallest index that its own collection must refuse.
  const auto attributes = static_cast<int32_t>(Ask(n.network, &INetworkDataset::GetAttributeCount));
  const auto sources = static_cast<int32_t>(Ask(n.network, &INetworkDataset::GetSourceCount));
  const auto adjacent =
      static_cast<int32_t>(Ask(n.adjacencies, &INetworkForwardStarAdjacencies::GetCount));
  const auto edges = Ask(n.junction, &INetworkJunction::GetEdgeCount);
  const auto far = Ask(n.query, &INetworkQuery::CreateNetworkElement,
                       static_cast<int32_t>(NetworkElementType::kJunction));
  // One list mixes the bounds of several collections. The count of one may be a good index into
  // another: with 5 attributes and 8 adjacencies, index 5 is an adjacency. The conditions further
  // down leave out such pairs.
  const std::pair<int32_t, const char*> kIndexes[] = {{-1, "-1"},
                                                      {1 << 30, "2^30"},
                                                      {attributes, "attributes"},
                                                      {adjacent, "adjacencies"},
                                                      {edges, "edges"}};
  for (const auto& entry : kIndexes) {
    const int32_t index = entry.first;
    SCOPED_TRACE(entry.second);
    ComPtr<INetworkAttribute> attribute;
    ComPtr<INetworkSource> source;
    VARIANT_BOOL flag = VARIANT_FALSE;
    double from = 0;
    double to = 0;
    Variant value;
    // The first six calls use fixed indexes and repeat unchanged in each round. No restriction has
    // been added to the star in this test, so its list is empty and the index of every round is
    // outside it. Adding 1000 lifts the small counts well past the attributes; it turns -1 into
    // 999, and 2^30 still stays within 32 bits.
    std::vector<Call> calls = {
        {"GetAttribute(negative)", [&] { return n.network->GetAttribute(-1, attribute.Put()); }},
        {"GetAttribute(2^30)", [&] { return n.network->GetAttribute(1 << 30, attribute.Put()); }},
        {"GetAttribute(count)",
         [&] { return n.network->GetAttribute(attributes, attribute.Put()); }},
        {"GetSource(negative)", [&] { return n.network->GetSource(-1, source.Put()); }},
        {"GetSource(2^30)", [&] { return n.network->GetSource(1 << 30, source.Put()); }},
        {"GetSource(count)", [&] { return n.network->GetSource(sources, source.Put()); }},
        {"GetAttributeValue", [&] { return n.edge->GetAttributeValue(index + 1000, value.Put()); }},
        {"GetRestrictionAttribute",
         [&] { return setup->GetRestrictionAttribute(index, attribute.Put()); }},
        {"RemoveRestrictionAttribute", [&] { return setup->RemoveRestrictionAttribute(index); }},
    };
    // The attribute count and the edge count say nothing of how many adjacencies there are, so the
    // adjacency calls run just for -1, 2^30 and the adjacency count itself. This compares values,
    // so a round is also left out when two of the counts happen to be equal.
    if (index != attributes && index != edges) {
      calls.insert(
          calls.end(),
          {{"adjacency QueryEdge",
            [&] { return n.adjacencies->QueryEdge(index, n.edge.get(), &from, &to); }},
           {"QueryToJunction",
            [&] { return n.adjacencies->QueryToJunction(index, far.get(), &flag); }},
           {"adjacency QueryTurn", [&] { return n.adjacencies->QueryTurn(index, n.turn.get()); }},
           {"HasTurn", [&] { return n.adjacencies->HasTurn(index, &flag); }}});
    }
    // The same rule for the edges of the junction: the counts of attributes and adjacencies are
    // left out, as they could be valid edge indexes.
    if (index != attributes && index != adjacent) {
      calls.push_back({"junction QueryEdge",
                       [&] { return n.junction->QueryEdge(index, VARIANT_TRUE, n.edge.get()); }});
    }
    // Turns and lower parts of the edge have no count at hand to test with, so the indexes are
    // moved up by 1000, to 999 at the least.
    calls.insert(
        calls.end(),
        {{"edge QueryTurn", [&] { return n.edge->QueryTurn(index + 1000, n.turn.get()); }},
         {"QueryLowerPart", [&] { return n.edge->QueryLowerPart(index + 1000, n.edge.get()); }}});
    ExpectAllFail(calls);
  }
}

// The parameter array and its parameter are made directly, without a network, while the attribute
// comes from the sample. The second half of the test keeps all three and lets the sample go.
TEST_F(NetworkBoundary, AttributeParametersRefuseNullPointersAndBadIndexes) {
  const auto parameters = MakeCom<JVXNetworkAttributeParameterArray>().As<IArray>();
  ASSERT_EQ(parameters->Add(
                MakeCom<JVXNetworkAttributeParameter>(u"Speed", VT_R8, Variant(1.0), Variant(2.0),
                                                      NetworkParameterUsageType::kGeneral)
                    .As<IUnknown>()
                    .get()),
            S_OK);
  // Taken through its second interface before the sample is released. This pointer is then one of
  // the references that keep the attribute alive on its own.
  const auto attribute = small_->attribute.As<INetworkAttribute2>();
  // One parameter was added, so the count is 1 and index 1 is the first that is out of range.
  const int32_t count = Ask(parameters, &IArray::GetCount);
  const auto parameter = Ask(parameters, &IArray::GetElement, 0).As<INetworkAttributeParameter2>();
  ComPtr<IUnknown> element;
  const Call kCalls[] = {
      {"GetElement(negative)", [&] { return parameters->GetElement(-1, element.Put()); }},
      {"GetElement(count)", [&] { return parameters->GetElement(count, element.Put()); }},
      {"GetElement(2^30)", [&] { return parameters->GetElement(1 << 30, element.Put()); }},
      {"GetElement(null)", [&] { return parameters->GetElement(0, nullptr); }},
      {"GetName", [&] { return parameter->GetName(nullptr); }},
      {"GetDefaultValue", [&] { return parameter->GetDefaultValue(nullptr); }},
      {"GetValue", [&] { return parameter->GetValue(nullptr); }},
      {"GetVarType", [&] { return parameter->GetVarType(nullptr); }},
      {"GetParameterUsageType", [&] { return parameter->GetParameterUsageType(nullptr); }},
  };
  ExpectAllFail(kCalls);
  // The failing calls were given this pointer's address; it must still be empty, as a caller does
  // not release what a failed call left behind.
  EXPECT_FALSE(element);

  // A parameter and an attribute outlive their network and workspace, and a value of another kind
  // is refused or taken without harm.
  small_.reset();
  // Here an answer of any kind will do, because some of these calls may rightly succeed, such as
  // handing the attribute an array of parameters after its network has gone. What is tested is
  // that none of them throws.
  const Call kAfter[] = {
      {"Add(null)", [&] { return parameters->Add(nullptr); }},
      {"PutParameters(null)", [&] { return attribute->PutParameters(nullptr); }},
      {"PutParameters", [&] { return attribute->PutParameters(parameters.get()); }},
      {"GetParameters", [&] { return attribute->GetParameters(nullptr); }},
      {"PutName(null)", [&] { return parameter->PutName(nullptr); }},
      {"PutValue(an array)",
       [&] {
         // The array and the span over it are temporaries that live to the end of this return
         // statement, and so through the whole call to PutValue.
         return parameter->PutValue(
             Variant(std::span<const int32_t>(std::array<int32_t, 2>{1, 2})));
       }},
      {"PutVarType", [&] { return parameter->PutVarType(VARTYPE{0x7fff}); }},
  };
  ExpectNoThrow(kAfter);
  // After the null name and the odd values the parameter must still be usable: its name can be
  // read as before the failed or ignored settings.
  Bstr name;
  EXPECT_EQ(parameter->GetName(name.Put()), S_OK);
}

// An element of another network, or of the same network opened again, given to a star or a query.
TEST_F(NetworkBoundary, ElementsOfAnotherNetworkGetAnAnswer) {
  // The first sample is the one that the fixture has open already, so its elements have the same
  // ids but another owner. The second is another network, whose elements may have ids that this
  // one lacks.
  for (const char* sample : {"turns-two-edge", "levels-three"}) {
    SCOPED_TRACE(sample);
    // The other network is opened anew in each round and released at its end, while the fixture's
    // own star is kept. What the first round added to the star or adjusted in it is still there in
    // the second.
    Opened other(factory_, sample);
    Opened& n = *small_;
    const auto setup = n.star.As<INetworkForwardStarSetup>();
    VARIANT_BOOL flag = VARIANT_FALSE;
    uint32_t zone = 0;
    // With the restrictions in force, a star reads the values of what it is asked about.
    for (uint32_t i = 0, count = Ask(n.network, &INetworkDataset::GetAttributeCount); i < count;
         ++i) {
      const auto attribute =
          Ask(n.network, &INetworkDataset::GetAttribute, static_cast<int32_t>(i));
      if (Ask(attribute, &INetworkAttribute::GetUsageType) ==
          NetworkAttributeUsageType::kRestriction) {
        // In the second round the same attributes are added to the same star again. The throw on
        // failure means that adding one twice must succeed as well.
        ThrowIfFailed(setup->AddRestrictionAttribute(attribute.get()));
      }
    }
    // Without a restriction in force the star would have no reason to read values of the foreign
    // elements, and the calls below would pass without testing that path.
    ASSERT_GT(Ask(setup, &INetworkForwardStarSetup::GetRestrictionAttributeCount), 0u);
    // Every element of the other network, some beyond this one's.
    for (const auto type :
         {NetworkElementType::kJunction, NetworkElementType::kEdge, NetworkElementType::kTurn}) {
      const auto elements =
          Ask(other.query, &INetworkQuery::QueryElementsByType, static_cast<int32_t>(type));
      // Despite its name the variable holds an element of whichever type the outer loop asks for,
      // so edges and turns are also handed to calls that expect a junction. The loop ends at the
      // empty pointer that follows the last element.
      while (const auto junction = Ask(elements, &IEnumNetworkElement::Next)) {
        const Call kCalls[] = {
            {"QueryAdjacencies",
             [&] {
               // Both the junction and the edge of arrival come from the other network, while the
               // star and the object that takes the answer belong to this one.
               return n.star->QueryAdjacencies(junction.get(),
                                               other.edge.As<INetworkElement>().get(), nullptr,
                                               n.adjacencies.get());
             }},
            {"IsRestricted", [&] { return n.star->IsRestricted(junction.get(), &flag); }},
            {"GetIsTraversable", [&] { return setup->GetIsTraversable(junction.get(), &flag); }},
            {"PutIsTraversable",
             [&] { return setup->PutIsTraversable(junction.get(), VARIANT_FALSE); }},
            {"GetElementTimeZone",
             [&] {
               return n.query.As<INetworkQuery2>()->GetElementTimeZone(junction.get(), &zone);
             }},
            {"QueryEdge into a foreign element",
             [&] { return n.junction->QueryEdge(0, VARIANT_TRUE, other.edge.get()); }},
        };
        // The whole table runs again for each element. Its last call lets this network's junction
        // bind the other network's edge, so from the second element on the edge passed as the
        // arrival may be one that was bound across networks.
        ExpectNoThrow(kCalls);
      }
    }
    // The enumeration comes from the other network too, and the star walks it itself. These two
    // calls act on the star as a whole, so once for each sample is enough, after the calls on
    // single elements.
    const Call kAdjusted[] = {
        {"PutIsTraversableForAll",
         [&] {
           return setup->PutIsTraversableForAll(
               Ask(other.query, &INetworkQuery::QueryElementsByType,
                   static_cast<int32_t>(NetworkElementType::kEdge))
                   .get(),
               VARIANT_FALSE);
         }},
        {"AddRestrictionAttribute",
         [&] { return setup->AddRestrictionAttribute(other.attribute.get()); }},
    };
    ExpectNoThrow(kAdjusted);
  }
}

TEST_F(NetworkBoundary, PositionsThatAreNoNumberGetAnAnswer) {
  Opened& n = *small_;
  // A real feature and its source, so that the lookup by OID succeeds and the call gets as far as
  // the position. With an unknown feature it could return before looking at the NaN.
  const auto oid = Ask(n.edge, &INetworkElement::GetOID);
  const auto source = Ask(n.edge, &INetworkElement::GetSourceID);
  ComPtr<IEnumNetworkElement> edges;
  double mapped = 0;
  Variant value;
  // For the ranges the NaN stands once at the start and once at the end, since a check of one
  // bound says nothing of the other. The last call makes the time NaN as well as the end of the
  // part.
  const Call kCalls[] = {
      {"QueryEdgesByOIDAtPosition",
       [&] {
         return n.query->QueryEdgesByOIDAtPosition(source, oid, kNaN, VARIANT_FALSE, edges.Put());
       }},
      {"QueryEdgesByOIDRange(from)",
       [&] { return n.query->QueryEdgesByOIDRange(source, oid, kNaN, 1, edges.Put()); }},
      {"QueryEdgesByOIDRange(to)",
       [&] { return n.query->QueryEdgesByOIDRange(source, oid, 0, kNaN, edges.Put()); }},
      {"MapPosition", [&] { return n.edge->MapPosition(kNaN, &mapped); }},
      {"GetAttributeValueOfPart",
       [&] { return n.edge->GetAttributeValueOfPart(kNaN, 1, 0, value.Put()); }},
      {"GetAttributeValueOfPartAtTime",
       [&] {
         return n.edge->GetAttributeValueOfPartAtTime(0, kNaN, 0, kNaN, NetworkTimeUsage{},
                                                      value.Put());
       }},
  };
  ExpectNoThrow(kCalls);
}

TEST_F(NetworkBoundary, WhatWasHandedOutOutlivesTheNetworkAndWorkspace) {
  Opened& n = *small_;
  // Read before anything is released, as the number that the star must find again afterwards.
  const uint32_t count = Ask(n.adjacencies, &INetworkForwardStarAdjacencies::GetCount);
  // These five are dropped one by one, against the order in which they were made. The star, the
  // adjacencies, the junction, the edge, the attribute and the enumeration are kept, and must hold
  // for themselves whatever they still need. The fixture's destructor later finds the factory
  // empty already, which does no harm.
  n.workspace = nullptr;
  n.network = nullptr;
  n.query = nullptr;
  n.source = nullptr;
  factory_ = nullptr;
  EXPECT_EQ(n.star->QueryAdjacencies(n.junction.get(), nullptr, nullptr, n.adjacencies.get()),
            S_OK);
  EXPECT_EQ(Ask(n.adjacencies, &INetworkForwardStarAdjacencies::GetCount), count);
  Variant value;
  // The id comes from an attribute whose network pointer is gone, and the value from an edge in
  // the same position, so both must reach their data without the host's reference to the dataset.
  EXPECT_EQ(n.edge->GetAttributeValue(Ask(n.attribute, &INetworkAttribute::GetID), value.Put()),
            S_OK);
  // The enumeration is not at its start: the set-up took the first junction from it. Going on must
  // give at least one more.
  int visited = 0;
  while (const auto junction = Ask(n.junctions, &IEnumNetworkElement::Next)) ++visited;
  EXPECT_GT(visited, 0);
  ComPtr<INetworkDataset> network;
  // The answer itself is left open, a network or a failure; the star may not throw when it is
  // asked for the dataset that the host has let go.
  EXPECT_NO_THROW(n.star.As<INetworkForwardStarSetup>()->GetNetwork(network.Put()));
}

}  // namespace
}  // namespace jvx
