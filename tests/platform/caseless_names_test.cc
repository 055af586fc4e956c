#include "platform/caseless_names.h"

#include <gmock/gmock.h>
#include <sys/stat.h>

#include <atomic>
#include <filesystem>
#include <string>

#include "kit/allocation_count.h"
#include "kit/rolling_threads.h"
#include "kit/temp_folder.h"

namespace {

namespace fs = std::filesystem;
using platform_internal::CaselessNames;
using platform_internal::FolderStatus;
using testing::AllOf;
using testing::Ge;
using testing::Le;

constexpr int64_t kSecond = 1'000'000'000;
constexpr size_t kPlenty = size_t{64} << 20;

// A folder on a file system that keeps its times in whole seconds, with a clock that the test sets.
// Its names are on disk; its times are those that the test's changes give it.
class WholeSecondFolder {
 public:
  WholeSecondFolder() : path_(folder_.path().string() + '/') {}

  std::string path() const { return path_; }
  // At the clock's time, as a copy or an archive does: the names change, and the modification
  // time is set back to what it was.
  void AddSettingTimesBack(const char* name) {
    folder_.Write(name, "");
    changed_ = now_ / kSecond * kSecond;
  }
  void RemoveSettingTimesBack(const char* name) {
    fs::remove(folder_ / name);
    changed_ = now_ / kSecond * kSecond;
  }
  void RemoveUnseen(const char* name) { fs::remove(folder_ / name); }
  void SetClock(int64_t now) { now_ = now; }

  CaselessNames Cache(size_t most_bytes = kPlenty) const {
    return CaselessNames(
        [this](const std::string& folder) -> std::optional<FolderStatus> {
          struct stat status;
          if (stat(folder.c_str(), &status) != 0) return std::nullopt;
          return FolderStatus{status.st_dev, status.st_ino, modified_, changed_};
        },
        [this] { return now_; }, most_bytes);
  }

 private:
  kit::TempFolder folder_;
  std::string path_;
  int64_t now_ = 1000 * kSecond;
  int64_t modified_ = 0;
  int64_t changed_ = 0;
};

TEST(CaselessNames, SeeAChangeWithinTheSecondOfAListingWhoseTimesWereSetBack) {
  WholeSecondFolder folder;
  CaselessNames cache = folder.Cache();
  folder.SetClock(1000 * kSecond + kSecond / 5);
  folder.AddSettingTimesBack("Data.TXT");
  EXPECT_EQ(cache.Spelling(folder.path(), u"DATA.TXT"), "Data.TXT");
  EXPECT_EQ(cache.BytesHeld(), 0);

  // The folder's status is as it was when it was listed.
  folder.SetClock(1000 * kSecond + kSecond * 7 / 10);
  folder.AddSettingTimesBack("other.TXT");
  EXPECT_EQ(cache.Spelling(folder.path(), u"OTHER.TXT"), "other.TXT");

  // Seconds later the listing is kept, and a change after it is seen.
  folder.SetClock(1003 * kSecond);
  EXPECT_EQ(cache.Spelling(folder.path(), u"DATA.TXT"), "Data.TXT");
  EXPECT_GT(cache.BytesHeld(), 0);
  folder.RemoveUnseen("other.TXT");
  EXPECT_EQ(cache.Spelling(folder.path(), u"OTHER.TXT"), "other.TXT") << "not kept";
  folder.SetClock(1003 * kSecond + kSecond / 2);
  folder.RemoveSettingTimesBack("Data.TXT");
  EXPECT_EQ(cache.Spelling(folder.path(), u"DATA.TXT"), std::nullopt);
  EXPECT_EQ(cache.BytesHeld(), 0);
}

// What the cache says it holds is what the allocator set aside for it, and stays within its bound.
TEST(CaselessNames, HoldTheBytesTheySayWithinTheirBound) {
  constexpr int kNames = 1000;
  constexpr size_t kNameSize = 205;
  WholeSecondFolder folders[3];
  for (WholeSecondFolder& folder : folders) {
    for (int i = 0; i < kNames; ++i) {
      std::string name = std::to_string(i);
      name.resize(kNameSize, 'x');
      folder.AddSettingTimesBack(name.c_str());
    }
    folder.SetClock(2000 * kSecond);
  }
  CaselessNames cache = folders[0].Cache();
  std::string wanted = "999";
  wanted.resize(kNameSize, 'X');
  const std::u16string caseless(wanted.begin(), wanted.end());

  const int64_t before = kit::AllocatedBytes();
  EXPECT_TRUE(cache.Spelling(folders[0].path(), caseless));
  const auto held = static_cast<int64_t>(cache.BytesHeld());
  // The figure allows for the rounding of a common allocator, which maps the block of names in
  // whole pages; an allocator that rounds less sets aside up to a page less.
  if (kit::kCountsAllocations) {
    EXPECT_THAT(kit::AllocatedBytes() - before, AllOf(Le(held), Ge(held - 4096 - 64)));
  }
  EXPECT_LT(held, kNames * (kNameSize + 24));

  // Two listings fit in a bound of two and a half; a third pushes out the one used least lately.
  CaselessNames bounded = folders[0].Cache(static_cast<size_t>(held) * 5 / 2);
  for (const WholeSecondFolder& folder : folders) {
    EXPECT_TRUE(bounded.Spelling(folder.path(), caseless));
    EXPECT_LE(bounded.BytesHeld(), static_cast<size_t>(held) * 5 / 2);
  }
  EXPECT_NEAR(static_cast<double>(bounded.BytesHeld()), 2.0 * static_cast<double>(held), 256);
  // A listing larger than the bound is never kept.
  CaselessNames small = folders[0].Cache(static_cast<size_t>(held) / 2);
  EXPECT_TRUE(small.Spelling(folders[0].path(), caseless));
  EXPECT_EQ(small.BytesHeld(), 0);
}

// Threads that look names up in turn in more folders than the cache holds all get their answers.
TEST(CaselessNames, AnswerEveryThreadWhileListingsArePushedOut) {
  WholeSecondFolder folders[3];
  for (WholeSecondFolder& folder : folders) {
    for (int i = 0; i < 40; ++i) folder.AddSettingTimesBack(("Name" + std::to_string(i)).c_str());
    folder.SetClock(2000 * kSecond);
  }
  CaselessNames probe = folders[0].Cache();
  ASSERT_TRUE(probe.Spelling(folders[0].path(), u"NAME0"));
  CaselessNames cache = folders[0].Cache(probe.BytesHeld() * 2);
  std::atomic<int> wrong = 0;
  kit::RunOnRollingThreads(48, 4, [&](int run) {
    for (int i = 0; i < 40; ++i) {
      const std::string name = "Name" + std::to_string((run + i) % 40);
      const std::u16string caseless = u"NAME" + std::u16string(name.begin() + 4, name.end());
      const WholeSecondFolder& folder = folders[(run + i) % 3];
      if (cache.Spelling(folder.path(), caseless) != name) ++wrong;
      if (cache.Spelling(folder.path(), u"NONE") != std::nullopt) ++wrong;
    }
  });
  EXPECT_EQ(wrong, 0);
  EXPECT_LE(cache.BytesHeld(), probe.BytesHeld() * 2);
}

}  // namespace
