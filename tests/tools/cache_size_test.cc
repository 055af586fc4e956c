// The size of a network's caches that jvxhost chooses, against the share of the size that the
// library's topology cache takes: p * 30 / 60 + 1 blocks for a size of 100 p.

#include "tools/jvxhost/cache_size.h"

#include <gmock/gmock.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "host/core/machine_registry.h"
#include "host/objects/data_source.h"
#include "kit/network/generator.h"
#include "kit/network/writer.h"
#include "kit/samples.h"
#include "kit/temp_folder.h"
#include "platform/path.h"
#include "tools/jvxhost/library.h"
#include "tools/jvxhost/network_open.h"
#include "tools/program.h"
#include "tools/utf16_text.h"

namespace jvxhost {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::SizeIs;

// The slots of this size by the formula above: 65536 / 100 = 655, then 655 * 30 / 60 = 327, and
// 327 + 1 = 328.
constexpr uint32_t kDefault = 65536;

// The division by 100 comes first and drops the remainder, so 65500 and 65536 both give 328 slots.
// Two hundreds of size add one slot.
uint64_t TopologySlots(uint32_t size) { return uint64_t{size} / 100 * 30 / 60 + 1; }

// A file that cannot be read fails the calling test but does not end it, and it is left out of the
// result. A caller that counts on a certain number of levels has to check the size itself.
std::vector<LevelBlocks> LevelsOf(const fs::path& folder, std::u16string_view name) {
  std::vector<LevelBlocks> levels;
  for (const FileSystemPath& file : TopologyFiles(ToWindowsPath(folder.string()), name)) {
    const std::optional<LevelBlocks> level = ReadLevelBlocks(file);
    EXPECT_TRUE(level) << folder;
    if (level) levels.push_back(*level);
  }
  return levels;
}

TEST(CacheSize, KeepsTheDefaultForEverySampleNetwork) {
  for (const auto& entry : fs::directory_iterator(kit::SamplesFolder() / "networks")) {
    const std::vector<LevelBlocks> levels = LevelsOf(entry.path(), u"town");
    // Without this an empty list would pass the loop below with nothing compared.
    EXPECT_THAT(levels, SizeIs(testing::Ge(1))) << entry.path();
    for (const LevelBlocks& level : levels) {
      EXPECT_LE(level.blocks, TopologySlots(kDefault)) << entry.path();
    }
    EXPECT_EQ(ChooseCacheSize(ToWindowsPath(entry.path().string()), u"town"), kDefault)
        << entry.path();
  }
}

// Three levels of junctions one to a block: more blocks than the default's 328 slots.
class LargeNetwork : public testing::Test {
 protected:
  // The checks on the levels here are what the tests rest on: with one junction to a block, the
  // count of blocks is also the count of junctions. The blocks are summed over all three levels,
  // as the tests compare the cache's slots with the sum. Where the ASSERT fails, googletest does
  // not run the test's body.
  void SetUp() override {
    kit::WriteNetwork(folder_.path(),
                      kit::GenerateNetwork({.seed = 3, .columns = 36, .rows = 36, .levels = 3}),
                      {.block_size = 1});
    levels_ = LevelsOf(folder_.path(), u"town");
    ASSERT_THAT(levels_, SizeIs(3));
    for (const LevelBlocks& level : levels_) {
      EXPECT_EQ(level.blocks, level.junctions);
      blocks_ += level.blocks;
    }
  }

  // googletest makes a new fixture for each test, so a test may rewrite or rename files in the
  // folder without changing what another one finds.
  kit::TempFolder folder_;
  std::vector<LevelBlocks> levels_;
  uint64_t blocks_ = 0;
};

TEST_F(LargeNetwork, GetsTheLeastSizeWhoseTopologyCacheHoldsEveryBlock) {
  // If the default held every block, the bound from below at the end of this test could not be
  // expected to hold.
  ASSERT_GT(blocks_, TopologySlots(kDefault));
  const uint32_t size = ChooseCacheSize(ToWindowsPath(folder_.path().string()), u"town");
  EXPECT_EQ(size, CacheSizeFor(levels_));
  EXPECT_GE(TopologySlots(size), blocks_);
  // One step of 100 less has to be too small. For 329 blocks the least size would be 65600, as 656
  // * 30 / 60 + 1 = 329, while 65500 gives 328.
  EXPECT_LT(TopologySlots(size - 100), blocks_);
}

// As the library reads it when the network opens.
std::optional<uint32_t> CacheSizeSetting() {
  // A missing key or a missing value comes back as nullopt, which equals no size, so a caller's
  // comparison fails instead of reading through nothing.
  const std::optional<RegistryKey> key =
      WEXO_HKLM::XMLRegOpenKeyExW(u"SOFTWARE\\WEXO\\JVX\\Network");
  const std::optional<RegistryValue> value = key ? key->QueryValue(u"CacheSize") : std::nullopt;
  return value ? value->AsDword() : std::nullopt;
}

TEST_F(LargeNetwork, OpensAtTheChosenSizeOrTheOneAsked) {
  const ComPtr<host::Workspace> workspace =
      host::OpenWorkspace(host::LoadDataSource(LibraryBesideProgram()), folder_.path().string());
  EXPECT_TRUE(OpenNetwork(*workspace, u"town"));
  EXPECT_EQ(CacheSizeSetting(), CacheSizeFor(levels_));
  // A size of 5000 gives 50 * 30 / 60 + 1 = 26 slots, far fewer than there are blocks, and it is
  // still taken as asked. It also has to replace the setting that the first opening left.
  EXPECT_TRUE(OpenNetwork(*workspace, u"town", 5000));
  EXPECT_EQ(CacheSizeSetting(), 5000u);
  ClearRegistry();
}

TEST_F(LargeNetwork, GetsWhatTheBudgetHoldsWhereItsBlocksWouldTakeMore) {
  // What all the blocks take once decoded, at one junction to a block. The budgets below are
  // shares of it.
  const uint64_t decoded = blocks_ * kDecodedBytesPerJunction;
  // A quarter of the blocks fit, and then none beyond the default.
  EXPECT_NEAR(static_cast<double>(TopologySlots(CacheSizeFor(levels_, decoded / 4))),
              static_cast<double>(blocks_) / 4, 1.0);
  // A budget for a hundredth of the blocks does not bring the size below the default.
  EXPECT_EQ(CacheSizeFor(levels_, decoded / 100), kDefault);
  // A budget of exactly what the blocks take does not limit the size.
  EXPECT_EQ(CacheSizeFor(levels_, decoded), CacheSizeFor(levels_));
}

// The library reads a description in UTF-16 as well, and the levels that it names are the same.
TEST_F(LargeNetwork, FindsTheLevelsOfADescriptionInUtf16) {
  const fs::path description = folder_.path() / "town.rs";
  // Read once before the loop, so that the second pass converts the original text and not the
  // UTF-16 that the first pass wrote.
  const std::string text = kit::ReadFile(description);
  for (const bool little_endian : {true, false}) {
    kit::WriteFile(description, tools_test::AsUtf16(text, little_endian));
    EXPECT_EQ(ChooseCacheSize(ToWindowsPath(folder_.path().string()), u"town"),
              CacheSizeFor(levels_))
        << little_endian;
  }
}

// A level's topology file is the file that it names, by convention a ".tpc" but not only: the
// library opens the first level's as well by another name.
TEST_F(LargeNetwork, FindsALevelWhateverTheExtensionOfItsTopologyFile) {
  std::string text = kit::ReadFile(folder_.path() / "town.rs");
  const size_t at = text.find("href=\"streets.tpc\"");
  ASSERT_NE(at, std::string::npos);
  // The extension starts 14 characters into the match: href=" takes six, streets seven and the dot
  // one. The file is renamed to agree with the description.
  text.replace(at + 14, 3, "top");
  kit::WriteFile(folder_.path() / "town.rs", text);
  fs::rename(folder_.path() / "streets.tpc", folder_.path() / "streets.top");
  EXPECT_EQ(ChooseCacheSize(ToWindowsPath(folder_.path().string()), u"town"),
            CacheSizeFor(levels_));
  const ComPtr<host::Workspace> workspace =
      host::OpenWorkspace(host::LoadDataSource(LibraryBesideProgram()), folder_.path().string());
  EXPECT_TRUE(OpenNetwork(*workspace, u"town"));
  ClearRegistry();
}

TEST_F(LargeNetwork, KeepsTheDefaultWhereALevelIsNoTopologyFile) {
  for (const char* level : {"streets.tpc", "level2.tpc"}) {
    const fs::path file = folder_.path() / level;
    const std::string kept = kit::ReadFile(file);
    // The first copy is cut to 19 bytes, the second keeps its length but has other bytes at its
    // start. Either one, on the first level or on one above, is enough to give up on a size for
    // the whole network.
    for (const std::string& damaged : {kept.substr(0, 19), "TREX" + kept.substr(4)}) {
      // The stream is a temporary that closes at the end of the statement, so the whole file is
      // written before it is read on the next line.
      std::ofstream(file, std::ios::binary | std::ios::trunc) << damaged;
      EXPECT_EQ(ChooseCacheSize(ToWindowsPath(folder_.path().string()), u"town"), kDefault)
          << level << " " << damaged.size();
    }
    // Put back so that the next pass has one damaged level only.
    std::ofstream(file, std::ios::binary | std::ios::trunc) << kept;
  }
}

TEST(CacheSize, RoutesAlikeAtTheChosenSizeAtOneBlockAndRefusesNone) {
  const fs::path town = kit::SamplesFolder() / "networks" / "levels-three";
  const auto route = [&](std::vector<std::string> more) {
    std::vector<std::string> arguments = {
        "route",  town.string(), "town",       "--from",         "70:0.59",  "--to",  "3:0.85",
        "--cost", "Length",      "--restrict", "OneWay,Private", "--uturns", "never", "--json"};
    arguments.insert(arguments.end(), more.begin(), more.end());
    return tools_test::RunProgram(JVXHOST, arguments);
  };
  const tools_test::Outcome chosen = route({});
  ASSERT_EQ(chosen.status, 0) << testing::PrintToString(chosen.errors);
  EXPECT_THAT(chosen.out, HasSubstr("\"total\":2270.21"));
  // By the formula, 1 and 100 both leave a single slot and 6553600 gives 32769. The size may
  // change how often blocks are read, but not a character of the route.
  for (const char* size : {"1", "100", "6553600"}) {
    const tools_test::Outcome by_hand = route({"--cache-size", size});
    EXPECT_EQ(by_hand.status, 0) << size;
    EXPECT_EQ(by_hand.out, chosen.out) << size;
  }
  const tools_test::Outcome none = route({"--cache-size", "0"});
  EXPECT_EQ(none.status, 2);
  ASSERT_THAT(none.errors, SizeIs(1));
  EXPECT_THAT(none.errors[0], HasSubstr("--cache-size: 0 holds no block"));
}

}  // namespace
}  // namespace jvxhost
