// Turns files cut short or with flipped bytes: every question fails or answers, and none of them
// crashes or hangs.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <exception>
#include <random>
#include <string>

#include "kit/network/generator.h"
#include "kit/network/turn_rows.h"
#include "turns/turns_fixture.h"

namespace jvx {
namespace {

// Asks everything of every level; returns how many questions failed.
int AskEverything(const TurnsFixture& turns) {
  // Counts only what throws a std::exception. A crash, a hang or a thrown object of another type
  // is not absorbed here and ends the test.
  int failures = 0;
  const auto ask = [&](auto question) {
    try {
      question();
    } catch (const std::exception&) {
      ++failures;
    }
  };
  CTurnsDatabaseI& database = turns.database();
  for (uint32_t level = 0; level < database.GetLevelCount(); ++level) {
    CTurnsIndexI& index = database.GetIndex(level);
    const uint32_t rows = database.GetRowCount(level);
    // A damaged file may claim a huge row count, so at most 200 rows of a level are read.
    for (uint32_t row = 0; row < std::min(rows, 200u); ++row) {
      ask([&] {
        if (const Counted<CCTBrowserI> browser = index.GetElementBrowser(row)) {
          CEdgePosCollection parts;
          browser->GetEndEdgeParts(parts);
          while (browser->Down()) browser->GetBaseRow();
        }
      });
    }
    // The keys are fixed numbers, not taken from the file, so the undamaged file must answer them
    // without throwing too.
    for (DirectedEdge key = 0; key < 64; ++key) {
      ask([&] {
        CTurnsCursor cursor;
        for (const TurnFlag flag : {TurnFlag::kEntryFirst, TurnFlag::kExitFirst}) {
          if (index.FindTurn(key, flag, cursor)) cursor.GetBrowser(key ^ 1);
        }
      });
      CCTBrowserCollection found;
      ask([&] { index.FindFourth(key, found); });
      ask([&] { index.GetBrowsers(key, SingleElementKind::kStart, found); });
      ask([&] { index.FindSingleElement(key, 0, SingleElementKind::kStart, found); });
      ask([&] { index.FindSingleElement(key, 100, SingleElementKind::kEnd, found); });
    }
    // This call is outside ask, so an exception from it would end the test and not be counted.
    database.FlushSections(level);
  }
  return failures;
}

TEST(DamagedTurnsFile, FailsOrAnswersButNeverBreaks) {
  const kit::Network network(
      kit::GenerateNetwork({.seed = 2, .levels = 2, .turns = 30, .longest_turn = 4}));
  const std::string good = kit::Encode(kit::TurnsFile{
      .levels = kit::TurnRows(network).levels(), .rows_per_block = 5, .records_per_block = 5});
  // The intact file sets the baseline: with no failures here, the ones counted below come from the
  // damage.
  ASSERT_EQ(AskEverything(TurnsFixture(good)), 0);

  // The tables come last, so that a file cut short does not open at all.
  for (size_t length = 0; length < good.size(); length += 1 + length / 64) {
    // The step grows with the length: each length below 64 is tried, then every second one up to
    // 128, then every third.
    EXPECT_FALSE(TurnsFixture(good.substr(0, length))) << length;
  }
  int failures = 0;
  for (size_t at = 0; at < good.size(); at += 4) {
    std::string bytes = good;
    // Near the end fewer than 12 bytes are left to replace, yet 12 are written, so the string
    // grows: four bytes before the end it becomes 8 too long. The substr on the next line cuts it
    // back to the length of the good file.
    bytes.replace(at, std::min<size_t>(12, bytes.size() - at), 12, '\xFF');
    const TurnsFixture turns(bytes.substr(0, good.size()));
    if (turns) failures += AskEverything(turns);
  }
  std::mt19937 random(5);
  for (int round = 0; round < 300; ++round) {
    std::string bytes = good;
    // One to four flips a round. The generator has a fixed seed, so each run damages the same
    // bits.
    for (int flip = 0; flip < 1 + round % 4; ++flip) {
      bytes[random() % bytes.size()] ^= static_cast<char>(1 << random() % 8);
    }
    const TurnsFixture turns(bytes);
    if (turns) AskEverything(turns);
  }
  // At least one question must fail, which shows that some overwritten files still open and report
  // their damage when they are read. The failures of the random rounds are not counted.
  EXPECT_GT(failures, 0);
}

}  // namespace
}  // namespace jvx
