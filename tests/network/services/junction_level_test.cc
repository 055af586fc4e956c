// The adjacencies of a star on all levels, as the junction source builds them.

#include <gmock/gmock.h>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "base/error_matchers.h"
#include "kit/allocation_count.h"
#include "kit/network/drawing.h"
#include "kit/network/generator.h"
#include "kit/temp_folder.h"
#include "network/avenue.h"
#include "network/open_network.h"
#include "network/services/junction_source.h"
#include "network/services/level_mapper.h"
#include "network/services/scripted_turns.h"
#include "network/services/sources.h"

namespace jvx {
namespace {

using testing::DoubleNear;
using testing::ElementsAre;
using testing::FieldsAre;
using testing::IsEmpty;

// Checks the junction source against a second, simpler derivation from the network model that the
// files were written from. ExpectedStacks computes the stacks of one star, ArrivalOnLevel finds
// the level of that star after an arrival edge, and ExpectStacks compares the outcome step by
// step. The first test runs this over generated networks, for each junction, direction and
// hierarchy. The later tests use small drawn networks to pin down single rules: positions inside
// upper edges, questions about turns, reuse of results, allocations, damaged files and element
// ids.
constexpr auto kForward = StarDirection::kForward;
constexpr auto kBackward = StarDirection::kBackward;

// One level of an expected stack. Default positions mean the whole edge, so the edge begins or
// ends at the junction itself; other positions mean that the junction lies inside the edge.
struct ExpectedStep {
  uint32_t level = 0;
  DirectedEdge edge = 0;
  bool against = false;
  Stretch positions;
  uint32_t far_bottom = 0;  // the far junction's id on level 0
};

struct ExpectedStack {
  // Kept apart from the steps because a stack may have none, and its back edge mark must still be
  // checked.
  DirectedEdge star_edge = 0;  // on the level of the star
  std::vector<ExpectedStep> steps;
};

// One stack for each edge of the star. A star below the start level has steps only where its
// edges still touch the junction on the start level, and from there up.
std::vector<ExpectedStack> ExpectedStacks(const kit::Network& model, uint32_t star_level,
                                          uint32_t bottom, uint32_t start, bool climb,
                                          bool forward) {
  // The junction must exist on the star's level, or value() throws. The callers keep to this by
  // never choosing a level above the junction's top.
  const uint32_t junction = model.JunctionOnLevel(bottom, star_level).value();
  std::vector<ExpectedStack> stacks;
  for (const uint32_t leaving : model.Star(junction, star_level)) {
    // The model lists edges that leave the junction. The lowest bit of an edge is its direction,
    // so a backward star turns leaving edge 6 into 7, the same edge arriving.
    const DirectedEdge edge = forward ? leaving : leaving ^ 1;
    ExpectedStack& stack = stacks.emplace_back(ExpectedStack{edge, {}});
    // The stack is already in the list at this point, so it counts even though it gets no steps.
    if (star_level != start && !climb) continue;
    std::vector<ExpectedStep>& steps = stack.steps;
    // The far junction is the head of the leaving edge in both directions, since the backward edge
    // is that same edge reversed.
    steps.push_back({star_level,
                     edge,
                     !model.IsAlong(edge, star_level),
                     {},
                     model.BottomJunction(model.Head(leaving, star_level), star_level)});
    // Climbing follows the one street that touches the junction, which is the first street of a
    // leaving edge and the last of an arriving one.
    if (climb) {
      const kit::Path streets = model.Streets(edge, star_level);
      const uint32_t near_street = forward ? streets.front() : streets.back();
      for (uint32_t level = star_level + 1; level < model.level_count(); ++level) {
        const std::optional<kit::EdgePart> part = model.PartOnLevel(near_street, level);
        // The first level on which the street has no part ends the climb, so the levels of a stack
        // have no gaps.
        if (!part) break;
        const uint32_t far =
            forward ? model.Head(part->edge, level) : model.Tail(part->edge, level);
        // Only the stretch between the junction and the far end counts. With the junction at 40 on
        // an upper edge, forward gives 40 to 100; on the reversed edge, backward gives 0 to 60.
        steps.push_back({level, part->edge, !model.IsAlong(part->edge, level),
                         forward ? Stretch{part->start, kEdgeEnd} : Stretch{kEdgeStart, part->end},
                         model.BottomJunction(far, level)});
      }
    }
    // Counts the leading steps whose edge has its end at the junction. The first step was pushed
    // with default positions, so the count is at least 1 and the index below stays valid.
    size_t touching = 0;
    while (touching < steps.size() && steps[touching].positions == Stretch{}) ++touching;
    // If the edges stop touching the junction below the start level, nothing can start there. With
    // the star on level 0, start 1 and a level 1 part from 40 to 100, one step touches, its level
    // 0 is below 1, and the stack is emptied.
    if (steps[touching - 1].level < start) steps.clear();
    std::erase_if(steps, [&](const ExpectedStep& step) { return step.level < start; });
  }
  return stacks;
}

// Without an arrival edge the star lies on the start level, or on the junction's top when that is
// lower.
std::vector<ExpectedStack> ExpectedStacks(const kit::Network& model, uint32_t bottom,
                                          uint32_t start, bool climb, bool forward) {
  // With start 2 and a junction whose top is level 0, the star is taken on level 0, and its stacks
  // then show whether anything reaches level 2.
  return ExpectedStacks(model, std::min(start, model.TopLevel(bottom)), bottom, start, climb,
                        forward);
}

// An arrival edge of one level is taken down to the start level, or up for as long as its upper
// edge ends at the junction too. That gives the level of the star, and the arrival edge there.
LevelEdge ArrivalOnLevel(const kit::Network& model, LevelEdge arrival, uint32_t start,
                         bool forward) {
  // The street of the arrival edge that touches the junction: the last one when the edge ends
  // there, the first one when a backward search came by an edge that begins there.
  const kit::Path streets = model.Streets(arrival.edge, arrival.level);
  const uint32_t near_street = forward ? streets.back() : streets.front();
  // On the way down the lower edge that holds this street is the arrival, so no check of its ends
  // is needed.
  if (start < arrival.level) return {start, model.PartOnLevel(near_street, start).value().edge};
  for (uint32_t level = arrival.level + 1; level <= start; ++level) {
    const std::optional<kit::EdgePart> part = model.PartOnLevel(near_street, level);
    // The tolerance absorbs rounding in the positions: an end at 99.99995 still counts as the
    // junction, an end at 60 stops the climb. The result may then lie below the start level.
    if (!part || (forward ? part->end < kEdgeEnd - 1e-4 : part->start > 1e-4)) break;
    arrival = {level, part->edge};
  }
  return arrival;
}

// Compares found and expected stacks in order, so both sides must list the star's edges in the
// same sequence. It returns void because the ASSERT macros require that.
void ExpectStacks(CJvxMacroJunctionService& junctions, const CAdjacenciesCollection& found,
                  const std::vector<ExpectedStack>& expected, uint32_t start,
                  const kit::Network& model) {
  ASSERT_EQ(found.stacks().size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    const CEdgeStack& stack = found.stacks()[i];
    // The start level is the one that was asked for, also on stacks that have no steps.
    EXPECT_EQ(stack.start_level, start);
    ASSERT_EQ(stack.steps.size(), expected[i].steps.size()) << "stack " << i;
    for (size_t s = 0; s < stack.steps.size(); ++s) {
      const EdgeStep& step = stack.steps[s];
      const ExpectedStep& want = expected[i].steps[s];
      ASSERT_EQ(step.level, want.level);
      ASSERT_EQ(step.edge.edge, want.edge) << "level " << want.level;
      ASSERT_EQ(step.edge.against, want.against);
      ASSERT_NEAR(step.edge.positions.from, want.positions.from, 1e-3);
      ASSERT_NEAR(step.edge.positions.to, want.positions.to, 1e-3);
      // Only the steps at the junction itself have been asked about turns.
      const bool at_junction = want.positions == Stretch{};
      // A participation is present exactly when the question about turns was put, so its absence
      // on steps inside an edge is checked as strictly as its presence.
      ASSERT_EQ(step.edge.participation.has_value(), at_junction);
      ASSERT_FALSE(step.is_turn);

      MacroJunction far = step.junction;
      ASSERT_EQ(far.level, want.level);
      // A step may leave the top of its far junction unknown. Only a top that is claimed has to
      // agree with the model.
      if (far.IsTopKnown()) {
        ASSERT_EQ(far.top_level, model.TopLevel(want.far_bottom));
        ASSERT_EQ(far.top_junction, model.JunctionOnLevel(want.far_bottom, far.top_level));
      }
      // Whether or not the top is known, the record must lead down to the same junction on level
      // 0.
      ASSERT_EQ(junctions.GetBottomJunction(far), want.far_bottom);
    }
  }
}

// Compares each query with the model, first without and then with an arrival edge. The networks
// are small enough to try all junctions, directions and hierarchies instead of a sample.
TEST(JunctionLevel, BuildsTheAdjacenciesOfTheModelOnEveryLevel) {
  const kit::NetworkLayout layouts[] = {
      {},
      {.block_size = 3, .maps = kit::LevelMaps::kJunctionsOnly},
      // The way down matches the coordinates of junctions.
      {.block_size = 4, .maps = kit::LevelMaps::kNone},
      {.kind = kit::DescriptionKind::kProfile, .block_size = 5},
  };
  uint32_t seed = 20;
  for (const kit::NetworkLayout& layout : layouts) {
    for (uint32_t levels = 1; levels <= 3; ++levels) {
      // The increment gives each pair of layout and level count its own network, with seeds 21 to
      // 32, and the trace names the seed of a failure.
      SCOPED_TRACE(++seed);
      const WrittenNetwork files(
          kit::GenerateNetwork(
              {.seed = seed, .columns = 8, .rows = 8, .levels = levels, .oddities = 10}),
          layout);
      const kit::Network& model = files.model;
      for (const char16_t* cache_size : {u"", u"1"}) {
        Sources source(files.Open({.cache_size = cache_size}));
        for (uint32_t bottom = 0; bottom < model.JunctionCount(); ++bottom) {
          for (const StarDirection direction : {kForward, kBackward}) {
            const bool forward = direction == kForward;
            // Runs one past the number of levels, to show that a hierarchy that is too large still
            // starts on level 0.
            for (int32_t hierarchy = 0; hierarchy <= static_cast<int32_t>(levels) + 1;
                 ++hierarchy) {
              SCOPED_TRACE(testing::Message() << "junction " << bottom << " forward " << forward
                                              << " hierarchy " << hierarchy);
              // With 3 levels, hierarchies 1, 2 and 3 start on levels 2, 1 and 0. Hierarchy 4
              // wraps around in the unsigned subtraction, becomes -1 as int32_t, and is raised to
              // 0. Hierarchy 0 also starts on level 0, but does not climb.
              const uint32_t start = hierarchy < 1 ? 0 : std::max<int32_t>(levels - hierarchy, 0);
              MacroJunction junction = source.At(0, bottom);
              const auto found =
                  source.junctions->BuildAdjacencies(junction, {direction, hierarchy});
              ExpectStacks(source.service(), *found,
                           ExpectedStacks(model, bottom, start, hierarchy >= 1, forward), start,
                           model);
              // Without an arrival there is nothing to turn back to.
              for (const CEdgeStack& stack : found->stacks()) EXPECT_FALSE(stack.is_back_edge);
            }
          }
        }

        // After an arrival edge, with and without the levels above.
        for (uint32_t level = 0; level < levels; ++level) {
          for (JunctionId junction = 0; junction < model.JunctionCount(level); ++junction) {
            const uint32_t bottom = model.BottomJunction(junction, level);
            for (const StarDirection direction : {kForward, kBackward}) {
              const bool forward = direction == kForward;
              for (const uint32_t leaving : model.Star(junction, level)) {
                // Each edge of the star serves as arrival in turn. A forward search arrives by the
                // reverse of a leaving edge, a backward search by the leaving edge itself.
                const LevelEdge arrival = {level, forward ? leaving ^ 1 : leaving};
                for (int32_t hierarchy = 0; hierarchy <= static_cast<int32_t>(levels);
                     ++hierarchy) {
                  SCOPED_TRACE(testing::Message() << "level " << level << " junction " << junction
                                                  << " arrival " << arrival.edge << " forward "
                                                  << forward << " hierarchy " << hierarchy);
                  // Hierarchy 0 stays on the arrival's own level, not on level 0 as it does
                  // without an arrival.
                  const uint32_t start =
                      hierarchy < 1 ? level : std::max<int32_t>(levels - hierarchy, 0);
                  const LevelEdge there = ArrivalOnLevel(model, arrival, start, forward);
                  MacroJunction record = source.At(level, junction);
                  const auto found = source.junctions->BuildAdjacenciesAfterEdge(
                      record, {direction, hierarchy}, {.edge = arrival});
                  const auto expected =
                      ExpectedStacks(model, there.level, bottom, start, hierarchy >= 1, forward);
                  ExpectStacks(source.service(), *found, expected, start, model);
                  for (size_t i = 0; i < expected.size(); ++i) {
                    // The back edge is judged on the level of the star, so the arrival has to be
                    // carried there first. Comparing with the original arrival would mix edge
                    // numbers of two levels.
                    ASSERT_EQ(found->stacks()[i].is_back_edge,
                              expected[i].star_edge == Opposite(there.edge));
                  }
                }
              }
            }
          }
        }
      }
    }
  }
}

// Finds a stack by the edge of its first step and passes over stacks without steps. The reference
// points into the collection, which must stay alive while it is used. A missing stack throws,
// which ends the test.
const CEdgeStack& StackOf(const CAdjacenciesCollection& found, DirectedEdge edge) {
  for (const CEdgeStack& stack : found.stacks()) {
    if (!stack.steps.empty() && stack.steps[0].edge.edge == edge) return stack;
  }
  throw std::out_of_range("no such stack");
}

// The query starts on level 0, since the network has 3 levels and the hierarchy is 3. B lies
// inside the edges of both upper levels.
TEST(JunctionLevel, ClimbsFromAJunctionInsideAnUpperEdge) {
  const WrittenNetwork files(Avenue());
  const kit::Network& model = files.model;
  Sources source(files.Open());
  MacroJunction b = source.At(0, model.Junction('B'));
  const auto found = source.junctions->BuildAdjacencies(b, {kForward, 3});
  const CEdgeStack& toward_c = StackOf(*found, model.Edge("BC"));
  ASSERT_EQ(toward_c.steps.size(), 3u);
  EXPECT_EQ(toward_c.steps[1].edge.edge, model.Edge("AD", 1));
  // B is at 40 along AD, so the way toward D covers 40 to 100. On the longer edge of level 2 the
  // same junction is at 20.
  EXPECT_THAT(toward_c.steps[1].edge.positions, FieldsAre(DoubleNear(40, 1e-3), 100));
  EXPECT_EQ(toward_c.steps[1].junction.junction, model.Junction('D', 1));
  EXPECT_THAT(toward_c.steps[2].edge.positions, FieldsAre(DoubleNear(20, 1e-3), 100));
  EXPECT_EQ(toward_c.steps[2].junction.junction, model.Junction('E', 2));

  const auto backward = source.junctions->BuildAdjacencies(b, {kBackward, 3});
  const CEdgeStack& from_c = StackOf(*backward, model.Edge("CB"));
  EXPECT_EQ(from_c.steps[1].edge.edge, model.Edge("DA", 1));
  // Seen along DA, B is at 100 - 40 = 60. A backward step covers the stretch before the junction,
  // 0 to 60, and its far junction is the tail D.
  EXPECT_THAT(from_c.steps[1].edge.positions, FieldsAre(0, DoubleNear(60, 1e-3)));
  EXPECT_EQ(from_c.steps[1].junction.junction, model.Junction('D', 1));

  // A junction that ends on level 0 answers a query on a higher level with stacks that have no
  // steps, but count.
  MacroJunction f = source.At(0, model.Junction('F'));
  const auto from_f = source.junctions->BuildAdjacencies(f, {kForward, 1});
  ASSERT_EQ(from_f->stacks().size(), 1u);
  EXPECT_THAT(from_f->stacks()[0].steps, IsEmpty());
  EXPECT_EQ(from_f->stacks()[0].start_level, 2u);
}

// Counts the questions that reach the turn source and checks where the answers end up. One turn is
// scripted on AD alone and one on BF.
TEST(JunctionLevel, AsksForTurnsOnlyWhereTheyCanBegin) {
  const WrittenNetwork files(Avenue());
  const kit::Network& model = files.model;
  Sources source(files.Open());
  ScriptedTurns& turns = *source.turns;
  const DirectedEdge bc = model.Edge("BC");
  const DirectedEdge ad = model.Edge("AD", 1);
  turns.single_edge_turns[{1, ad}] = {TurnRecord{.row = 3}};
  turns.turns[{0, model.Edge("BF")}] = TurnRecord{.data_level = 0, .row = 9};

  MacroJunction b = source.At(0, model.Junction('B'));
  const LevelEdge ab = {0, model.Edge("AB")};
  // The arrival is also the exterior edge here, so a turn may begin on AB.
  const auto found = source.junctions->BuildAdjacenciesAfterEdge(b, {kForward, 3},
                                                                 {.edge = ab, .exterior_edge = ab});
  // The context of the arrival is fetched once and shared by all adjacencies of the query.
  ASSERT_EQ(turns.contexts.size(), 1u);
  EXPECT_EQ(turns.contexts[0].second, ab);
  EXPECT_EQ(turns.contexts[0].wanted_flag, TurnFlag::kExitFirst);
  // Once for each adjacency, on the lowest level.
  EXPECT_EQ(turns.recognized.size(), found->stacks().size());
  EXPECT_THAT(turns.variants, testing::Contains(testing::Pair(
                                  LevelEdge{1, ad}, FieldsAre(DoubleNear(40, 1e-3), 100))));

  for (const CEdgeStack& stack : found->stacks()) {
    if (stack.steps[0].edge.edge == model.Edge("BF")) {
      // BF has no upper edge above it, so its stack ends on level 0.
      ASSERT_EQ(stack.steps.size(), 1u);
      EXPECT_TRUE(stack.steps[0].is_turn);
      EXPECT_EQ(stack.steps[0].turn, (TurnRecord{.from_level = 0, .data_level = 0, .row = 9}));
    } else if (stack.steps[0].edge.edge == bc) {
      EXPECT_FALSE(stack.steps[0].is_turn);
      EXPECT_THAT(stack.GetSingleEdgeTurns(stack.steps[0]), IsEmpty());
      // The upper edge is joined at B: only its turns beyond B count.
      EXPECT_THAT(stack.GetSingleEdgeTurns(stack.steps[1]), ElementsAre(TurnRecord{.row = 3}));
    } else {
      // Besides BF and BC, what leaves B is the way back along AB.
      EXPECT_TRUE(stack.is_back_edge);
    }
  }

  // The turns that lie on an upper edge alone are found where the adjacency starts on it.
  MacroJunction a = source.At(1, model.Junction('A', 1));
  // Hierarchy 2 of 3 levels starts on level 1, where A is the beginning of AD. The whole edge is
  // travelled, so its scripted turn belongs to the first step.
  const auto upper = source.junctions->BuildAdjacencies(a, {kForward, 2});
  ASSERT_EQ(upper->stacks().size(), 1u);
  const CEdgeStack& along = upper->stacks()[0];
  EXPECT_EQ(along.steps[0].edge.edge, ad);
  EXPECT_THAT(along.GetSingleEdgeTurns(along.steps[0]), ElementsAre(TurnRecord{.row = 3}));
}

// With the turn from A over B to F as a part of the network, BC belongs to no turn, and the source
// can leave out the question for it.
TEST(JunctionLevel, AsksNothingForAnEdgeThatTakesNoPartInTurns) {
  kit::NetworkModel avenue = Avenue();
  avenue.turns.push_back({avenue.PathOf("ABF")});
  const WrittenNetwork files(avenue);
  const kit::Network& model = files.model;
  Sources source(files.Open());
  MacroJunction b = source.At(0, model.Junction('B'));
  const LevelEdge ab = {0, model.Edge("AB")};
  const auto found = source.junctions->BuildAdjacenciesAfterEdge(b, {kForward, 3},
                                                                 {.edge = ab, .exterior_edge = ab});
  EXPECT_THAT(source.turns->recognized,
              testing::UnorderedElementsAre(LevelEdge{0, model.Edge("BA")},
                                            LevelEdge{0, model.Edge("BF")}));
  const CEdgeStack& toward_c = StackOf(*found, model.Edge("BC"));
  // The step still carries an answer, kNone, which differs from having no participation at all.
  EXPECT_EQ(toward_c.steps[0].edge.participation, TurnParticipation::kNone);
  EXPECT_EQ(StackOf(*found, model.Edge("BF")).steps[0].edge.participation,
            TurnParticipation::kExterior);
}

// A forbidden pair of edges is marked as a turn that has no row. The record stays at its default,
// so is_turn alone tells BD from the open edges.
TEST(JunctionLevel, MarksTheTurnsThatTheTopologyForbids) {
  const WrittenNetwork files(kit::DrawNetwork(R"(
      A---B---C
          |
          D    )",
                                              {.prohibited_turns = {"ABD"}}),
                             {.turns = kit::TurnStorage::kForbiddenPairs});
  const kit::Network& model = files.model;
  Sources source(files.Open(), TurnSourceState::kLegacy);
  MacroJunction b = source.At(0, model.Junction('B'));
  const LevelEdge ab = {0, model.Edge("AB")};
  const auto found =
      source.junctions->BuildAdjacenciesAfterEdge(b, {kForward}, {.edge = ab, .exterior_edge = ab});
  for (const CEdgeStack& stack : found->stacks()) {
    const bool forbidden = stack.steps[0].edge.edge == model.Edge("BD");
    EXPECT_EQ(stack.steps[0].is_turn, forbidden);
    EXPECT_EQ(stack.steps[0].turn, TurnRecord{});
  }
  // BD is missing from this list: the topology has settled it before the turn source is asked.
  EXPECT_THAT(source.turns->recognized,
              ElementsAre(FieldsAre(0, model.Edge("BA")), FieldsAre(0, model.Edge("BC"))));

  // Without the arrival as the last exterior edge the cost says nothing.
  const auto unchecked = source.junctions->BuildAdjacenciesAfterEdge(b, {kForward}, {.edge = ab});
  for (const CEdgeStack& stack : unchecked->stacks()) EXPECT_FALSE(stack.steps[0].is_turn);
}

// A collection is reused for the next query once nobody holds it, and left alone while somebody
// holds even one stack of it.
TEST(JunctionLevel, KeepsWhatACallerHoldsAndReusesTheRest) {
  const WrittenNetwork files(Avenue());
  const kit::Network& model = files.model;
  Sources source(files.Open());
  MacroJunction b = source.At(0, model.Junction('B'));
  MacroJunction e = source.At(0, model.Junction('E'));
  // The counted pointer ends with this statement. What remains is an address to compare with and
  // must not be dereferenced.
  const CAdjacenciesCollection* first = source.junctions->BuildAdjacencies(b, {kForward}).get();
  EXPECT_EQ(source.junctions->BuildAdjacencies(e, {kForward}).get(), first);

  Counted<const CEdgeStack> held;
  {
    const auto at_b = source.junctions->BuildAdjacencies(b, {kForward});
    // Points to a single stack but shares the count of the whole collection, which therefore
    // outlives at_b.
    held = Counted<const CEdgeStack>(at_b, &at_b->stacks()[0]);
  }
  const auto at_e = source.junctions->BuildAdjacencies(e, {kForward});
  // The first collection is still held through its stack, so this query has to fill another one.
  EXPECT_NE(at_e.get(), first);
  EXPECT_EQ(held->steps[0].edge.edge, model.Star(model.Junction('B'))[0]);
  EXPECT_EQ(at_e->stacks()[0].steps[0].edge.edge, model.Edge("ED"));
}

// Walks the network twice and demands that the second walk allocates nothing, for adjacencies and
// star cursors alike.
TEST(JunctionLevel, AllocatesNothingOnceItsBlocksAreCached) {
  const WrittenNetwork files(
      kit::GenerateNetwork({.seed = 5, .columns = 8, .rows = 8, .levels = 3, .oddities = 10}));
  Sources source(files.Open());
  // Recording the questions would make the lists of the scripted turns grow, and that growth would
  // count as allocation.
  source.turns->recording = false;
  CNetworkLevelI& bottom = source.mapper->GetLevel(0);
  uint64_t adjacencies = 0;
  const auto walk = [&] {
    for (uint32_t junction = 0; junction < files.model.JunctionCount(); ++junction) {
      for (const StarDirection direction : {kForward, kBackward}) {
        for (int32_t hierarchy = 0; hierarchy <= 3; ++hierarchy) {
          MacroJunction record = source.At(0, junction);
          adjacencies +=
              source.junctions->BuildAdjacencies(record, {direction, hierarchy})->stacks().size();
        }
        for (const auto star = bottom.GetStarCursor({junction, direction}); star->Next();) {
          ++adjacencies;
        }
      }
    }
  };
  walk();
  // Taken between the walks: the first one may allocate while it fills the caches.
  const uint64_t before = kit::AllocationCount();
  walk();
  // The comparison has a meaning only in builds that really count allocations.
  if (kit::kCountsAllocations) {
    EXPECT_EQ(kit::AllocationCount() - before, 0u);
  }
  // A walk that visited nothing would allocate nothing as well, so it must not pass.
  EXPECT_GT(adjacencies, 0u);
}

// Damages one file at a time, by cutting it short and by flipping one bit, and surveys the network
// after each change. A CException is an accepted outcome; another kind of exception leaves the
// lambda and fails the test.
TEST(JunctionLevel, WithDamagedFilesFailsOrAnswersButNeverCrashes) {
  for (const kit::LevelMaps maps : {kit::LevelMaps::kBoth, kit::LevelMaps::kJunctionsOnly}) {
    const WrittenNetwork files(Avenue(), {.block_size = 4, .maps = maps});
    // Whether it answered; what it answered may be wrong.
    const auto survey = [&] {
      bool consistent = true;
      try {
        Sources sources(files.Open());
        Survey(sources, consistent);
        return true;
      } catch (const CException&) {
        return false;
      }
    };
    {
      // The undamaged network has to pass first, or the outcomes below would say nothing about the
      // damage.
      bool consistent = true;
      Sources sound(files.Open());
      Survey(sound, consistent);
      EXPECT_TRUE(consistent);
    }
    uint32_t answered = 0;
    for (const char* name : {"streets.tpc", "streets.imc", "streets.xts", "level2.tpc",
                             "level2.imc", "level2.ulc", "level3.ulc"}) {
      const std::string sound = kit::ReadFile(files.folder / name);
      ASSERT_FALSE(sound.empty()) << name;
      // Each fifth byte is tried, which keeps the test short. The first cut, at 0, leaves an empty
      // file.
      for (size_t at = 0; at < sound.size(); at += 5) {
        files.folder.Write(name, sound.substr(0, at));
        answered += survey();
        std::string flipped = sound;
        // The bit moves with the position: byte 5 has bit 5 flipped, byte 10 bit 2. As 5 and 8
        // share no factor, all eight bits get their turn in a file that is long enough.
        flipped[at] ^= static_cast<char>(1 << at % 8);
        files.folder.Write(name, flipped);
        answered += survey();
      }
      // Restored before the next name, so that damages do not add up.
      files.folder.Write(name, sound);
    }
    // If every survey threw, the loop would have tested only the opening of files.
    EXPECT_GT(answered, 0u);
  }
}

TEST(JunctionLevel, AnswersForTheJunctionsOfAllLevels) {
  const WrittenNetwork files(Avenue());
  const kit::Network& model = files.model;
  Sources source(files.Open());
  CJunctionSourceI& junctions = *source.junctions;
  EXPECT_EQ(junctions.GetBottomJunctionCount(), 6u);
  EXPECT_EQ(junctions.GetJunctionElementCount(), 6u);
  // The largest element id belongs to the top level, where only A and E are left, with indexes 0
  // and 1.
  EXPECT_EQ(junctions.GetMaxJunctionEID(), 0x40000001u);

  MacroJunction a = source.At(0, model.Junction('A'));
  const uint32_t eid = junctions.GetJunctionEID(a);
  // The id is made from the junction's index on its top level, although the record was asked for
  // on level 0.
  EXPECT_EQ(eid, 0x40000000u | model.Junction('A', 2));
  MacroJunction decoded = junctions.GetJunctionFromEID(eid);
  EXPECT_EQ(junctions.GetBottomJunction(decoded), model.Junction('A'));
  // One past the largest id has to be refused, not decoded into a junction that does not exist.
  EXPECT_THAT([&] { junctions.GetJunctionFromEID(0x40000002); },
              FailsWith(ErrorCode::kCheckFailed));
  EXPECT_THAT([&] { junctions.GetJunctionFromEID(0xFFFFFFFF); },
              FailsWith(ErrorCode::kCheckFailed));

  const auto all = junctions.CreateJunctionCollection();
  ASSERT_EQ(all->GetCount(), 6u);
  EXPECT_EQ(all->GetAt(5).junction, 5u);
  EXPECT_THAT([&] { all->GetAt(6); }, FailsWith(ErrorCode::kBadValue));

  CEdgeCursor edges;
  junctions.CollectStarLevels(a, edges);
  const auto part = [&](uint32_t level, std::string_view name) {
    const DirectedEdge edge = model.Edge(name, level);
    return LevelEdgePart{level, {edge, !model.IsAlong(edge, level)}};
  };
  // One edge for each level on which A exists, from the lowest to the highest.
  EXPECT_THAT(edges, ElementsAre(part(0, "AB"), part(1, "AD"), part(2, "AE")));
  MacroJunction b = source.At(0, model.Junction('B'));
  const kit::Point at_b = model.model().junctions[model.Junction('B')];
  EXPECT_THAT(junctions.GetJunctionPoint(b), FieldsAre(at_b.x, at_b.y));
  using enum JunctionConnectivity;
  for (const auto& [letter, connectivity] :
       {std::pair{'A', kDeadEnd}, {'B', kIntersection}, {'C', kTwoEdges}}) {
    MacroJunction junction = source.At(0, model.Junction(letter));
    EXPECT_EQ(junctions.GetJunctionConnectivity(junction), connectivity) << letter;
  }
  EXPECT_FALSE(junctions.HasTimeZones());

  // Starts with two entries to show that the call replaces what the list held instead of adding to
  // it.
  CTurnColl turns = {TurnRecord{}, TurnRecord{}};
  junctions.GetTurnsAtJunction(a, turns);
  EXPECT_THAT(turns, ElementsAre(TurnRecord{.row = 7}));

  // Without a junction table, junctions have no object ids.
  const auto anonymous = CreateJunctionLevel(source.mapper, source.turns, false);
  // The junction itself is valid; only its object id is unknown to this source.
  EXPECT_EQ(anonymous->GetBottomJunction(a), MacroJunction::kUnknown);
  EXPECT_THAT([&] { anonymous->GetJunctionByIndex(0); }, FailsWith(ErrorCode::kBadValue));
  EXPECT_EQ(junctions.GetJunctionByIndex(2).junction, 2u);
}

}  // namespace
}  // namespace jvx
