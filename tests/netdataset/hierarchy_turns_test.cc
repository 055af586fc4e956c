// Prohibited turns as a forward star with a hierarchy sees them: inside an edge of a level above,
// and at its end.

#include <gmock/gmock.h>

#include <string>
#include <vector>

#include "com/module_state.h"
#include "host/api/network_elements.h"
#include "host/core/file_system_path.h"
#include "host/objects/classes.h"
#include "host/objects/data_source.h"
#include "host/objects/workspace.h"
#include "kit/network/drawing.h"
#include "netdataset/network_dataset.h"
#include "network/open_network.h"
#include "platform/com/calls.h"
#include "plugin/dataset/dataset_helper.h"
#include "plugin/workspace/factory.h"

namespace jvx {
namespace {

using testing::UnorderedElementsAre;

using enum EdgeDirection;

// The upper edge ABCD holds the prohibited turn BCD; CDG runs from its last street onto one below.
// Other turns may be drawn in their place.
class HierarchyTurnsTest : public ::testing::Test {
 protected:
  explicit HierarchyTurnsTest(kit::Legend::Paths prohibited_turns = {"BCD", "CDG"})
      : files_(kit::DrawNetwork(
            R"(
          A---B---C---D---E
                  |   |
                  F   G     )",
            {.prohibited_turns = std::move(prohibited_turns), .upper_levels = {{"ABCD"}}})) {
    host::RegisterHostClasses();
    factory_ = MakeCom<JVXWorkspaceFactory>(DatasetMakers{
        .table = OpenTableDataset, .network = [](const NetworkDatasetRequest& request) {
          return OpenNetworkDataset(request, StandardNetworkServices());
        }});
    workspace_ =
        host::OpenWorkspace(factory_.As<IWorkspaceFactory>(), files_.folder.path().string());
    network_ = workspace_->OpenNetwork(FileSystemPath(files_.paths.description).GetBaseName())
                   .As<INetworkDataset>();
    query_ = network_.As<INetworkQuery>();
    star_ = Ask(query_, &INetworkQuery::CreateForwardStar).As<INetworkForwardStarEx>();
    adjacencies_ = Ask(query_, &INetworkQuery::CreateForwardStarAdjacencies);
    const auto restriction =
        Ask(network_, &INetworkDataset::GetAttributeByName, u"TurnRestriction");
    EXPECT_EQ(star_->AddRestrictionAttribute(restriction.get()), S_OK);
    EXPECT_EQ(star_->PutHierarchyAttribute(
                  Ask(network_, &INetworkDataset::GetAttributeByName, u"Hierarchy").get()),
              S_OK);
    EXPECT_EQ(star_->PutMaxTraversableHierarchyValue(2), S_OK);
  }
  ~HierarchyTurnsTest() override {
    arriving_ = nullptr;
    adjacencies_ = nullptr;
    star_ = nullptr;
    query_ = nullptr;
    network_ = nullptr;
    workspace_ = nullptr;
    factory_ = nullptr;
    EXPECT_EQ(LiveObjectCount(), 0);
  }

  ComPtr<INetworkElement> NewElement(NetworkElementType type) const {
    return Ask(query_, &INetworkQuery::CreateNetworkElement, static_cast<int32_t>(type));
  }
  ComPtr<INetworkEdge2> NewEdge() const {
    return NewElement(NetworkElementType::kEdge).As<INetworkEdge2>();
  }

  // A street in the direction of its letters, or the upper edge that `ends` names.
  ComPtr<INetworkEdge2> Edge(std::string_view ends) const {
    const kit::NetworkModel& model = files_.model.model();
    auto edge = NewEdge();
    if (ends == "AD") {
      // The only edge of level 1, along its path.
      EXPECT_EQ(star_->QueryEdge(Ask(query_, &INetworkQuery::GetMaxEID,
                                     static_cast<int32_t>(NetworkElementType::kEdge)),
                                 kAlong, edge.get()),
                S_OK);
      if (Letters(*edge) != "AD") {
        EXPECT_EQ(star_->QueryEdge(Eid(*edge), kAgainst, edge.get()), S_OK);
      }
    } else {
      const uint32_t street = model.StreetNumber(ends);
      ComPtr<IEnumNetworkElement> found;
      EXPECT_EQ(query_->QueryEdgesByOIDAtPosition(0, street, 0.0, VARIANT_TRUE, found.Put()), S_OK);
      const auto first = Ask(found, &IEnumNetworkElement::Next).As<INetworkEdge2>();
      EXPECT_EQ(star_->QueryEdge(Eid(*first), kAlong, edge.get()), S_OK);
      if (Letters(*edge) != ends) {
        EXPECT_EQ(star_->QueryEdge(Eid(*edge), kAgainst, edge.get()), S_OK);
      }
    }
    return edge;
  }

  static uint32_t Eid(INetworkElement& element) { return Ask(&element, &INetworkElement::GetEID); }

  char Letter(INetworkElement& junction) const {
    return files_.model.model().letters.at(Ask(&junction, &INetworkElement::GetOID));
  }

  // The letters of the junctions at the ends of a directed edge.
  std::string Letters(INetworkEdge2& edge) const {
    const auto from = Ask(query_, &INetworkQuery::CreateNetworkElement,
                          static_cast<int32_t>(NetworkElementType::kJunction));
    const auto to = Ask(query_, &INetworkQuery::CreateNetworkElement,
                        static_cast<int32_t>(NetworkElementType::kJunction));
    EXPECT_EQ(edge.QueryJunctions(from.get(), to.get()), S_OK);
    return {Letter(*from), Letter(*to)};
  }

  // The edges that the star offers after `arriving`, as their letters, with "^" for one of level
  // 1 and the stretch of it that the adjacency covers, when that is not all.
  std::vector<std::string> After(std::string_view arriving) {
    arriving_ = Edge(arriving);
    const auto junction = Ask(query_, &INetworkQuery::CreateNetworkElement,
                              static_cast<int32_t>(NetworkElementType::kJunction));
    EXPECT_EQ(arriving_->QueryJunctions(nullptr, junction.get()), S_OK);
    EXPECT_EQ(star_->QueryAdjacencies(junction.get(), arriving_.get(), nullptr, adjacencies_.get()),
              S_OK);
    return Offered();
  }
  // The edges that a star searching backward offers before `leaving`.
  std::vector<std::string> Before(std::string_view leaving) {
    EXPECT_EQ(star_->PutIsForwardTraversal(VARIANT_FALSE), S_OK);
    arriving_ = Edge(leaving);
    const auto junction = Ask(query_, &INetworkQuery::CreateNetworkElement,
                              static_cast<int32_t>(NetworkElementType::kJunction));
    EXPECT_EQ(arriving_->QueryJunctions(junction.get(), nullptr), S_OK);
    EXPECT_EQ(star_->QueryAdjacencies(junction.get(), arriving_.get(), nullptr, adjacencies_.get()),
              S_OK);
    EXPECT_EQ(star_->PutIsForwardTraversal(VARIANT_TRUE), S_OK);
    return Offered();
  }
  // The edges that the star offers at the start of `leaving`, without an arrival.
  std::vector<std::string> From(std::string_view leaving) {
    const auto junction = Ask(query_, &INetworkQuery::CreateNetworkElement,
                              static_cast<int32_t>(NetworkElementType::kJunction));
    EXPECT_EQ(Edge(leaving)->QueryJunctions(junction.get(), nullptr), S_OK);
    EXPECT_EQ(star_->QueryAdjacencies(junction.get(), nullptr, nullptr, adjacencies_.get()), S_OK);
    return Offered();
  }

  std::vector<std::string> Offered() {
    std::vector<std::string> offered;
    for (int32_t i = 0, count = Ask(adjacencies_, &INetworkForwardStarAdjacencies::GetCount);
         i < count; ++i) {
      const auto edge = NewEdge();
      double from = 0;
      double to = 0;
      EXPECT_EQ(adjacencies_->QueryEdge(i, edge.get(), &from, &to), S_OK);
      std::string name = Letters(*edge);
      if (Ask(edge, &INetworkElement::GetSourceID) != 0) {
        name = "^" + name;
        if (from != 0 || to != 1) {
          name += " " + std::to_string(static_cast<int>(std::lround(from * 100))) + "-" +
                  std::to_string(static_cast<int>(std::lround(to * 100)));
        }
      }
      offered.push_back(name);
    }
    return offered;
  }

  WrittenNetwork files_;
  ComPtr<JVXWorkspaceFactory> factory_;
  ComPtr<host::Workspace> workspace_;
  ComPtr<INetworkDataset> network_;
  ComPtr<INetworkQuery> query_;
  ComPtr<INetworkForwardStarEx> star_;
  ComPtr<INetworkForwardStarAdjacencies> adjacencies_;
  ComPtr<INetworkEdge2> arriving_;
};

// ^AD from A, or joined at B, runs through BCD; joined at C it does not. Arriving on it at D, the
// turn from its last street onto DG holds as it does after CD.
TEST_F(HierarchyTurnsTest, AnUpperEdgeIsOfferedOnlyWhereItsStreetsMayFollowEachOther) {
  EXPECT_THAT(From("AB"), UnorderedElementsAre("AB"));
  EXPECT_THAT(After("AB"), UnorderedElementsAre("BA", "BC", "^DA 67-100"));
  EXPECT_THAT(After("BC"), UnorderedElementsAre("CB", "CF", "^DA 33-100"));
  EXPECT_THAT(After("FC"), UnorderedElementsAre("CB", "CD", "CF", "^AD 67-100", "^DA 33-100"));
  EXPECT_THAT(After("CD"), UnorderedElementsAre("DC", "DE", "^DA"));
  EXPECT_THAT(After("AD"), UnorderedElementsAre("DC", "DE", "^DA"));
}

// Backward, ^AD joined at C covers AB and BC, which hold no prohibited turn; before CD it would
// take BCD.
TEST_F(HierarchyTurnsTest, ABackwardStarOffersTheStretchThatItsTurnsAllow) {
  EXPECT_THAT(Before("CF"), UnorderedElementsAre("BC", "DC", "FC", "^AD 0-67", "^DA 0-33"));
  EXPECT_THAT(Before("CD"), UnorderedElementsAre("DC", "FC", "^DA 0-33"));
  EXPECT_THAT(Before("DE"), UnorderedElementsAre("CD", "ED", "GD"));
}

// Turns of three streets that run into ^AD or out of it.
class LongTurnsTest : public HierarchyTurnsTest {
 protected:
  LongTurnsTest() : HierarchyTurnsTest({"BCDG", "GDCB", "FCDE"}) {}
};

// After FC the turn FCDE has begun, and ^AD would carry it past D, where the star is told only
// ^AD: the way on is CD, after which DE is not offered. After AB no turn has begun that goes on,
// and ^AD is offered. After GD, ^DA would hold GDCB.
TEST_F(LongTurnsTest, AnUpperEdgeIsNotOfferedWhereATurnHasBegunThatGoesOnInsideIt) {
  EXPECT_THAT(After("FC"), UnorderedElementsAre("CB", "CD", "CF", "^DA 33-100"));
  const auto far_side = NewElement(NetworkElementType::kJunction);
  const auto cd = Edge("CD");
  const auto fc = Edge("FC");
  EXPECT_EQ(cd->QueryJunctions(nullptr, far_side.get()), S_OK);
  EXPECT_EQ(star_->QueryAdjacencies(far_side.get(), cd.get(), fc.get(), adjacencies_.get()), S_OK);
  EXPECT_THAT(Offered(), UnorderedElementsAre("DC", "DG"));

  EXPECT_THAT(After("AB"), UnorderedElementsAre("BA", "BC", "^AD 33-100", "^DA 67-100"));
  EXPECT_THAT(After("GD"), UnorderedElementsAre("DC", "DE", "DG"));
}

}  // namespace
}  // namespace jvx
