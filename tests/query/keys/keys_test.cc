/*
 * Checks how index keys are computed from values, from phonetic codes, hashes and similarity
 * scores up to whole formulas. A formula encoder is loaded, bound to parameters, an input value or
 * fields, and calculated; then its keys are drawn one at a time until none is left. A factory
 * turns encoders described in an index file into such formulas, while the encoders of format 1 are
 * picked by a number and give at most one key for a value.
 */
#include <gmock/gmock.h>

#include <array>
#include <string>
#include <vector>

#include "base/error_matchers.h"
#include "base/scoped_locale.h"
#include "base/text/conversion.h"
#include "kit/codec/bit_writer.h"
#include "kit/table/code_page.h"
#include "kit/temp_folder.h"
#include "query/keys/encoder_factory.h"
#include "query/keys/index_encoder.h"
#include "query/soundex/calculator.h"
#include "storage/stream/comp_stream.h"
#include "values/fake_record.h"
#include "values/holders.h"

namespace jvx {
namespace {

using kit::BitWriter;
using testing::ElementsAre;
using Keys = std::vector<uint64_t>;

class IndexKeys : public testing::Test {
  ScopedThreadLocale english_{"en", "US"};
};

std::vector<uint8_t> Soundex(std::u16string_view rule_set, std::u16string_view text,
                             size_t room = 1000) {
  // Filled with 0xFF, so that bits which the calculator leaves unwritten in its last byte would
  // show in the result.
  std::vector<uint8_t> code(room, 0xFF);
  const St_Sndx::CSndxVLCalc calculator(*St_Sndx::GetSndxDescCache().Find(rule_set));
  code.resize(calculator.Calc(text, code).value());
  return code;
}

TEST_F(IndexKeys, SoundexOfFixedWidth) {
  // A CENSUS-16 key is six bits for the first letter, three digits of three bits and a zero bit:
  // 0x64E6 is 011001 001 110 011 0, with the digits 1, 6, 3. CENSUS-32 has room for seven digits,
  // so two of the nine B are lost. The Ü of MÜLLER gives a digit 7 in CENSUS-16 but none in
  // CENSUS-EUR-16.
  const std::tuple<std::u16string_view, std::u16string_view, uint32_t> cases[] = {
      {u"CENSUS-16", u"Robert", 0x64E6},
      {u"CENSUS-16", u"PFISTER", 0x253C},
      {u"CENSUS-16", u"ASHCRAFT", 0x012C},
      {u"CENSUS-16", u"LLOYD", 0x6180},
      {u"CENSUS-16", u"1234", 0x86B8},
      {u"CENSUS-16", u"MÜLLER", 0x3BCC},
      {u"CENSUS-16", u"É", 0xE800},
      {u"CENSUS-16", u"", 0},
      {u"CENSUS-32", u"ROBERT", 0x64E60000},
      {u"CENSUS-32", u"ABABABABABABABABAB", 0x00924920},
      {u"CENSUS-EUR-16", u"müller", 0x3A60},
      {u"CENSUS-EUR-16",
       u"\x8A"
       u"ÇÑÞ",
       0x46B0},
      {u"CENSUS-EUR-32", u"É", 0x04000000},
      {u"EXT-FR-16", u"ROBERT", 0x36CB},
      {u"EXT-FR-16", u"DUPONT", 0x0EEB},
      {u"EXT-FR-16", u"LLOYD", 0x28D8},
      {u"EXT-FR-16", u"ABBOTT", 0x02D8},
      {u"EXT-FR-16", u"èçg-", 0x15B8},
      // Each half of a pair is a character that no class holds, and no run of equal ones.
      {u"EXT-FR-16", u"A😀B", 0x03FB},
      {u"EXT-FR-16", u"A😀😀B", 0x03FF},
      {u"EXT-FR-32", u"ROBERT", 0x1B658000},
  };
  for (const auto& [rule_set, text, key] : cases) {
    const St_Sndx::CSndxVLCalc calculator(*St_Sndx::GetSndxDescCache().Find(rule_set));
    EXPECT_EQ(calculator.CalcKey(text), key) << ToUtf8(rule_set) << " of " << ToUtf8(text);
  }
  // A calculator made without a rule set codes ROBERT as CENSUS-32 does. Names of rule sets,
  // unlike the coded text, are matched with their case.
  EXPECT_EQ(St_Sndx::CSndxVLCalc().CalcKey(u"ROBERT"), 0x64E60000u);
  EXPECT_EQ(St_Sndx::GetSndxDescCache().Find(u"census-16"), nullptr);
}

TEST_F(IndexKeys, SoundexOfVariableLength) {
  EXPECT_THAT(Soundex(u"CENSUS-L", u"ABABABABABABABABAB"), ElementsAre(0, 0x92, 0x49, 0x24, 0x80));
  EXPECT_THAT(Soundex(u"CENSUS-L", u"ABABABABABABABABAB", 2), ElementsAre(0, 0x92));
  EXPECT_THAT(Soundex(u"CENSUS-EUR-L", u"MÜLLER"), ElementsAre(0x3A, 0x60));
  EXPECT_THAT(Soundex(u"EXT-FR-L", u"ROBERT"), ElementsAre(0x6D, 0x96));
  std::u16string long_text;
  for (int i = 0; i < 1000; ++i) long_text += u"BC";
  // Only the first 1023 characters count: six bits and 1022 digits of three bits are 3072 bits, or
  // 384 bytes.
  EXPECT_EQ(Soundex(u"CENSUS-L", long_text).size(), (6 + 1022 * 3) / 8u);
  // The cut may fall inside a pair, whose first half then has a code.
  EXPECT_EQ(Soundex(u"CENSUS-L", u"B" + std::u16string(1021, u'A') + u"😀").size(), 2u);
}

TEST_F(IndexKeys, Format1EncodesTextsByCode) {
  // Code 41 reads at most five characters, a digit as four bits and a letter, in upper case, as
  // eight: 1234ab gives 1, 2, 3, 4 and 0x41. Code 30 spends fewer bits on each character of a
  // longer text: four at 4 characters, three at 6, two at 7 and one at 9. The expected 0111111 is
  // an octal literal, three bits to a digit.
  const std::tuple<uint32_t, std::u16string_view, std::optional<uint64_t>> cases[] = {
      {0, u"  -42abc", 0xFFFFFFFFFFFFFFD6},
      {1, u"abc", 0},
      {1, u"+99999999999", INT32_MAX},
      {2, u"ABCDE", 0x41424344},
      {2, u"", 0},
      {20, u"12", 4},
      {28, u"1234567", 0x123456},
      {30, u"12A4", 0x1214},
      {30, u"111111", 0111111},
      {30, u"1111111", 0x1555},
      {30, u"111111111", 0x1FF},
      {41, u"SW1A1", 0x53571411},
      {41, u"1234ab", 0x123441},
      {41, u"ßßßßßß", 0x53535353},
      {41, u"", std::nullopt},
      {44, u"Müller", 0x3A60},
      {45, u"Müller", 0x3A600000},
  };
  for (const auto& [code, text, key] : cases) {
    EXPECT_EQ(MakeIndexEncoder(code)->Encode(*TextValue(text)), key) << code << ToUtf8(text);
  }
}

TEST_F(IndexKeys, Format1ShiftsUntilTheLimitOfItsCode) {
  // Codes 20 to 34 take these pairs in order. Each further character shifts the key and adds its
  // digit until the key has passed the limit: with code 28, 0x12345 is 74565 and still takes a
  // digit, and 0x123456 ends it.
  const std::pair<uint32_t, uint64_t> shifts_and_limits[] = {
      {1, 100000}, {1, 10000}, {2, 100000}, {2, 25000},  {2, 10000},
      {3, 100000}, {3, 25000}, {3, 15000},  {4, 100000}, {4, 25000},
      {1, 100000}, {1, 50000}, {1, 25000},  {1, 15000},  {1, 10000}};
  uint32_t code = 20;
  for (const auto& [shift, limit] : shifts_and_limits) {
    for (char16_t digit = u'1'; digit <= u'9'; ++digit) {
      uint64_t key = digit - u'0';
      while (key <= limit) key <<= shift;
      // The zeros add nothing to the key but make the text long enough to pass each limit even at
      // one bit a character. Codes 30 to 34 use their one-bit shift for a text this long.
      const auto text = TextValue(digit + std::u16string(20, u'0'));
      EXPECT_EQ(MakeIndexEncoder(code)->Encode(*text), key) << code;
    }
    ++code;
  }
}

TEST_F(IndexKeys, Format1TakesIntegersOnlyInItsSimpleEncoder) {
  const auto simple = MakeIndexEncoder(0);
  EXPECT_EQ(simple->Encode(*Int32Value(-1)), UINT64_MAX);
  EXPECT_EQ(simple->Encode(*FixedPtValue(-1, 0)), UINT64_MAX);
  EXPECT_FALSE(simple->Encode(*FixedPtValue(10, 1)));
  EXPECT_FALSE(simple->Encode(*Float64Value(1)));
  EXPECT_FALSE(simple->Encode(*NullValue<CStringTypeImpl>()));
  EXPECT_FALSE(MakeIndexEncoder(44)->Encode(*Int32Value(1)));
  // Each of these codes lies next to one that the tests above accept.
  for (const uint32_t code : {3, 19, 35, 42, 46}) {
    EXPECT_THAT([&] { MakeIndexEncoder(code); }, FailsWith(ErrorCode::kBadValue)) << code;
  }
}

TEST_F(IndexKeys, HashesAndScores) {
  const std::array<uint8_t, 3> abc = {'a', 'b', 'c'};
  EXPECT_EQ(Hash32(abc), 0x648CBB73u);
  EXPECT_EQ(Hash64(abc), 0x7ACD4210709E8C17u);
  // A score is 300 times the sum of three ratios: matches to each of the two lengths, and matches
  // less transpositions to matches. MARTHA and MARHTA give 300 * (1 + 1 + 5/6) = 850, and 900 is
  // the highest score.
  EXPECT_EQ(JaroScore(u"", u""), 900);
  EXPECT_EQ(JaroScore(u"MARTHA", u"MARHTA"), 850);
  // For these two short texts the order matters: the A is matched only with uvA first, which gives
  // 300 * (1/3 + 1/3 + 1) = 500.
  EXPECT_EQ(JaroScore(u"Axy", u"uvA"), 0);
  EXPECT_EQ(JaroScore(u"uvA", u"Axy"), 500);
  EXPECT_EQ(JaroScore(u"Axxxxxxxxxxx", u"uvA"), 425);
}

Keys RemainingKeys(CEncFormula& encoder) {
  Keys keys;
  while (const auto key = encoder.GetNextKey64()) keys.push_back(*key);
  return keys;
}

Keys KeysOf(std::string_view formula, const Counted<CRDataType>& input = TextValue(u"abcde")) {
  CSMQueryParamsImpl params;
  params.SetValue(u"$Input", input);
  CEncFormula encoder;
  // Loading and binding must succeed even for a formula that gives no key. Such a formula fails
  // only in Calculate, whose result must tell whether at least one key follows.
  EXPECT_TRUE(encoder.Load(FromUtf8(formula)) && encoder.BindParams(params)) << formula;
  const bool has_keys = encoder.Calculate();
  const Keys keys = RemainingKeys(encoder);
  EXPECT_EQ(has_keys, !keys.empty()) << formula;
  return keys;
}

TEST_F(IndexKeys, FormulasComputeKeys) {
  // Robert and Rupert share the code 64 E6. The hash is taken over these two bytes alone, so the
  // zero bytes that fill a CENSUS-32 code do not change it.
  const std::array<uint8_t, 2> robert = {0x64, 0xE6};
  // Shift counts are taken modulo 64, so 66 shifts by 2. HouseRange runs from the lowest to the
  // highest of its bounds, leaving out a pair that holds a 0, and rounds each number as House
  // does: 14 to 18 gives 14, 15, 16, 16, 18. IsEqualUncertain accepts Axy and uvA at 500, although
  // JaroScore gives 0 in that order. In the last case the -1 ends the keys, so the 2 gives none.
  const std::pair<const char*, Keys> cases[] = {
      {"ShiftLeft(3, 66)", {12}},
      {"ShiftRight(-1, 60)", {15}},
      {"Combine(MinorBits(300, 8), MinorBits(300, 0), MinorBits(300, 99))", {44, 0, 300}},
      {"Combine(MajorBits(-1, 4), MajorBits(-1, 0), MajorBits(300, 99))", {15, 0, 300}},
      {"Combine(CharCode($Input, 9), CharCode(UPPER($Input), 2))", {0x61626364, 0x4142}},
      {"CharCode(StrLeft(MakeLower('A😀C'), 2), 4)", {0x613D}},
      {"Combine(CharCode(StrRight($Input, 2), 4), CharCode(StrRight('a', 2), 4))", {0x6465, 0x61}},
      {"Combine(CharCode(StrMid($Input, 1, 2), 4), CharCode(StrMid($Input, 9, 2), 4))",
       {0x6263, 0}},
      {"Combine(CharCode(TrimLeadSp(' a '), 4), CharCode(TrimTailSp(' a '), 4))", {0x6120, 0x2061}},
      {"Combine(CharCode(TrimAllSp(' a b '), 4), CharCode(ExcludeSpaces(' a\tb '), 4))",
       {0x612062, 0x6162}},
      {"StrToInt(' -42x')", {static_cast<uint64_t>(-42)}},
      {"FixSL(68, 100000, '123')", {0x123}},
      {"VarSL(1000, '12345')", {5349}},
      {"Combine(SndxFix('Robert', 'CENSUS-16'), SndxFix('Robert', 'CENSUS-L'))",
       {0x64E6, 0x64E60000}},
      {"Combine(Hash32(Sndx('Robert', 'CENSUS-L')), HashedSndx32('Rupert', 'CENSUS-32'))",
       Keys(2, Hash32(robert))},
      {"Combine(Hash64(Sndx('Robert', 'CENSUS-L')), HashedSndx64('Rupert', 'CENSUS-32'))",
       Keys(2, Hash64(robert))},
      {"HashedSndx64('', 'CENSUS-L')", {0}},
      {"IsEqualUncertain('martha', 'MARHTA', 850)", {1}},
      {"IsEqualUncertain('martha', 'MARHTA', 851)", {0}},
      {"IsEqualUncertain('Axy', 'uvA', 500)", {1}},
      {"Combine(House(15), House(31), House(100), House(999))", {15, 30, 96, 240}},
      {"Combine(PostalCode('ab1'), PostalCode(1234567))", {0x61621, 0x12345}},
      {"HouseRange(3, 1, 0, 9) * 10", {10, 20, 30}},
      {"HouseRange(14, 15, 18, 17)", {14, 15, 16, 16, 18}},
      {"HouseRange(0, 0, 5, 4)", {4, 5}},
      {"HouseRange(250, 300, 0, 0)", Keys(6, 240)},
      {"House(Combine(1, -1, 2))", {1}},
  };
  for (const auto& [formula, keys] : cases) EXPECT_EQ(KeysOf(formula), keys) << formula;
  EXPECT_THAT(KeysOf("\"$Input\"", Int32Value(12345)), ElementsAre(12345));
}

TEST_F(IndexKeys, FormulasGiveNoKeyForWhatTheyDoNotTake) {
  // A text among the arguments of Combine costs the 1 before it as well, whereas a -1 that House
  // refuses ends the keys only from there on.
  for (const char* formula :
       {"$Input", "House($Input)", "House(-1)", "House(1, 2)", "HouseRange(0, 0, 0, 0)",
        "Combine(1)", "Combine(1, $Input)", "SndxFix($Input, 'none')", "Hash32($Input)",
        "Hash32(Sndx('', 'CENSUS-L'))", "CHAR_LENGTH($Input)", "Unbound + 1"}) {
    EXPECT_EQ(KeysOf(formula), Keys()) << formula;
  }
}

TEST_F(IndexKeys, EachCalculationStartsAfresh) {
  CEncFormula encoder;
  ASSERT_TRUE(encoder.Load(u"Combine($a, 8, 9)"));
  EXPECT_FALSE(encoder.BindParams(CSMQueryParamsImpl()));
  ASSERT_TRUE(encoder.BindInput(*Int32Value(7)) && encoder.Calculate());
  EXPECT_EQ(encoder.GetNextKey32(), 7u);
  // One key has been drawn already; Calculate goes back to the first, with the value still bound.
  ASSERT_TRUE(encoder.Calculate());
  EXPECT_THAT(RemainingKeys(encoder), ElementsAre(7, 8, 9));

  ASSERT_TRUE(encoder.Load(u"$a + $b"));
  EXPECT_EQ(encoder.GetParamName(1), u"$b");
  EXPECT_EQ(encoder.GetParamName(2), std::nullopt);
  // A single input value can be bound only where the formula has one parameter.
  EXPECT_FALSE(encoder.BindInput(*Int32Value(7)));
}

// The table has one field of note: number 4, "Zip", whose id starts with 77.
class EncoderParameters : public IndexKeys, public CFieldIDBindI {
 protected:
  static constexpr const char* kStoredFormula = "9B899476-B7EE-40A9-A15A-0758BA27F915";
  static BitWriter ZipField() { return BitWriter().Id({77}); }

  Counted<CEncFormula> Create(std::string_view id, BitWriter parameters,
                              KeyWidth key_width = KeyWidth::k16Bits) {
    // Read back once the encoder is made, this word shows that the factory takes exactly its own
    // parameters from the stream. Stream and file are gone when Create returns, so the encoder may
    // not read from them later.
    constexpr uint32_t kFollowing = 0xC0FFEE;
    parameters.U32(kFollowing).Align(4);
    const kit::TempFolder folder;
    CCompFileStream stream;
    stream.Open(folder.Write("index", parameters.bytes()));
    const auto code_page = static_cast<uint32_t>(kit::CodePage::kWindows1252);
    auto encoder =
        CEncFactory::CreateEncoder({*ParseGuid(id), key_width, code_page}, stream, *this);
    EXPECT_EQ(ReadUInt32FromStream(stream), kFollowing);
    return encoder;
  }

  std::optional<uint32_t> BindField(std::u16string_view name) const override {
    return name == u"Zip" ? std::optional(4u) : std::nullopt;
  }
  std::optional<uint32_t> FindFieldByGuid(const GUID& id) const override {
    return id.Data1 == 77 ? std::optional(4u) : std::nullopt;
  }
};

TEST_F(EncoderParameters, FixedEncodersWriteTheirFormulas) {
  using enum KeyWidth;
  // For the soundex encoder the key width picks the rule set: CENSUS-16 for 64 bits, CENSUS-32 for
  // 32 bits or kCodedOnly. 4000000000 is above INT32_MAX and must be written as unsigned.
  const std::tuple<const char*, BitWriter, KeyWidth, const char*> cases[] = {
      {"DCEBB60F-F55B-45E9-BA63-98C26B57F996", ZipField(), k16Bits, R"("$Input")"},
      {"12D3B9E4-CCC7-41A4-953B-F2CDA6B8696C", ZipField(), k16Bits, R"(StrToInt("$Input"))"},
      {"A7543A9E-E8FA-43CF-8B4A-94A1FCDD558F", ZipField(), k32Bits,
       R"(SndxFix("$Input", 'CENSUS-32'))"},
      {"A7543A9E-E8FA-43CF-8B4A-94A1FCDD558F", ZipField(), k64Bits,
       R"(SndxFix("$Input", 'CENSUS-16'))"},
      {"A7543A9E-E8FA-43CF-8B4A-94A1FCDD558F", ZipField(), kCodedOnly,
       R"(SndxFix("$Input", 'CENSUS-32'))"},
      {"24A13A9E-9727-473E-8587-5366112AC211", ZipField().Varint(7, 4000000000), k16Bits,
       R"(VarSL(4000000000, "$Input"))"},
      {"54CA4661-7043-4C04-96FD-A913DFB8709E", ZipField().Varint(7, 4).Varint(7, 100000), k16Bits,
       R"(FixSL(4, 100000, "$Input"))"},
      {"18F27E41-51EA-4069-AD96-DB0E0DE32F4E", ZipField(), k16Bits, R"(PostalCode("$Input"))"},
      {"C45D406F-4DD8-488E-B407-5127B2D665F5", ZipField().Varint(7, 3), k16Bits,
       R"(CharCode("$Input", 3))"},
  };
  for (const auto& [id, parameters, key_width, formula] : cases) {
    const auto encoder = Create(id, parameters, key_width);
    EXPECT_EQ(ToUtf8(encoder->GetFormulaText()), formula);
    EXPECT_EQ(encoder->GetInputField(), 4u);
  }
}

TEST_F(EncoderParameters, AStoredFormulaReadsTheFieldsThatItNames) {
  const auto encoder =
      Create(kStoredFormula, BitWriter().Varint(7, 1).CountedBytes("unused").Id({5}).CountedBytes(
                                 "Combine(1, PostalCode(Zip))"));
  EXPECT_EQ(encoder->GetInputField(), std::nullopt);
  FakeRecord record({Int32Value(0), TextValue(u"90210")});
  EXPECT_FALSE(encoder->CalculateRecord(record));
  // The formula names field 4, but the record has only the values 0 and 1, so 4 is mapped to 4 - 3
  // = 1 before the record can be calculated.
  ASSERT_TRUE(encoder->BindFields([](uint32_t field) { return field - 3; }));
  ASSERT_TRUE(encoder->CalculateRecord(record));
  // Emptied before the keys are drawn, which may no longer depend on the record.
  record.values.clear();
  EXPECT_THAT(RemainingKeys(*encoder), ElementsAre(1, 0x90210));
}

TEST_F(EncoderParameters, RefusesWhatItCannotUse) {
  const std::pair<const char*, BitWriter> cases[] = {
      {"00000000-0000-0000-0000-000000000001", ZipField()},
      {"DCEBB60F-F55B-45E9-BA63-98C26B57F996", BitWriter().Id({78})},
      {kStoredFormula, BitWriter().Varint(7, 0).CountedBytes("")},
      {kStoredFormula, BitWriter().Varint(7, 0).CountedBytes("Town + 1")},
      {kStoredFormula, BitWriter().Varint(7, 0).CountedBytes("Zip = 1")},
  };
  for (const auto& each : cases) {
    EXPECT_THAT([&] { Create(each.first, each.second); }, FailsWith(ErrorCode::kNotSupported));
  }
  EXPECT_THROW(Create(kStoredFormula, BitWriter().Varint(7, UINT32_MAX)), CException);
}

}  // namespace
}  // namespace jvx
