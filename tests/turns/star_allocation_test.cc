// What a search costs once the blocks that it reads are cached: stars with stored turns of two to
// four edges allocate nothing.

#include <gtest/gtest.h>

#include <cstdlib>
#include <new>

#include "kit/network/generator.h"
#include "network/open_network.h"
#include "network/services/junction_source.h"
#include "network/services/level_mapper.h"
#include "turns/turn_source.h"
#include "turns/turns_database.h"

#if defined(__has_feature)
#define SANITIZER(name) __has_feature(name)
#else
#define SANITIZER(name) 0
#endif

// This program's operator new counts its calls on each thread, so that a test sees what allocates.
// The thread sanitizer brings an operator new of its own and takes no other, so there the test is
// left out.
#if !SANITIZER(thread_sanitizer)

namespace {
thread_local uint64_t allocations = 0;
}  // namespace

void* operator new(std::size_t size) {
  ++allocations;
  if (void* memory = std::malloc(size == 0 ? 1 : size)) return memory;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return operator new(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  ++allocations;
  return std::malloc(size == 0 ? 1 : size);
}
void* operator new[](std::size_t size, const std::nothrow_t& nothrow) noexcept {
  return operator new(size, nothrow);
}
void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete[](void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }
void operator delete[](void* memory, std::size_t) noexcept { std::free(memory); }
void operator delete(void* memory, const std::nothrow_t&) noexcept { std::free(memory); }
void operator delete[](void* memory, const std::nothrow_t&) noexcept { std::free(memory); }

namespace jvx {
namespace {

TEST(StarAllocation, NothingOnceTheBlocksAreCached) {
  const WrittenNetwork files(
      kit::GenerateNetwork({.seed = 7, .levels = 2, .turns = 60, .longest_turn = 4}));
  const kit::Network& model = files.model;
  const auto mapper = MakeCounted<CLevelMapper>(files.Open({.extensions = WithTurns({})}));
  const auto junctions = CreateJunctionLevel(mapper, OpenTurnSource(mapper), true);

  uint64_t turn_steps = 0;
  const auto ask = [&](uint32_t junction, StarDirection direction, DirectedEdge arrival,
                       DirectedEdge exterior) {
    MacroJunction at = {.junction = junction, .level = 0};
    const auto found = junctions->BuildAdjacenciesAfterEdge(
        at, {direction}, {.edge = {0, arrival}, .exterior_edge = LevelEdge{0, exterior}});
    for (const CEdgeStack& stack : found->stacks()) turn_steps += stack.steps.at(0).is_turn;
  };
  const auto walk = [&] {
    for (uint32_t junction = 0; junction < model.JunctionCount(); ++junction) {
      for (const uint32_t leaving : model.Star(junction)) {
        ask(junction, StarDirection::kForward, leaving ^ 1, leaving ^ 1);
        ask(junction, StarDirection::kBackward, leaving, leaving);
      }
    }
    // Longer turns are met after their middle edges.
    for (const kit::Turn& turn : model.model().turns) {
      const kit::Path& path = turn.path;
      const size_t n = path.size();
      if (n < 3) continue;
      ask(model.Head(path[n - 2]), StarDirection::kForward, path[n - 2], path[0]);
      ask(model.Tail(path[1]), StarDirection::kBackward, path[1], path[n - 1]);
    }
  };
  walk();
  const uint64_t found = turn_steps;
  const uint64_t before = allocations;
  walk();
  EXPECT_EQ(allocations - before, 0u);
  EXPECT_EQ(turn_steps, 2 * found);
  EXPECT_GT(found, 20u);
}

}  // namespace
}  // namespace jvx

#endif
