/*
 * Checks the decoders of coded numbers and texts by encoding known values with the kit and
 * decoding them again. A Decoding joins a stream over the coded bytes to a dispatcher, chosen by
 * kind in format 1 and by GUID in format 2, and starts it with Init, which has to come before the
 * first value and again after a seek. ExpectDecodes reads the same bytes as groups, one by one and
 * with skips. Other tests set the in-place readers against Next, cut the data short, hand in
 * malformed bits, or read a stored rule and write it back.
 */
#include <gmock/gmock.h>

#include <random>
#include <string>
#include <type_traits>
#include <vector>

#include "base/error_matchers.h"
#include "kit/codec/numbers.h"
#include "kit/codec/run_length.h"
#include "kit/codec/separated.h"
#include "kit/codec/texts.h"
#include "storage/codec/dispatcher_factory.h"
#include "storage/codec/num2_stream.h"
#include "storage/codec/run_length.h"
#include "storage/codec/scaled_float.h"
#include "storage/codec/separated.h"
#include "storage/codec/street_range.h"
#include "storage/codec/text_rules.h"
#include "storage/stream_of.h"

namespace jvx {
namespace {

using kit::BitWriter;
using kit::Format;
using kit::Leaves;
using kit::TextCodec;
using kit::Texts;
using testing::ElementsAre;

// The room for one decoded value and the width of a record in a fixed group, in bytes. Texts given
// to ExpectDecodes must not be longer; the longest here has 60.
constexpr uint32_t kLength = 64;

// A coding by its names in both formats.
struct Coding {
  // Format 1 looks a dispatcher up by kind and format 2 by rule, so a coding that is tested in one
  // format only may leave the other member empty.
  RuleKind kind;
  GUID rule;
};
constexpr Coding kNumLen = {RuleKind::kNumLen, kNumLenRule};
constexpr Coding kSymbol = {RuleKind::kSymbol, kSymbolRule};
constexpr Coding kWord = {RuleKind::kWord, kWordRule};
constexpr Coding kFreqWord = {RuleKind::kFreqWord, kFreqWordRule};
constexpr Coding kFloat = {RuleKind::kFloat, kFloatRule};
constexpr Coding kWordRuns = {RuleKind::kRleWord, kRleWordRule};

std::string ToString(std::span<const uint8_t> bytes) { return {bytes.begin(), bytes.end()}; }

BitWriter Written(kit::Encoder&& encoder) {
  BitWriter out;
  encoder.WriteAll(out);
  return out;
}
BitWriter Written(std::unique_ptr<kit::Encoder> encoder) { return Written(std::move(*encoder)); }

// Coded data, and a dispatcher that has been started on it.
struct Decoding {
  Decoding(Format format, const Coding& coding, const BitWriter& data, uint32_t buffer_words = 8)
      : stream(data.bytes(), buffer_words),
        dispatcher(format == Format::k1 ? CreateDispatcherByKind(coding.kind, stream)
                                        : CreateDispatcherByGuid(coding.rule, stream)) {
    Restart();
  }
  // The seek has to come first, because Init reads the rule, the tree and any table from wherever
  // the stream stands.
  void Restart() {
    stream.SeekByte(0);
    dispatcher->Init();
  }
  std::string Next() {
    std::array<uint8_t, kLength> storage;
    SDecodedValue value{storage};
    dispatcher->Decode(value);
    was_null = value.is_null;
    return ToString(value.bytes());
  }

  // The stream is declared before the dispatcher, which is created on it: members are initialised
  // in this order and destroyed in reverse, so the stream exists for as long as the dispatcher
  // does.
  StreamOf stream;
  std::unique_ptr<CDecompDispatcher> dispatcher;
  bool was_null = false;
};

// One dispatcher reads the data as a variable group, as a fixed group, and with skips in between.
void ExpectDecodes(Format format, const Coding& coding, const BitWriter& data, const Texts& values,
                   uint32_t buffer_words = 8) {
  Decoding decoding(format, coding, data, buffer_words);
  const auto count = static_cast<uint32_t>(values.size());
  for (const bool variable : {true, false}) {
    const DecodedGroup group = decoding.dispatcher->DecodeGroup({count, kLength, variable});
    // The group must end exactly where the data ends, so neither a leftover code nor a read too
    // far goes unnoticed. The default buffer of 8 words makes most data cross several loads.
    EXPECT_EQ(decoding.stream.GetByteAddress(), data.bytes().size());
    for (uint32_t i = 0; i < count; ++i) {
      std::string expected = values[i];
      // A fixed group fills each record up to kLength with zero bytes, which is what resize
      // appends here.
      if (!variable) expected.resize(kLength);
      ASSERT_EQ(ToString(group.Record(i)), expected) << "record " << i;
    }
    EXPECT_TRUE(decoding.dispatcher->Done());
    decoding.Restart();
  }
  for (uint32_t i = 0; i < count; ++i) {
    // Of every five records three are skipped and two read, so a value is decoded both after a
    // skip and after another value.
    if (i % 5 < 3) {
      decoding.dispatcher->Skip();
    } else {
      ASSERT_EQ(decoding.Next(), values[i]) << "record " << i;
    }
  }
  // Many records passed over at once, across runs and into them.
  decoding.Restart();
  // Before each value that is read, 0 to 6 records are skipped in turn: records 0, 2, 5 and 9 are
  // the first ones read. The minimum keeps the last skip from going beyond the data, and after it
  // i may equal count, hence the second check.
  for (uint32_t i = 0, passed = 0; i < count; ++i) {
    const uint32_t skipped = std::min(passed++ % 7, count - i);
    decoding.dispatcher->SkipRecords(skipped);
    i += skipped;
    if (i < count) {
      ASSERT_EQ(decoding.Next(), values[i]) << "record " << i;
    }
  }
}

// The bytes of records that have `per_record` numbers of `size` bytes each.
Texts AsRecords(const kit::Numbers& numbers, size_t size, size_t per_record = 1) {
  // The count must be a multiple of per_record, or the last index would lie past the end. 300
  // numbers of 4 bytes in pairs make 150 records of 8 bytes.
  Texts records(numbers.size() / per_record);
  for (size_t i = 0; i < numbers.size(); ++i) {
    records[i / per_record] += kit::LittleEndian(numbers[i], size);
  }
  return records;
}

// Numbers of both signs and of every length up to `bits`, many of them repeated.
kit::Numbers SomeNumbers(int bits) {
  // The seed is the bit count, so each run of the tests sees the same numbers.
  std::mt19937_64 random(bits);
  kit::Numbers numbers;
  while (numbers.size() < 300) {
    // The arithmetic shift keeps the sign. For 32 bits it shifts by 32 to 63 places, which leaves
    // between 32 bits and the sign alone, 0 or -1; so the result always fits in `bits` bits.
    const int64_t number = static_cast<int64_t>(random()) >> (64 - bits + random() % bits);
    numbers.insert(numbers.end(), 1 + random() % 3, number);
  }
  // The last insertion may go past 300 by up to two copies. An even count is also what the pairs
  // need.
  numbers.resize(300);
  return numbers;
}

// The start of a format-2 NumLen run with base 0, whose tree has one leaf.
BitWriter OneLeafNumLen(uint32_t leaf, bool direct = true) {
  // The leaf count 1 and the symbol width 8 come before the leaf itself. A single leaf has an
  // empty code, so what a caller appends is read as the raw bits of the symbol. With `direct` off
  // the leaf is an index into a table, which the caller has to append.
  return BitWriter()
      .Bits(0b100, 3)
      .Varint(5, 0)
      .Bit(false)
      .Bit(direct)
      .Varint(5, 1)
      .Varint(5, 8)
      .Bits(leaf, 8);
}

TEST(NumLen, DecodesHandCodedBytes) {
  Decoding decoding(Format::k2, kNumLen, BitWriter().Bytes("\x70\x20\x94\x91\xE9\xD4"));
  std::array<uint32_t, 3> values;
  decoding.dispatcher->DecodeArray<uint32_t>(values);
  EXPECT_THAT(values, ElementsAre(10, 12, 9));

  // Each symbol is the only leaf of its tree, so the 1 bit that follows is there for symbols that
  // ask for a raw bit. Symbols 0 to 3 are their two low bits read as a signed number, 0, 1, -2 and
  // -1; the larger ones stand for longer numbers.
  const std::pair<uint32_t, int32_t> kSymbols[] = {{0, 0},  {1, 1},  {2, -2}, {3, -1},  {4, 2},
                                                   {6, -4}, {7, -3}, {9, 7},  {10, -8}, {11, -7}};
  for (const auto& [symbol, value] : kSymbols) {
    Decoding one(Format::k2, kNumLen, OneLeafNumLen(symbol).Bit(true));
    EXPECT_EQ(one.dispatcher->DecodeAs<int32_t>(), value) << "symbol " << symbol;
  }
}

TEST(NumLen, DecodesUnderEveryRule) {
  const kit::NumLenRule kRules[] = {{},
                                    {.base = -77},
                                    {.repeat = true},
                                    {.repeat = true, .delta = true},
                                    {.delta = true, .leaves = Leaves::kNumberTable}};
  const kit::Numbers narrow = SomeNumbers(32);
  const kit::Numbers wide = SomeNumbers(64);
  constexpr auto k64 = kit::NumberWidth::k64;
  // Whatever the rule, the decoded numbers have to be the same: a rule changes only how they are
  // stored. Each one is tried on plain numbers, runs and pairs in both formats, and on 64-bit
  // numbers in format 2 alone, whose codings therefore have no kind.
  for (const kit::NumLenRule& rule : kRules) {
    for (const Format format : {Format::k1, Format::k2}) {
      ExpectDecodes(format, kNumLen, Written(kit::NumLenEncoder(format, narrow, rule)),
                    AsRecords(narrow, 4));
      ExpectDecodes(format, {RuleKind::kRleNumLen, kRleNumLenRule},
                    Written(kit::MakeNumberRunEncoder(format, narrow, rule, {.unused = 999})),
                    AsRecords(narrow, 4));
      ExpectDecodes(format, {RuleKind::kNumberPair, kNumberPairRule},
                    Written(kit::MakePairEncoder(format, narrow, rule)), AsRecords(narrow, 4, 2));
    }
    ExpectDecodes(Format::k2, {{}, kNumLen64Rule},
                  Written(kit::NumLenEncoder(Format::k2, wide, rule, k64)), AsRecords(wide, 8));
    ExpectDecodes(Format::k2, {{}, kRleNumLen64Rule},
                  Written(kit::MakeNumberRunEncoder(Format::k2, wide, rule, {}, k64)),
                  AsRecords(wide, 8));
  }

  // In a chain the codes get longer leaf by leaf. Numbers of at most 12 bits have few enough
  // symbols for the longest code to stay within what a writer makes.
  const kit::Numbers few = SomeNumbers(12);
  const kit::NumLenRule long_codes = {.leaves = Leaves::kByteTable, .tree = kit::TreeShape::kChain};
  ExpectDecodes(Format::k1, kNumLen, Written(kit::NumLenEncoder(Format::k1, few, long_codes)),
                AsRecords(few, 4));
}

// A loop over many codings reads each in place, with the short codes from a table of their values
// (of either width) and the window topped up for a few of them: it gives what Next gives, long
// codes and codes across the buffer's loads too, and fails where the data ends in a code as Next
// does. A tree of one leaf with no raw bits fills the whole table with one entry.
TEST(NumLen, ReadsInPlaceAsNextDoes) {
  const kit::NumLenRule kRules[] = {{},
                                    {.delta = true},
                                    {.base = 7},
                                    {.repeat = true, .base = -5, .scale = 3},
                                    {.leaves = Leaves::kByteTable, .tree = kit::TreeShape::kChain}};
  for (const kit::NumLenRule& rule : kRules) {
    for (const int bits : {0, 4, 12, 32}) {
      // A chain of the symbols of every length would pass the longest code that a writer makes.
      if (rule.tree == kit::TreeShape::kChain && bits > 12) continue;
      kit::Numbers numbers = bits == 0 ? kit::Numbers(300, rule.base) : SomeNumbers(bits);
      // A rule with a scale can only give multiples of it, so the numbers are multiplied before
      // they are encoded. With base -5 and scale 3, the case of 0 bits is 300 times -15.
      if (rule.scale) {
        for (int64_t& number : numbers) number *= *rule.scale;
      }
      const BitWriter data = Written(kit::NumLenEncoder(Format::k1, numbers, rule));
      // In place with a table as wide as `table_bits`, or by Next where it is 0.
      const auto read = [&](std::string_view bytes, auto table_bits) {
        // The width arrives as a type, an integral_constant, because it has to be a constant at
        // compile time to serve as a template argument and to choose the branch below.
        constexpr uint32_t kBits = decltype(table_bits)::value;
        StreamOf stream(bytes, 2);
        CNumLenDecompressor decompressor;
        decompressor.Init(stream, RuleGeneration::k1);
        // The local reader is made after Init has read the rule and the tree, so it starts at the
        // first code. The table of short codes is built from the same tree and needs Init as well.
        LocalBitReader local(stream.bits());
        std::vector<uint32_t> values;
        if constexpr (kBits == 0) {
          for (size_t i = 0; i < numbers.size(); ++i) values.push_back(decompressor.Next(local));
        } else {
          CNumLenDecompressor::ShortValues<kBits> short_values;
          short_values.Build(decompressor);
          CNumLenDecompressor::InPlace<kBits> reader(decompressor, short_values);
          for (size_t i = 0; i < numbers.size(); ++i) {
            // Every third value, as a loop that reads three numbers a record does, which leaves
            // out what the rule's form allows.
            if (i % 3 == 0) local.FillTo(3 * kBits);
            using Form = CNumLenDecompressor::Form;
            // The form follows from the rule that was read. A reader told kBased or kRelative
            // leaves out steps that other rules need, so each form must be matched with its own
            // Next; without an argument Next takes any rule.
            switch (decompressor.form()) {
              case Form::kBased:
                values.push_back(reader.template Next<Form::kBased>(local));
                break;
              case Form::kRelative:
                values.push_back(reader.template Next<Form::kRelative>(local));
                break;
              case Form::kAny:
                values.push_back(reader.Next(local));
                break;
            }
          }
        }
        return values;
      };
      using ByNext = std::integral_constant<uint32_t, 0>;
      using Narrow = std::integral_constant<uint32_t, CNumLenDecompressor::kShortCodeBits>;
      using Wide = std::integral_constant<uint32_t, 10>;
      const std::vector<uint32_t> values = read(data.bytes(), Narrow());
      // The ways of reading are compared with each other before the numbers themselves, so a
      // failure shows whether one reader strays or all of them do.
      ASSERT_EQ(values, read(data.bytes(), ByNext())) << bits << " bits";
      ASSERT_EQ(values, read(data.bytes(), Wide())) << bits << " bits";
      for (size_t i = 0; i < numbers.size(); ++i) {
        // Both sides are taken modulo 2^32: -5 is compared as 4294967291, and a number that
        // scaling by 3 took beyond 32 bits is compared by its low 32 bits.
        ASSERT_EQ(values[i], static_cast<uint32_t>(numbers[i])) << bits << " bits, value " << i;
      }
      // Where every code is empty, no value reads a bit.
      if (bits == 0) continue;
      // The last byte holds at least the end of the last code, and read still asks for all 300
      // numbers, so it has to run out of data.
      const std::string_view cut =
          std::string_view(data.bytes()).substr(0, data.bytes().size() - 1);
      EXPECT_THAT([&] { read(cut, Narrow()); }, FailsWith(ErrorCode::kFile)) << bits << " bits";
      EXPECT_THAT([&] { read(cut, Wide()); }, FailsWith(ErrorCode::kFile)) << bits << " bits";
      EXPECT_THAT([&] { read(cut, ByNext()); }, FailsWith(ErrorCode::kFile)) << bits << " bits";
    }
  }
}

// A group of numbers in runs, read a run at a time with tables of the short codes, is what Next
// gives, and fails where the data ends in a code as Next does.
TEST(NumberRuns, DecodesIntoAsNextDoes) {
  kit::Numbers numbers;
  // Each number is repeated one to four times by its low two bits: 4 comes once and -1 four times.
  // Equal neighbours join into longer runs.
  for (const int64_t number : SomeNumbers(12))
    numbers.insert(numbers.end(), (number & 3) + 1, number);
  const kit::NumLenRule kRules[] = {{}, {.delta = true}, {.repeat = true, .base = -5}};
  for (const kit::NumLenRule& rule : kRules) {
    const BitWriter data = Written(kit::MakeNumberRunEncoder(Format::k1, numbers, rule));
    const auto read = [&](std::string_view bytes, bool in_runs) {
      StreamOf stream(bytes, 2);
      NumberRuns runs;
      runs.Init(stream, RuleGeneration::k1);
      NumberRuns::ShortCodes codes;
      runs.BuildShortCodes(codes);
      LocalBitReader local(stream.bits());
      // The values get their full size beforehand, as DecodeInto fills the span that it is given.
      std::vector<uint32_t> values(numbers.size());
      if (in_runs) {
        runs.DecodeInto(local, std::span(values), codes);
      } else {
        for (uint32_t& value : values) value = runs.Next(local);
      }
      return values;
    };
    const std::vector<uint32_t> values = read(data.bytes(), true);
    ASSERT_EQ(values, read(data.bytes(), false));
    for (size_t i = 0; i < numbers.size(); ++i) {
      ASSERT_EQ(values[i], static_cast<uint32_t>(numbers[i])) << "value " << i;
    }
    const std::string_view cut = std::string_view(data.bytes()).substr(0, data.bytes().size() - 1);
    EXPECT_THAT([&] { read(cut, true); }, FailsWith(ErrorCode::kFile));
    EXPECT_THAT([&] { read(cut, false); }, FailsWith(ErrorCode::kFile));
  }
}

TEST(NumLen, ComparesTheNullMarkerAfterScaling) {
  // With a scale of 100, 30000 is stored as 300 and 300 as 3. Only the second is null, so the
  // marker has to be compared with the scaled number; compared with the stored one, it would pick
  // 30000. A null still delivers its bytes.
  const kit::NumLenRule rule = {.null_marker = 300, .scale = 100};
  Decoding decoding(Format::k2, {{}, kRleNumLenRule},
                    Written(kit::MakeNumberRunEncoder(Format::k2, {30000, 300, 300, 0}, rule)));
  for (const uint32_t value : {30000, 300, 300, 0}) {
    EXPECT_EQ(decoding.Next(), kit::LittleEndian(value, 4));
    EXPECT_EQ(decoding.was_null, value == 300);
  }
}

TEST(Numbers, FloatsAreMultipliedOutAndNullsStayInTheChain) {
  const std::vector<double> values = {1.5, 1.25, -0.5, 0.35, -1234.5, -1234.5, 7, 8, 9, 10};
  for (const Format format : {Format::k1, Format::k2}) {
    for (const kit::FloatRule& rule :
         {kit::FloatRule{.decimals = 2, .delta = true}, {.decimals = 2, .base = -2.005}}) {
      Texts expected;
      for (const double value : values) {
        // The expected value has to be computed as the decoder does it, since the bytes are
        // compared: 35 * 0.01 is 0.35000000000000003 in doubles, while 35 / 100 is 0.35.
        expected.push_back(BitWriter().Double(std::round(value * 100) * 0.01).bytes());
      }
      ExpectDecodes(format, kFloat, Written(kit::MakeFloatEncoder(format, values, rule)), expected);
    }
  }

  // Where the powers of ten are not exact, each value is scaled on its own; a whole group and
  // single values must still agree.
  for (const kit::FloatRule& rule :
       {kit::FloatRule{.decimals = -30, .delta = true}, {.decimals = -30, .base = 4e30}}) {
    const std::vector<double> huge = {3e30, -7e31, 1.5e32, 2e30, 2e30, -9e30};
    Decoding decoding(Format::k2, kFloat, Written(kit::MakeFloatEncoder(Format::k2, huge, rule)));
    const auto count = static_cast<uint32_t>(huge.size());
    const DecodedGroup group = decoding.dispatcher->DecodeGroup({count, kLength, false});
    // The singles start over from the same bytes. What is compared is the group with the singles,
    // not with the inputs, which rounding may have changed.
    decoding.Restart();
    for (uint32_t i = 0; i < count; ++i) {
      std::string one = decoding.Next();
      one.resize(kLength);
      EXPECT_EQ(ToString(group.Record(i)), one) << "record " << i;
    }
  }

  // Scaled by ten, 20 and 50 are coded as 2 and then a difference of 3. The null 20 must still
  // move the running value, or the second number would come out as 30 and not 50.
  const kit::FloatRule tens = {.decimals = -1, .null_marker = 20, .delta = true};
  Decoding decoding(Format::k2, kFloat, Written(kit::MakeFloatEncoder(Format::k2, {20, 50}, tens)));
  decoding.Next();
  EXPECT_TRUE(decoding.was_null);
  EXPECT_EQ(decoding.dispatcher->DecodeAs<double>(), 50);
}

TEST(Numbers, Num2Stream) {
  const kit::Numbers numbers = SomeNumbers(32);
  for (const kit::Num2StreamRule& rule :
       {kit::Num2StreamRule{.base = 9}, {.delta = true, .group_bits = 32}}) {
    ExpectDecodes(Format::k1, {RuleKind::kNum2Stream, {}},
                  Written(kit::MakeNum2StreamEncoder(numbers, rule)), AsRecords(numbers, 4));
  }
}

TEST(Numbers, StreetRanges) {
  for (const kit::StreetRangeRule& rule : {kit::StreetRangeRule{.empty = -1}, {.runs = false}}) {
    // The number that stands for a missing one: -1 under the first rule and 0 under the second,
    // which sets none.
    const int64_t e = rule.empty.value_or(0);
    // The ranges have both pairs, only the first, only the second or neither, and one pair runs
    // downward from 9 to 3. The three empty ones in a row are there for the rule that joins runs.
    const std::vector<kit::StreetRange> ranges = {
        {1, 99, e, e}, {100, 110, 101, 112}, {e, e, e, e}, {e, e, e, e},     {e, e, e, e},
        {e, e, 50, 2}, {9, 3, 8, 40},        {e, e, e, e}, {e, e, 200, 210}, {5, 7, e, e}};
    kit::Numbers numbers;
    for (const auto& range : ranges) numbers.insert(numbers.end(), range.begin(), range.end());
    for (const Format format : {Format::k1, Format::k2}) {
      ExpectDecodes(format, {RuleKind::kStreetRange, kStreetRangeRule},
                    Written(kit::MakeStreetRangeEncoder(format, ranges, rule)),
                    AsRecords(numbers, 4, 4));
    }
  }
}

Texts Streets(uint32_t unit) {
  Texts texts;
  // Neighbours repeat to form runs, words such as Street and Elm recur inside different texts, and
  // some texts are empty or a single letter. At two bytes a character the longest has 42 bytes,
  // still within kLength.
  for (const std::string_view name :
       {"Main Street", "Elm Street", "Elm Street", "Elm Street", "", "A", "Old Main Street North",
        "Quay 7", "Quay 7", "Main Road", "", "", "Elm Road", "Main Street", "Llanfairpwllgwyngyll",
        "Llanfairpwllgwyngyll"}) {
    texts.emplace_back();
    for (const char c : name) texts.back() += kit::LittleEndian(c, unit);
  }
  return texts;
}

TEST(Texts, DecodeUnderEveryRule) {
  const std::tuple<TextCodec, Coding, Coding> kCodecs[] = {
      {TextCodec::kSymbol, kSymbol, {RuleKind::kRleSymbol, kRleSymbolRule}},
      {TextCodec::kWord, kWord, kWordRuns},
      {TextCodec::kFrequentWord, kFreqWord, {RuleKind::kRleFreqWord, kRleFreqWordRule}}};
  const std::pair<Format, kit::TextRule> kRules[] = {
      {Format::k1, {}},
      {Format::k1, {.repeat = true, .joined = true, .tree = kit::TreeShape::kChain}},
      {Format::k1, {.leaves = Leaves::kByteTable, .symbol_length = 8}},
      {Format::k1, {.leaves = Leaves::kNumberTable}},
      {Format::k1,
       {.repeat = true, .leaves = Leaves::kNumberTable, .tree = kit::TreeShape::kChain}},
      {Format::k2, {.repeat = true, .option = 5}},
      {Format::k2, {.unit = 2, .symbol_length = 3, .empty_terminator = true}},
      {Format::k2, {.repeat = true, .unit = 2, .joined = true, .separator = 'e'}},
      {Format::k2, {.unit = 2}}};
  for (const auto& [codec, plain, runs] : kCodecs) {
    // The rule is taken by value, because the repeat flag is cleared below for frequent words in
    // format 1; the table must keep it for the other codecs.
    for (auto [format, rule] : kRules) {
      SCOPED_TRACE(testing::Message() << "codec " << int(codec) << ", format " << int(format));
      Texts texts = Streets(rule.unit);
      if (rule.leaves == Leaves::kNumberTable) {
        // A list of frequent words has no such layout.
        if (codec == TextCodec::kFrequentWord) continue;
        // Each entry has four bytes: a word is one, a text of symbols a run of them.
        for (std::string& text : texts) {
          // A word is cut or filled to four bytes, so "Main Street" becomes "Main" and an empty
          // text four spaces. A text of symbols is rounded up: 11 bytes become 12, and an empty
          // one stays empty.
          text.resize(codec == TextCodec::kWord ? 4 : (text.size() + 3) / 4 * 4, ' ');
        }
      }
      Texts expected = texts;
      if (codec == TextCodec::kFrequentWord) {
        if (format == Format::k1) rule.repeat = false;
        // Under these rules an empty text comes back as one zero character, which is `unit` bytes
        // long: two zero bytes for a unit of 2.
        for (std::string& text : expected) {
          if (text.empty() && !rule.joined && !rule.empty_terminator) text.resize(rule.unit);
        }
      }
      ExpectDecodes(format, plain, Written(kit::MakeTextEncoder(format, codec, texts, rule)),
                    expected);
      ExpectDecodes(format, runs,
                    Written(kit::MakeTextRunEncoder(format, codec, texts, rule, {.unused = 77})),
                    expected);
    }
  }
}

TEST(Runs, ArePassedOverWhateverTheRuleOfTheirLengths) {
  // Runs passed over a run at a time read their lengths by a loop of their own under the usual
  // rule; lengths that may repeat the one before take the other.
  const kit::NumLenRule kLengthRules[] = {
      {}, {.delta = true}, {.repeat = true}, {.repeat = true, .delta = true}};
  kit::Numbers numbers;
  Texts texts;
  for (uint32_t run = 0; run < 60; ++run) {
    // Every fourth run has 81 records and the others 1 to 3. ExpectDecodes skips up to six at
    // once, so its skips end inside long runs and also pass over several short ones.
    const uint32_t length = 1 + (run % 4 == 0 ? 80 : run % 3);
    numbers.insert(numbers.end(), length, int64_t{run} * 1000 - 7);
    texts.insert(texts.end(), length, std::string(1 + run % 5, static_cast<char>('a' + run % 26)));
  }
  for (const kit::NumLenRule& lengths : kLengthRules) {
    for (const Format format : {Format::k1, Format::k2}) {
      SCOPED_TRACE(testing::Message() << "format " << int(format) << ", repeat " << lengths.repeat
                                      << ", delta " << lengths.delta);
      const kit::RunRule runs = {.lengths = lengths};
      ExpectDecodes(format, {RuleKind::kRleNumLen, kRleNumLenRule},
                    Written(kit::MakeNumberRunEncoder(format, numbers, kit::NumLenRule{}, runs)),
                    AsRecords(numbers, 4));
      ExpectDecodes(format, kWordRuns,
                    Written(kit::MakeTextRunEncoder(format, TextCodec::kWord, texts, {}, runs)),
                    texts);
    }
  }
}

// Runs of words started in place, each word and run length by one lookup where their codes are
// short, give the words that Next gives: words whose codes are too long for a lookup, a word that
// no run may hold, and data that ends in a code too.
TEST(WordRuns, StartInPlaceAsNextDoes) {
  Texts texts;
  for (uint32_t run = 0; run < 3000; ++run) {
    // A few words start most runs; each of the others has a long code.
    const uint32_t word = run % 3 == 0 ? run : run % 4;
    // Run 6 is "w6" twice and run 5 is "ww1" once: the word's number sets how many letters lead,
    // and the run's number how often the word is repeated.
    texts.insert(texts.end(), 1 + run % 5, std::string(1 + word % 3, 'w') + std::to_string(word));
  }
  // Marks a word that no run may hold, and also the state before the first word. It can be neither
  // an index nor a number of a word in the table.
  constexpr uint32_t kTooLong = ~uint32_t{0};
  const auto read = [&](std::string_view bytes, bool in_place) {
    StreamOf stream(bytes, 2);
    WordRuns runs;
    runs.Init(stream, RuleGeneration::k1);
    LocalBitReader local(stream.bits());
    const CWordDecompressor& table = runs.values();
    Texts words;
    const auto add = [&](ByteString word) { words.emplace_back(word.begin(), word.end()); };
    if (!in_place) {
      for (size_t i = 0; i < texts.size(); ++i) add(runs.Next(local));
      return words;
    }
    std::vector<uint32_t> numbers;  // each word's index, unless a run may not hold it
    for (uint32_t index = 0; index < table.size(); ++index) {
      numbers.push_back(runs.MayHold(table.Get(index)) ? index : kTooLong);
    }
    struct Code {
      uint32_t index;
      uint32_t number;
      uint8_t length;
    };
    CodeLookup<Code> codes;
    table.BuildIndexLookup(codes, [&](uint32_t index, uint8_t length) {
      // The size is checked first, since an index taken from the tree may lie outside the table. A
      // word without a usable number is kept out of the lookup by its length, so that it cannot be
      // started by the quick path and the reader still gets to refuse it.
      if (index < numbers.size() && numbers[index] != kTooLong) {
        return Code{index, numbers[index], length};
      }
      return Code{index, kTooLong, kNotInLookup};
    });
    CNumLenDecompressor::ShortValues<> lengths;
    runs.BuildShortCodes(lengths);
    WordRuns::InPlace reader(runs, lengths);
    // Kept outside the loop, because StartsRun sets it only when a new run begins. Within a run it
    // keeps its value, and the same word is added again.
    uint32_t number = kTooLong;
    for (size_t i = 0; i < texts.size(); ++i) {
      // Two records may start two runs, which takes two words and two lengths, so the window may
      // hold less than the records need and the reader has to cope with that.
      if (i % 2 == 0) local.FillTo(2 * CNumLenDecompressor::kShortCodeBits);
      reader.StartsRun(local, codes, std::span<const uint32_t>(numbers), kTooLong, number);
      add(table.Get(number));
    }
    reader.Save();
    return words;
  };
  for (const kit::NumLenRule& lengths : {kit::NumLenRule{}, kit::NumLenRule{.delta = true}}) {
    const std::string data = Written(kit::MakeTextRunEncoder(Format::k1, TextCodec::kWord, texts,
                                                             {}, {.lengths = lengths}))
                                 .bytes();
    EXPECT_EQ(read(data, true), texts);
    EXPECT_EQ(read(data, false), texts);
    const std::string_view cut = std::string_view(data).substr(0, data.size() - 1);
    EXPECT_THAT([&] { read(cut, true); }, FailsWith(ErrorCode::kFile));
    EXPECT_THAT([&] { read(cut, false); }, FailsWith(ErrorCode::kFile));
  }
  // The longest words are more than a run may hold.
  const std::string data =
      Written(kit::MakeTextRunEncoder(Format::k1, TextCodec::kWord, texts, {.max_length = 2}))
          .bytes();
  // "w0" fits into two bytes, but the second run already holds "ww1" with three. Both ways of
  // reading have to refuse it with the same exception.
  EXPECT_THROW(read(data, true), CArchiveException);
  EXPECT_THROW(read(data, false), CArchiveException);
}

TEST(Texts, DecodeATreeWhoseNodesTakeTwoReadsEach) {
  // So many different words that a node of the tree takes 17 bits.
  Texts words;
  // Numbering 40000 words takes 16 bits, as 15 reach only 32768, and one more bit per node makes
  // 17.
  for (uint32_t i = 0; i < 40000; ++i) words.push_back("w" + std::to_string(i));
  ExpectDecodes(Format::k2, kWord,
                Written(kit::MakeTextEncoder(Format::k2, TextCodec::kWord, words)), words);
}

TEST(Texts, DecodeTablesThatTheBufferHoldsWholeOrInPart) {
  // Lengths that change by more than a group of their numbers holds, in the middle of the table.
  Texts words;
  for (const size_t length : {1, 40, 2, 3, 60, 1, 5}) {
    words.push_back(std::string(length, static_cast<char>('a' + words.size())));
  }
  // The words add up to 112 bytes, more than a buffer of 8 words holds and far less than one of
  // 1024 does.
  for (const uint32_t buffer_words : {8, 1024}) {
    SCOPED_TRACE(buffer_words);
    for (const auto& [codec, coding] :
         {std::pair{TextCodec::kWord, kWord}, {TextCodec::kSymbol, kSymbol}}) {
      ExpectDecodes(Format::k2, coding, Written(kit::MakeTextEncoder(Format::k2, codec, words)),
                    words, buffer_words);
    }
  }

  // One dispatcher reads a block of many words and then one of few, whose tree and table take
  // less room than those before.
  Texts many;
  for (uint32_t i = 0; i < 300; ++i) many.push_back("w" + std::to_string(i));
  const Texts few = {"x", "yy", "x"};
  const std::array<const Texts*, 2> blocks = {&many, &few};
  const BitWriter data =
      Written(kit::MakeTextEncoder(Format::k2, TextCodec::kWord, many))
          .Append(Written(kit::MakeTextEncoder(Format::k2, TextCodec::kWord, few)));
  // A buffer of two words never holds a tree whole.
  for (const uint32_t buffer_words : {2, 8, 1024}) {
    SCOPED_TRACE(buffer_words);
    Decoding decoding(Format::k2, kWord, data, buffer_words);
    for (const Texts* block : blocks) {
      const auto count = static_cast<uint32_t>(block->size());
      const DecodedGroup group = decoding.dispatcher->DecodeGroup({count, kLength, true});
      for (uint32_t i = 0; i < count; ++i) ASSERT_EQ(ToString(group.Record(i)), (*block)[i]);
      EXPECT_TRUE(decoding.dispatcher->Done());
      // There is no seek here: the first group leaves the stream where the second block begins,
      // and Init reads that block's rule, tree and table in place of the old ones. After the last
      // block nothing is left to start.
      if (block == &many) decoding.dispatcher->Init();
    }
    EXPECT_EQ(decoding.stream.GetByteAddress(), data.bytes().size());
  }
}

TEST(Texts, SeparatedOnesAreReadInSequenceOrByIndex) {
  const Texts texts = Streets(1);
  for (const Format format : {Format::k1, Format::k2}) {
    BitWriter out;
    kit::WriteSeparated(out, format, *kit::MakeTextEncoder(format, TextCodec::kSymbol, texts));
    const Coding coding = {RuleKind::kSeparatedSymbol, kSeparatedSymbolRule};
    ExpectDecodes(format, coding, out, texts);

    Decoding decoding(format, coding, out);
    auto& separated = dynamic_cast<CSeparatedDataDecompDisp&>(*decoding.dispatcher);
    std::array<uint8_t, kLength> storage;
    SDecodedValue value{storage};
    // Indexes count from zero, so 7 is the first "Quay 7" and 16, the number of texts, is one too
    // many. Once a value was read by index there is no sequence to go on with, and Skip fails.
    separated.DecodeAt(7, value);
    EXPECT_EQ(ToString(value.bytes()), "Quay 7");
    EXPECT_THAT([&] { separated.Skip(); }, FailsWith(ErrorCode::kUnspecified));
    EXPECT_THAT([&] { separated.DecodeAt(texts.size(), value); },
                FailsWith(ErrorCode::kUnspecified));
    // The bool counts as 1 or 0, so the stream moves one bit just when it stands on a byte
    // boundary and is off it either way. Init refuses to start there, and Done is then false.
    SkipStreamBits(decoding.stream, decoding.stream.IsOnByteBoundary());
    EXPECT_THROW(separated.Init(), CNotSupportedException);
    EXPECT_FALSE(separated.Done());
  }
}

TEST(Dispatchers, RefuseBadData) {
  // The text has five bytes, so a rule with a max_length of 3 or 4 is broken by the value itself.
  const auto text = [](TextCodec codec, const kit::TextRule& rule) {
    return Written(kit::MakeTextEncoder(Format::k2, codec, {"ab cd"}, rule));
  };
  // The rule of a format-2 text, then a tree whose only leaf is 0.
  const auto one_leaf_text = [](uint32_t unit, int more_flags = 0) {
    // The last two numbers are the leaf count 1 and a symbol width of 0, so the leaf takes no bits
    // and what is appended next is the table.
    return BitWriter()
        .Bit(false)
        .Varint(5, unit)
        .Varint(5, 9)
        .Bits(0, 1 + more_flags)
        .Varint(5, 1)
        .Varint(5, 0);
  };
  // A table of bytes with one entry, up to the length of that entry.
  const auto one_entry = [](uint32_t total) {
    // The last number is the sum of the lengths of the entries. A case appends the length and the
    // bytes of the one entry, and may contradict it.
    return BitWriter().Varint(5, 1).Varint(5, 1).Varint(5, total);
  };
  const BitWriter direct = BitWriter().Bits(0b10000, 5);
  using enum ErrorCode;
  // The data of a case goes just far enough to reach what must be refused. "beyond the total"
  // gives an entry of 2 bytes to a table of 1 and expects kArchive, while a unit size of 0 and an
  // unknown kind or rule expect kNotSupported.
  const struct {
    const char* what;
    Coding coding;
    BitWriter data;
    ErrorCode code;
    Format format = Format::k2;
  } kCases[] = {
      {"no leaves", kNumLen, BitWriter(direct).Varint(5, 0).Varint(5, 1), kArchive},
      {"wide symbols", kNumLen, BitWriter(direct).Varint(5, 1).Varint(5, 33), kArchive},
      {"huge tree", kNumLen, BitWriter(direct).Varint(5, 1 << 20).Varint(5, 1), kArchive},
      {"cycle", kNumLen, BitWriter(direct).Varint(5, 2).Varint(5, 1).Bits(0b1000, 6), kArchive},
      {"too many raw bits", kNumLen, OneLeafNumLen(34 << 2).U32(0).U32(0), kNotSupported},
      {"leaf beyond the table", kNumLen, OneLeafNumLen(1, false).Varint(5, 1).Varint(5, 0),
       kArchive},
      {"float base", kFloat,
       BitWriter().Varint(5, 0).Bits(0b10, 2).Double(3e9).Append(OneLeafNumLen(0)), kArchive},
      {"varint width",
       {RuleKind::kNum2Stream, {}},
       BitWriter().Bit(false).Varint(5, 33),
       kArchive,
       Format::k1},
      {"unit size 0", kSymbol, one_leaf_text(0), kNotSupported},
      {"negative length", kWord, one_leaf_text(1).Append(one_entry(5)).Bit(true).Varint(5, 1),
       kArchive},
      {"beyond the total", kWord, one_leaf_text(1).Append(one_entry(1)).Bit(false).Varint(5, 2),
       kArchive},
      {"symbol of 9 bytes", kSymbol,
       one_leaf_text(1).Append(one_entry(9)).Bit(false).Varint(5, 9).Bytes("123456789"), kArchive},
      {"no terminator", kSymbol,
       one_leaf_text(1).Append(one_entry(1)).Bit(false).Varint(5, 1).Bytes("x"), kArchive},
      {"word spelled with itself", kFreqWord,
       one_leaf_text(1, 1).Append(one_entry(2)).Bits(0b011, 3), kArchive},
      {"words beyond the total", kFreqWord,
       one_leaf_text(1, 1).Append(one_entry(0)).Bits(0b01, 2).Bytes("x"), kArchive},
      {"other symbol size", kFreqWord, one_leaf_text(2, 1).Append(one_entry(0)).Bit(false),
       kArchive},
      {"long symbols", kSymbol, text(TextCodec::kSymbol, {.max_length = 4}), kArchive},
      {"long word", kWord, text(TextCodec::kWord, {.repeat = true, .max_length = 3}), kArchive},
      {"long run", kFreqWord, text(TextCodec::kFrequentWord, {.max_length = 4}), kUnspecified},
      {"long by its separator", kFreqWord,
       text(TextCodec::kFrequentWord, {.max_length = 4, .joined = true}), kUnspecified},
      {"long held word", kWordRuns,
       Written(kit::MakeTextRunEncoder(Format::k2, TextCodec::kWord, {"abcde"}, {.max_length = 3})),
       kArchive},
      {"huge maximum", kSymbol, text(TextCodec::kSymbol, {.max_length = ~0u}), kArchive},
      {"huge offset table", {{}, kSeparatedSymbolRule}, BitWriter().U32(1 << 30), kArchive},
      {"shapes as plain values", {{}, kPolyRule}, BitWriter().Bits(0b11, 2), kNotSupported},
      {"unknown kind", {RuleKind{14}, {}}, {}, kNotSupported, Format::k1},
      {"unknown rule", {{}, MakeGuid("C682F4E4-5B79-421F-A3CC-1CA9632D5045")}, {}, kNotSupported},
  };
  // Each again with the file going on after it, so that what the stream's buffer holds whole is
  // read from there.
  for (const auto& c : kCases) {
    for (const size_t more : {0, 64}) {
      const BitWriter data = BitWriter(c.data).Bytes(std::string(more, '\0'));
      // The dispatcher is created, started and asked for a value all inside the lambda, because
      // the cases fail at different steps: an unknown kind gives no dispatcher at all, while a bad
      // rule or tree is met only later.
      EXPECT_THAT([&] { Decoding(c.format, c.coding, data).Next(); }, FailsWith(c.code))
          << c.what << ", " << more << " bytes after it";
    }
  }
}

TEST(Dispatchers, RefuseWhatDoesNotFitTheCaller) {
  // The only leaf is symbol 1, whose code is empty and which has no raw bits, so the data yields
  // the number 1 as often as it is asked for and never runs out. What fails below is the caller's
  // request, not the data.
  Decoding decoding(Format::k2, kNumLen, OneLeafNumLen(1));
  CDecompDispatcher& ones = *decoding.dispatcher;
  // A decoded number has 4 bytes, which neither a 16-bit integer nor a record of 3 bytes can take.
  // In the last group 65536 records of 65536 bytes make 2^32, more than 32 bits can count.
  EXPECT_THROW(ones.DecodeAs<uint16_t>(), CArchiveException);
  EXPECT_THROW(ones.DecodeGroup({2, 3, false}), CArchiveException);
  EXPECT_THROW(ones.DecodeGroup({2, 3, true}), CArchiveException);
  EXPECT_THROW(ones.DecodeGroup({1 << 16, 1 << 16, false}), CArchiveException);
  // Done ends the block, so no record may be skipped after it without another Init.
  ones.Done();
  EXPECT_THAT([&] { ones.Skip(); }, FailsWith(ErrorCode::kCheckFailed));
}

// Reads a rule from its stored form, and expects it to write the same.
template <typename Rule>
void ExpectWritesWhatItRead(BitWriter stored) {
  StreamOf in(stored);
  const auto rule = ReadRule<Rule>(in);
  // Reading must use up the stored form to the bit: a field that was missed or read twice would
  // show here, before anything is written.
  EXPECT_EQ(in.bits().GetBitAddress(), stored.bit_count()) << typeid(Rule).name();

  const kit::TempFolder folder;
  CCompFileStream out(StreamMode::kWrite);
  out.Open(kit::WindowsPath(folder / "rule"));
  rule.Write(out);
  // The file is closed before it is read back, so that all of it has been written. It ends on a
  // multiple of four bytes, and the stored form is padded to match; that is why it is passed by
  // value.
  out.Close();
  stored.Align(4);
  EXPECT_EQ(kit::ReadFile(folder / "rule"), stored.bytes()) << typeid(Rule).name();
}

TEST(Rules, WriteWhatTheyRead) {
  // '0' and '1' are bits, 'n' and 'N' numbers of 32 and 64 bits, 'd' a double.
  const auto stored = [](std::string_view fields) {
    BitWriter out;
    for (const char field : fields) {
      // The number depends on the position in the form, so no two are equal and fields that were
      // swapped would show. For 'N' it is shifted by 40 bits, which makes it too large for 32.
      const uint64_t number = 100 + out.bit_count();
      if (field == '0' || field == '1') out.Bit(field == '1');
      if (field == 'n' || field == 'N') out.Varint(5, field == 'n' ? number : number << 40);
      if (field == 'd') out.Double(number);
    }
    return out;
  };
  // Each string has to follow the order in which its rule stores its fields, flags included, or
  // the check of the bit address fails.
  ExpectWritesWhatItRead<SNLCompRule>(stored("11n01n0"));
  ExpectWritesWhatItRead<SNLCompRule64>(stored("01N1N1N1"));
  ExpectWritesWhatItRead<SWordCompRule>(stored("1n"));
  ExpectWritesWhatItRead<SSymCompRule>(stored("01n"));
  ExpectWritesWhatItRead<SSymCompRule2>(stored("1nn1n"));
  ExpectWritesWhatItRead<SFreqWordCompRule>(stored("nn1"));
  ExpectWritesWhatItRead<SFreqWordCompRule2>(stored("1nn01n"));
  ExpectWritesWhatItRead<SRleNCompRule>(stored("1n0n1n"));
  ExpectWritesWhatItRead<SRleSCompRule>(stored("0nn1"));
  ExpectWritesWhatItRead<SRleQCompRule>(stored("1nnn1"));
  ExpectWritesWhatItRead<SFloatCompRule>(stored("n1d1d"));
  ExpectWritesWhatItRead<SNum2StreamCompRule>(stored("1n"));
  ExpectWritesWhatItRead<SStRangeCompRule>(stored("1n1"));
  ExpectWritesWhatItRead<SShpPointCompRule>(stored("1"));
  ExpectWritesWhatItRead<SShpLineCompRule>(stored("101n"));
  ExpectWritesWhatItRead<SShpBoundaryCompRule>(stored("0101n"));
}

}  // namespace
}  // namespace jvx
