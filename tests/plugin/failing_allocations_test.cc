// The allocator of the allocation sweeps: were it to fail nothing in some build, every sweep would
// pass there without having tried a single failure.

#include "plugin/failing_allocations.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <new>

namespace {

// Whether each of three allocations in a row failed, while the second one is to fail.
std::array<bool, 3> FailuresOfThree(const std::function<bool()>& allocate, bool& has_failed) {
  std::array<bool, 3> failures{};
  const FailingAllocations allocations(2);
  for (bool& failed : failures) failed = !allocate();
  has_failed = allocations.has_failed();
  return failures;
}

// The form that the program's code calls, which every build fails; the address sanitizer keeps its
// own of the other forms.
TEST(FailingAllocations, FailTheAllocationThatTheyNameAndNoOther) {
  bool has_failed = false;
  const auto allocate = [] {
    try {
      delete new int(0);
      return true;
    } catch (const std::bad_alloc&) {
      return false;
    }
  };
  EXPECT_EQ(FailuresOfThree(allocate, has_failed), (std::array{false, true, false}));
  EXPECT_TRUE(has_failed);
}

}  // namespace
