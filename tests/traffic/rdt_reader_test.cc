/*
 * Writes small real-time files through the kit's encoder, opens them with the reader and checks
 * the values, validity and errors that come back. Most tests take the evaluator of level 0 from
 * the fixture and ask it for an element at a local time. Times are day numbers with the time of
 * day as fraction. Later tests damage the encoded bytes or the declared fields, limit the memory
 * pool, or put a time zone converter between query and file.
 */
#include "traffic/real_time/rdt_reader.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "base/error_matchers.h"
#include "base/exception.h"
#include "base/text/conversion.h"
#include "kit/network/files/real_time.h"
#include "kit/network/files/time_tables.h"
#include "kit/temp_folder.h"
#include "traffic/evaluator_factories.h"
#include "traffic/timed_fakes.h"

namespace jvx {
namespace {

constexpr uint32_t kFileSourceKind = 2;

class RealTimeFile : public testing::Test {
 protected:
  // Each call writes to the same name in the test's folder, replacing the file of the call before.
  Counted<CRdtReader> Open(const kit::RealTimeFile& file, uint64_t budget = 1 << 20) {
    return CRdtReader::Open(folder_.Write("data.rdt", kit::Encode(file)), budget, kFileSourceKind);
  }
  // The reader is kept in the fixture, so it stays open while the test uses the evaluator, until
  // the next call replaces it.
  Counted<CTDWeightsEvalI> Level0(const kit::RealTimeFile& file) {
    reader_ = Open(file);
    return reader_->GetLevelEvaluator(0, nullptr, ElementKind::kEdge);
  }
  static TimedValue At(CTDWeightsEvalI& level, uint32_t element, double time) {
    return level.Evaluate(element, {QueryTimeKind::kLocal, time});
  }

  kit::TempFolder folder_;
  Counted<CRdtReader> reader_;
};

// One layer for each hour of the day, with values for elements 3 and 21 that name the hour. At
// block size 16 the two elements lie in different blocks. The scale halves what is stored: element
// 21 at hour 13 holds 213 and reads as 106.5.
kit::RealTimeLevel HourlyLevel(uint32_t element_count = 40) {
  kit::RealTimeLevel level = {.element_count = element_count, .block_size = 16, .scale = 0.5};
  for (int hour = 0; hour < 24; ++hour) {
    level.layers.push_back({kit::HourOfDay(hour), {{3, 100 + hour}, {21, 200 + hour}}});
  }
  return level;
}

TEST_F(RealTimeFile, IndexFinderGivesTheLayerOfTheHour) {
  const auto level = Level0({.levels = {HourlyLevel()}});
  ASSERT_TRUE(level);
  const double day = 45300;
  // 13.5/24 is half past one, so the layer of hour 13 answers, and the value is valid from 13:00
  // to 14:00 of the queried day.
  const TimedValue value = At(*level, 21, day + 13.5 / 24);
  EXPECT_FALSE(value.no_value);
  EXPECT_DOUBLE_EQ(value.value, 0.5 * 213);
  EXPECT_DOUBLE_EQ(value.valid_from, day + 13.0 / 24);
  EXPECT_DOUBLE_EQ(value.valid_to, day + 14.0 / 24);
  EXPECT_EQ(value.sources, kFileSourceKind);
  EXPECT_EQ(level->GetTimeStep(), 3600u);

  // No layer mentions element 4, so the missing value has no source and holds without end instead
  // of changing with the hour.
  const TimedValue unmarked = At(*level, 4, day);
  EXPECT_TRUE(unmarked.no_value);
  EXPECT_EQ(unmarked.sources, 0u);
  EXPECT_EQ(unmarked.valid_to, kUnboundedTime);
}

TEST_F(RealTimeFile, IndexFinderReadsThePeriodOfTheTime) {
  // Hours of a day that start on day 45300; the index finder also serves the day before.
  kit::RealTimeLevel level = HourlyLevel();
  // The slices now start at a given day instead of day 0, so the finder has to reduce a query time
  // to the period before it can pick a layer.
  for (auto& layer : level.layers) {
    layer.slice.start += 45300;
    layer.slice.end += 45300;
  }
  const auto evaluator = Level0({.levels = {level}});
  ASSERT_TRUE(evaluator);
  for (const double day : {45299.0, 45300.0, 45302.0}) {
    SCOPED_TRACE(day);
    const TimedValue value = At(*evaluator, 21, day + 13.5 / 24);
    EXPECT_FALSE(value.no_value);
    EXPECT_DOUBLE_EQ(value.value, 0.5 * 213);
    // Moving times by whole periods rounds at this size of day number, so the bounds are compared
    // with a tolerance.
    EXPECT_NEAR(value.valid_from, day + 13.0 / 24, 1e-9);
    EXPECT_NEAR(value.valid_to, day + 14.0 / 24, 1e-9);
  }
  EXPECT_TRUE(At(*evaluator, 21, 45298.5).no_value);
}

TEST_F(RealTimeFile, TheDomainsOfOneFileShareItsReader) {
  const std::u16string path = folder_.Write("data.rdt", kit::Encode({.levels = {HourlyLevel()}}));
  std::u16string shouted = path;
  // Changes ASCII letters only, which gives a second spelling of the same path.
  for (char16_t& c : shouted) c = c >= u'a' && c <= u'z' ? c - u'a' + u'A' : c;
  CRdtEvaluatorFactory files(1 << 20, kFileSourceKind);
  files.AddFile(path, u"Speed", ElementKind::kEdge);
  files.AddFile(shouted, u"Slowdown", ElementKind::kEdge);
  NoWeights weights;
  const auto speed = files.CreateEvaluator(0, u"SPEED", weights, nullptr, ElementKind::kEdge);
  ASSERT_TRUE(speed);
  // Both attributes name level 0 of one file, so they must end in the same evaluator, although the
  // paths differ in case and the names differ altogether.
  EXPECT_EQ(files.CreateEvaluator(0, u"slowdown", weights, nullptr, ElementKind::kEdge), speed);
  EXPECT_FALSE(files.HasAttribute(u"Speed", ElementKind::kTurn));
  // The file has a single level, so level 1 gives null rather than an error.
  EXPECT_FALSE(files.CreateEvaluator(1, u"Speed", weights, nullptr, ElementKind::kEdge));
}

TEST_F(RealTimeFile, AFileServesWhatATableOfTheSameAttributeCannot) {
  // The table has neither a "Speed" nor a "Value" field, so it makes no evaluator for "Speed".
  const kit::TimeSpan rush = kit::Daily(7, 9);
  const kit::Table closures = kit::RuleTable(
      {{.element = 10, .start = kit::RuleCode(rush.start), .stop = kit::RuleCode(rush.stop)}},
      "Closure");
  auto tables = MakeCounted<CRdcEvaluatorFactory>();
  tables->AddTable(kit::WriteRuleTable(folder_.path() / "closures.rdc", closures), u"Speed",
                   ElementKind::kEdge);
  auto files = MakeCounted<CRdtEvaluatorFactory>(1 << 20, kFileSourceKind);
  files->AddFile(folder_.Write("speeds.rdt", kit::Encode({.levels = {HourlyLevel()}})), u"Speed",
                 ElementKind::kEdge);
  // Both factories are registered for "Speed". One that gives null must not end the search while
  // another can still make an evaluator.
  CTDMultiFactory both;
  both.AddFactory(tables);
  both.AddFactory(files);

  NoWeights weights;
  const auto speed = both.CreateEvaluator(0, u"Speed", weights, nullptr, ElementKind::kEdge);
  ASSERT_TRUE(speed);
  EXPECT_DOUBLE_EQ(At(*speed, 21, 45300 + 13.5 / 24).value, 0.5 * 213);
  EXPECT_FALSE(both.CreateEvaluator(1, u"Speed", weights, nullptr, ElementKind::kEdge));
}

TEST_F(RealTimeFile, LayersOfUnknownSlicesAreSkippedAndNotCounted) {
  kit::RealTimeLevel level = HourlyLevel();
  const kit::RealTimeLayer unknown = {{.kind = 7, .skipped = "later"}, {{21, 999}}};
  // The unknown layer goes between hours 4 and 5 and carries 999 for element 21. If it took up a
  // place in the index, 5:30 would read 999 and 13:30 would read the layer of hour 12, giving 106
  // instead of 106.5.
  level.layers.insert(level.layers.begin() + 5, unknown);
  const auto evaluator = Level0({.levels = {level}});
  ASSERT_TRUE(evaluator);
  EXPECT_DOUBLE_EQ(At(*evaluator, 21, 45300 + 13.5 / 24).value, 0.5 * 213);
  EXPECT_DOUBLE_EQ(At(*evaluator, 21, 45300 + 5.5 / 24).value, 0.5 * 205);
}

TEST_F(RealTimeFile, BothFindersAndAllBlockFormsAgree) {
  // Runs both finders against three ways to store the ids. The plain forms of ids and values are
  // switched together with the finder, so they are covered without a third loop.
  for (const bool sequential : {false, true}) {
    for (const kit::IdSource ids :
         {kit::IdSource::kStored, kit::IdSource::kStoredInline, kit::IdSource::kBitArray}) {
      kit::RealTimeLevel level = HourlyLevel();
      level.sequential = sequential;
      // Element 5 is marked in the layers but has no value in them, so being marked alone must not
      // yield one.
      level.also_marked = {5};
      for (auto& layer : level.layers) {
        layer.ids = ids;
        layer.plain_ids = layer.plain_values = sequential;
      }
      const auto evaluator = Level0({.levels = {level}});
      ASSERT_TRUE(evaluator);
      // 7.25/24 is a quarter past seven, so hour 7 answers with 107 * 0.5 = 53.5 in all six
      // combinations.
      const TimedValue value = At(*evaluator, 3, 45300 + 7.25 / 24);
      EXPECT_FALSE(value.no_value) << sequential;
      EXPECT_DOUBLE_EQ(value.value, 0.5 * 107) << sequential;
      EXPECT_TRUE(At(*evaluator, 5, 45300.5).no_value);
    }
  }
}

TEST_F(RealTimeFile, NoValueMarkerFallsThroughToTheNextLayer) {
  kit::RealTimeLevel level = {.element_count = 8, .sequential = true, .block_size = 8};
  level.layers.push_back({kit::Interval(0, 100000), {{2, 7}}});
  // Both layers hold the time, and the later one is looked at first. Its marker means that it has
  // nothing to say about element 2, so the 7 of the earlier layer shows through.
  level.layers.push_back({kit::Interval(0, 100000), {{2, level.no_value}}});
  const auto evaluator = Level0({.levels = {level}});
  const TimedValue value = At(*evaluator, 2, 45000);
  EXPECT_FALSE(value.no_value);
  EXPECT_DOUBLE_EQ(value.value, 7);
}

TEST_F(RealTimeFile, ChainedBlocksOverrideTheirTail) {
  kit::RealTimeLevel level = {.element_count = 16, .sequential = true, .block_size = 16};
  // The last list is a block chained in front of the main one. It replaces 40 by 44 for element 4,
  // while element 9 is missing from it and is found in the tail.
  level.layers.push_back({kit::Interval(0, 100000), {{1, 10}, {4, 40}, {9, 90}}, {{{4, 44}}}});
  const auto evaluator = Level0({.levels = {level}});
  EXPECT_DOUBLE_EQ(At(*evaluator, 4, 45000).value, 44);
  EXPECT_DOUBLE_EQ(At(*evaluator, 9, 45000).value, 90);
}

// A damaged file fails with a text that names it: at the open for its header, and for a level
// that cannot be read at each value of that level, which the rest of the network can do without.
TEST_F(RealTimeFile, DamagedFilesAreRefusedNamingTheFile) {
  // Gives the error's second text, or an empty string if nothing was thrown. Exceptions of other
  // types pass through and fail the test.
  const auto Said = [&](const std::function<void()>& read) -> std::string {
    try {
      read();
    } catch (const CIMExceptionEx& error) {
      return ToUtf8(error.second_text());
    }
    return "";
  };
  // The empty file is written just to learn the path that the messages will name; later calls
  // overwrite it.
  const std::string damaged = ToUtf8(folder_.Write("data.rdt", "")) + " is damaged.";
  EXPECT_THAT([&] { Open({.levels = {HourlyLevel()}, .declared_flags = 1}); },
              FailsWith(ErrorCode::kNotSupported));
  EXPECT_THAT(Said([&] { Open({.levels = {HourlyLevel()}, .declared_flags = 1}); }),
              testing::EndsWith("data.rdt is of a form that this reader does not know."));
  EXPECT_TRUE(Open({.levels = {HourlyLevel()}, .declared_flags = 2}));
  std::string cut = kit::Encode({.levels = {HourlyLevel()}});
  // Sixteen bytes end right behind the word at byte 12, which points to data that is now gone, so
  // the open itself must fail.
  cut.resize(16);
  const std::u16string cut_path = folder_.Write("data.rdt", cut);
  EXPECT_THAT(Said([&] { CRdtReader::Open(cut_path, 1 << 20, kFileSourceKind); }),
              testing::EndsWith(damaged));

  // Elements 3 and 21 lie in different blocks, so damage in either one is met. A missing evaluator
  // gives a text of its own, which cannot pass for the expected message.
  const auto Refused = [&](kit::RealTimeLevel level) {
    const Counted<CRdtReader> reader = Open({.levels = {level}});
    const auto evaluator = reader->GetLevelEvaluator(0, nullptr, ElementKind::kEdge);
    if (!evaluator) return std::string("no evaluator");
    return Said([&] {
      At(*evaluator, 3, 45300.5);
      At(*evaluator, 21, 45300.5);
    });
  };
  kit::RealTimeLevel twelve = HourlyLevel();
  twelve.block_size = 12;
  kit::RealTimeLevel circular_layers = HourlyLevel();
  circular_layers.circular = true;
  kit::RealTimeLevel circular_blocks = HourlyLevel();
  for (auto& layer : circular_blocks.layers) layer.circular = true;
  kit::RealTimeLevel too_many = HourlyLevel();
  // Each layer claims a million entries in a level of 40 elements, a count that has to be checked
  // before it is used.
  for (auto& layer : too_many.layers) layer.declared_count = 1000000;
  for (const kit::RealTimeLevel& level : {twelve, circular_layers, circular_blocks, too_many}) {
    EXPECT_THAT(Refused(level), testing::EndsWith(damaged));
  }

  kit::RealTimeLevel text_coding = HourlyLevel();
  // An unknown coding is told apart from damage: the level still has an evaluator and reports
  // data, but reading a value or a flag fails with kNotSupported.
  text_coding.codec = 2;
  const Counted<CRdtReader> reader = Open({.levels = {text_coding}});
  const auto unknown = reader->GetLevelEvaluator(0, nullptr, ElementKind::kEdge);
  ASSERT_TRUE(unknown);
  EXPECT_TRUE(unknown->HasData());
  EXPECT_THAT([&] { At(*unknown, 3, 45300.5); }, FailsWith(ErrorCode::kNotSupported));
  EXPECT_THAT([&] { unknown->GetEdgeFlags(3); }, FailsWith(ErrorCode::kNotSupported));
  EXPECT_FALSE(reader->GetLevelEvaluator(1, nullptr, ElementKind::kEdge));
}

TEST_F(RealTimeFile, ABitArrayThatCannotBeReadFailsTheValue) {
  // One bit for each of 40000 elements takes 5000 bytes, more than the 4096 that will be left
  // behind the moved start.
  kit::RealTimeLevel wide = {.element_count = 40000, .sequential = true, .block_size = 40000};
  wide.layers.push_back({kit::Interval(0, 100000), {{39000, 390}}});
  std::string bytes = kit::Encode({.levels = {wide}});
  const auto WordAt = [&](uint32_t at) {
    uint32_t word = 0;
    // Words are stored with the low byte first, so the loop starts at the highest byte. The cast
    // to uint8_t keeps bytes above 127 from being sign extended into the word.
    for (int i = 3; i >= 0; --i) word = word << 8 | static_cast<uint8_t>(bytes.at(at + i));
    return word;
  };
  // Move the bit array to the last 4096 bytes: its first part (32768 elements) can be read, the
  // rest lies behind the end of the file.
  const uint32_t bit_array_field = WordAt(WordAt(12) + 4) + 16;
  // Rounded down to a multiple of 4, so up to 3 bytes more than 4096 may remain.
  const uint32_t moved = static_cast<uint32_t>(bytes.size() - 4096) & ~3u;
  for (int i = 0; i < 4; ++i) bytes[bit_array_field + i] = static_cast<char>(moved >> (8 * i));

  reader_ = CRdtReader::Open(folder_.Write("wide.rdt", bytes), 1 << 20, kFileSourceKind);
  const auto level = reader_->GetLevelEvaluator(0, nullptr, ElementKind::kEdge);
  ASSERT_TRUE(level);
  EXPECT_NO_THROW(At(*level, 5, 45000));
  // The bit of element 39000 is in byte 4875, behind the end of the file. That has to be an error,
  // since "no value" would hide the damage.
  EXPECT_THAT([&] { At(*level, 39000, 45000); }, FailsWith(ErrorCode::kBadValue));
}

TEST_F(RealTimeFile, PoolKeepsToItsBudget) {
  // Two levels of 24 layers share a pool of 6000 bytes. Values must stay right when blocks are
  // dropped to make room.
  const Counted<CRdtReader> reader = Open({.levels = {HourlyLevel(), HourlyLevel()}}, 6000);
  const auto first = reader->GetLevelEvaluator(0, nullptr, ElementKind::kEdge);
  const auto second = reader->GetLevelEvaluator(1, nullptr, ElementKind::kEdge);
  for (int hour = 0; hour < 24; ++hour) {
    EXPECT_DOUBLE_EQ(At(*first, 21, 45300 + (hour + 0.5) / 24).value, 0.5 * (200 + hour));
    At(*second, 3, 45300 + (hour + 0.5) / 24);
  }
  EXPECT_LE(reader->pool().GetUsedBytes(), reader->pool().GetCapacity());
  // A reset gives back the blocks of its own level and no others: something is left after the
  // first, and nothing after the second.
  first->ResetCaches();
  const uint64_t left = reader->pool().GetUsedBytes();
  EXPECT_GT(left, 0u);
  second->ResetCaches();
  EXPECT_EQ(reader->pool().GetUsedBytes(), 0u);
}

TEST_F(RealTimeFile, LocalQueriesOfAUtcFileAreConverted) {
  reader_ = Open({.levels = {HourlyLevel()}, .local_time = false});
  // The converter is handed to the level's evaluator, which uses it both for the query time and
  // for the bounds it returns.
  const auto level = reader_->GetLevelEvaluator(
      0, Counted<CTimeZoneConverterI>(MakeCounted<OneHourEast>()), ElementKind::kEdge);
  const double day = 45300;
  // 13:30 local is 12:30 in the file.
  const TimedValue local = level->Evaluate(21, {QueryTimeKind::kLocal, day + 13.5 / 24});
  EXPECT_DOUBLE_EQ(local.value, 0.5 * 212);
  EXPECT_NEAR(local.valid_from, day + 13.0 / 24, 1e-9);
  EXPECT_NEAR(local.valid_to, day + 14.0 / 24, 1e-9);
  // A UTC query is already in the file's time, so it reaches the layer of hour 13 without
  // conversion.
  EXPECT_DOUBLE_EQ(level->Evaluate(21, {QueryTimeKind::kUtc, day + 13.5 / 24}).value, 0.5 * 213);
}

TEST_F(RealTimeFile, GapsAroundLayersThatDoNotHoldTheTime) {
  kit::RealTimeLevel intervals = {.element_count = 8, .block_size = 8};
  intervals.layers = {{kit::Interval(100, 101), {{1, 5}}}, {kit::Interval(101, 102), {{1, 6}}}};
  const auto indexed = Level0({.levels = {intervals}});
  // Day 50 lies before the first interval, so the missing value holds from the beginning of time
  // up to day 100, where that interval starts.
  const TimedValue before = At(*indexed, 1, 50);
  EXPECT_TRUE(before.no_value);
  EXPECT_EQ(before.valid_from, -kUnboundedTime);
  EXPECT_EQ(before.valid_to, 100);
  EXPECT_EQ(At(*indexed, 1, 101.5).value, 6);

  kit::RealTimeLevel mixed = {.element_count = 8, .sequential = true, .block_size = 8};
  mixed.layers = {{kit::InfiniteSlice(), {{1, 5}}}, {kit::Periodic(10.25, 10.5, 1), {{1, 7}}}};
  const auto sequential = Level0({.levels = {mixed}});
  // 5.3 has the right time of day for the slice from .25 to .5, but it comes before day 10.25,
  // from which the slice repeats. 12.3 lies in a repetition and gives 7.
  EXPECT_TRUE(At(*sequential, 1, 5.3).no_value);  // before the periodic slice starts
  EXPECT_EQ(At(*sequential, 1, 12.3).value, 7);
  EXPECT_TRUE(At(*sequential, 1, 12.75).no_value);  // the infinite slice holds no time
}

// Every cut of a file, and every flipped byte, is refused or read; nothing else happens.
TEST_F(RealTimeFile, DamageAnywhereIsRefusedOrRead) {
  // Adds what the hourly level lacks, a chained block and a bit array, so that damage can hit
  // those forms too.
  kit::RealTimeLevel chained = {.element_count = 40, .block_size = 16};
  chained.layers.push_back({kit::HourOfDay(0), {{1, 10}, {4, 40}, {20, 9}}, {{{4, 44}}}});
  chained.layers.push_back({kit::HourOfDay(1), {{3, 5}}, {}, kit::IdSource::kBitArray});
  const std::string bytes = kit::Encode({.levels = {HourlyLevel(), chained}});
  // Catches the project's own exceptions alone, so a crash or an exception from elsewhere ends the
  // test as a failure.
  const auto Survive = [&](const std::string& damaged) {
    try {
      const Counted<CRdtReader> reader =
          CRdtReader::Open(folder_.Write("damaged.rdt", damaged), 1 << 16, kFileSourceKind);
      // The level count comes from damaged bytes and can be huge, so at most 4 levels are tried.
      // The elements run past the 40 that the levels declare, to ask for some outside their range.
      for (uint32_t number = 0; number < std::min(reader->GetLevelCount(), 4u); ++number) {
        const auto level = reader->GetLevelEvaluator(number, nullptr, ElementKind::kEdge);
        if (!level) continue;
        for (uint32_t element = 0; element < 48; element += 3) {
          At(*level, element, 45300.02);
          level->GetEdgeFlags(element);
        }
      }
    } catch (const CException&) {
    }
  };
  // Cuts go in steps of 3 bytes and flips in steps of 5, a sample that reaches lengths and
  // positions of every alignment. The file is written anew for each.
  for (size_t length = 0; length < bytes.size(); length += 3) Survive(bytes.substr(0, length));
  for (size_t at = 0; at < bytes.size(); at += 5) {
    std::string flipped = bytes;
    flipped[at] = static_cast<char>(flipped[at] ^ 0x5A);
    Survive(flipped);
  }
}

}  // namespace
}  // namespace jvx
