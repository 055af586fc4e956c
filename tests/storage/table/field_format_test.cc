/*
 * Checks how stored bytes become field values, one format object at a time and with no table
 * around it. Most tests build a format from a parameter struct, pass it a short byte string
 * through Fill, and compare the outcome with a plain value, null or kRefused. One text test keeps
 * a holder across several values to see that nothing is left over from the value before. The last
 * fixture turns to the parameter structs themselves, writing them to a file in either format and
 * reading them back.
 */
#include <gmock/gmock.h>

#include <bit>
#include <limits>
#include <string>

#include "base/error_matchers.h"
#include "base/scoped_locale.h"
#include "kit/temp_folder.h"
#include "storage/field/number_formats.h"
#include "storage/field/number_text_formats.h"
#include "storage/field/text_format.h"
#include "storage/format1/format_bodies.h"
#include "storage/format2/format_bodies.h"
#include "storage/stream/comp_stream.h"
#include "storage/table/table_rows.h"

namespace jvx {
namespace {

using kit::kNull;
using kit::Value;
using namespace std::string_literals;

// Stands for a fill method that returned false, which is a different outcome from true with a null
// holder. It is a text value, so no test may store the same words.
const Value kRefused = "(refused)";

template <typename Number>
std::string Bytes(Number number) {
  // The argument's type sets the byte count, in the machine's byte order: Bytes(1) gives four
  // bytes, Bytes(int64_t{1}) and Bytes(1.0) give eight. Tests that turn on length depend on the
  // literal's type.
  return {reinterpret_cast<const char*>(&number), sizeof number};
}

// Holder is deduced from the method pointer, so naming the fill method also picks the value type.
template <typename Holder>
Value Fill(CFieldFormat& format, bool (CFieldFormat::*fill)(FieldBytes, Holder&),
           const std::string& stored) {
  const std::vector<uint8_t> bytes(stored.begin(), stored.end());
  Holder holder;
  if (!(format.*fill)(bytes, holder)) return kRefused;
  if constexpr (std::is_same_v<Holder, CFLOAT64TypeImpl> ||
                std::is_same_v<Holder, CUINT32TypeImpl>) {
    return holder.IsNull() ? Value() : Value(holder.GetValue());
  } else {
    return ToKitValue(holder);
  }
}

Value Int32(CFieldFormat&& f, const std::string& s) { return Fill(f, &CFieldFormat::FillInt32, s); }
Value Fixed(CFieldFormat&& f, const std::string& s) {
  return Fill(f, &CFieldFormat::FillFixedPt, s);
}
Value Real(CFieldFormat&& f, const std::string& s) {
  return Fill(f, &CFieldFormat::FillFloat64, s);
}
Value Text(CFieldFormat&& f, const std::string& s) { return Fill(f, &CFieldFormat::FillString, s); }
Value Text2(const TextParams& params, const std::string& stored) {
  return Text(CFieldFormatString2(params, kPackedUtf8), stored);
}

TEST(IntegerFormats, TakeAsManyBytesAsTheirFormatAllows) {
  // Of these eight bytes the format reads the first four and ignores the rest. Three bytes are too
  // few and give null.
  EXPECT_EQ(Int32(CFieldFormatINT32(IntegerParams{}), Bytes(-7) + "more"), -7);
  EXPECT_EQ(Int32(CFieldFormatINT32(IntegerParams{}), "abc"), kNull);
  EXPECT_EQ(Int32(CFieldFormatINT32_2(IntegerParams{}), Bytes(-7) + "more"), kNull);
  EXPECT_EQ(Fixed(CFieldFormatINT32(IntegerParams{}), Bytes(-7)), kRefused);
  // This format takes four bytes here and eight in the next test, but five give null.
  EXPECT_EQ(Fixed(CFieldFormatINT32_2(IntegerParams{}), Bytes(-7)), -7);
  EXPECT_EQ(Fixed(CFieldFormatINT32_2(IntegerParams{}), "12345"), kNull);
  CFieldFormatINT32_2 format(IntegerParams{});
  EXPECT_EQ(Fill(format, &CFieldFormat::FillUInt32, Bytes(-1)), 0xFFFFFFFF);
}

TEST(IntegerFormats, WidenTheNullValueWithItsSign) {
  // The 32-bit null value is widened as a signed number, so it matches a stored 64-bit -1. The
  // stored 4294967295 has the same low 32 bits and stays a value; widening without the sign would
  // swap the two results.
  const IntegerParams params = {.null_value = 0xFFFFFFFF};
  EXPECT_EQ(Fixed(CFieldFormatINT32_2(params), Bytes(int64_t{-1})), kNull);
  EXPECT_EQ(Fixed(CFieldFormatINT32_2(params), Bytes(int64_t{0xFFFFFFFF})), 0xFFFFFFFF);
}

TEST(DateFormat, GivesNullForDaysThatDoNotExist) {
  CFieldFormatINT2Date2 format(IntegerParams{});
  const auto date = [&](int year, int month, int day) {
    // The day takes the low 5 bits, the month the next 4 and the year the rest. For 0x000F8AC1
    // that is 1989 << 9 = 1018368, plus 6 << 5 = 192, plus 1.
    return Fill(format, &CFieldFormat::FillDate, Bytes(year << 9 | month << 5 | day));
  };
  EXPECT_EQ(Fill(format, &CFieldFormat::FillDate, Bytes(0x000F8AC1)), (kit::Date{1989, 6, 1}));
  // Month 13 and day 31 fit their bit fields, so the calendar has to be checked apart from the
  // bits. 1899-06-01 is a real day that still gives null, and "ab" is two bytes instead of four.
  EXPECT_THAT((std::vector{date(1989, 13, 1), date(1899, 6, 1), date(1989, 0, 1), date(1989, 6, 0),
                           date(1989, 2, 31), Fill(format, &CFieldFormat::FillDate, "ab")}),
              testing::Each(Value()));
}

TEST(FloatFormats, RoundHalvesAwayFromZero) {
  EXPECT_EQ(Fixed(CFieldFormatFLOAT64(FloatParams{}), Bytes(2.5)), 3);
  EXPECT_EQ(Fixed(CFieldFormatFLOAT64(FloatParams{}), Bytes(-2.5)), -3);
  // The double nearest to 1.005 lies slightly below it, so two decimals give 1.00 and not 1.01.
  EXPECT_EQ(Fixed(CFieldFormatFLOAT64_2({.decimals = 2}), Bytes(1.005)), 1.0);
  // 0 - 2U wraps to the unsigned form of -2. The number is still rounded to a whole one; rounding
  // to hundreds would give 100.
  EXPECT_EQ(Fixed(CFieldFormatFLOAT64_2({.decimals = 0 - 2U}), Bytes(149.6)), 150);
  EXPECT_EQ(Real(CFieldFormatFLOAT64_2({.decimals = 2}), Bytes(1.005)), 1.005);
}

TEST(FloatFormats, GiveNoNumberThatDoesNotFit) {
  for (const double number : {1e19, -1e300, std::numeric_limits<double>::quiet_NaN()}) {
    EXPECT_EQ(Fixed(CFieldFormatFLOAT64_2(FloatParams{}), Bytes(number)), kNull);
  }
  EXPECT_EQ(Fixed(CFieldFormatFLOAT64(FloatParams{}), Bytes(1)), kNull);
  // Ten to the 19th no longer fits a signed 64-bit integer, and 0.0 is refused. The null value is
  // recognised all the same: 9.0 gives null and no refusal.
  const FloatParams too_fine = {.null_value = 9, .decimals = 19};
  EXPECT_EQ(Fixed(CFieldFormatFLOAT64(too_fine), Bytes(0.0)), kRefused);
  EXPECT_EQ(Fixed(CFieldFormatFLOAT64(too_fine), Bytes(9.0)), kNull);
}

TEST(NumberTextFormats, ReadOneWholeInteger) {
  // The null value 0xFFFFFFFF is -1 and the width is 12. Blanks around the number and zero bytes
  // after it are dropped, numbers beyond 32 bits stop at the nearest limit, and a stray letter
  // makes the whole value null. The last text has 16 characters, of which the width keeps ten
  // blanks and "12".
  const std::pair<std::string, Value> cases[] = {{"  42 ", 42},
                                                 {"+7\0\0"s, 7},
                                                 {"99999999999", 2147483647},
                                                 {"-99999999999", -2147483648},
                                                 {"42a", kNull},
                                                 {"-", kNull},
                                                 {"   ", kNull},
                                                 {"-1", kNull},
                                                 {"          123456", 12}};
  for (const auto& [text, value] : cases) {
    EXPECT_EQ(Int32(CFFormatSTR2INT({0xFFFFFFFF, 12}, kPackedUtf8), text), value) << text;
  }
  EXPECT_EQ(Int32(CFFormatSTR2INT({.width = 5}, 12345), "1"), kRefused);
}

TEST(NumberTextFormats, ReadOneWholeDecimal) {
  const ScopedThreadLocale english("en", "US");
  const FloatParams params = {.null_value = 0, .width = 10, .decimals = 2};
  const std::pair<std::string, Value> cases[] = {{" 0.5 ", 0.5}, {"0", kNull},  {"1.5x", kNull},
                                                 {" ", kNull},   {"\1", kNull}, {"", kNull}};
  for (const auto& [text, value] : cases) {
    EXPECT_EQ(Fixed(CFFormatSTR2FLOAT2(params, kPackedUtf8), text), value) << text;
    EXPECT_EQ(Real(CFFormatSTR2FLOAT2(params, kPackedUtf8), text), value) << text;
  }
  // The wrapped -1 does not scale the text: -150 stays -150, and 20 is compared with the null
  // value as written.
  const FloatParams tens = {.null_value = 20, .width = 10, .decimals = 0 - 1U};
  EXPECT_EQ(Fixed(CFFormatSTR2FLOAT2(tens, kPackedUtf8), "-150"), -150);
  EXPECT_EQ(Fixed(CFFormatSTR2FLOAT2(tens, kPackedUtf8), "20"), kNull);
}

TEST(TextFormats, MapCutAndPad) {
  const ScopedThreadLocale english("en", "US");
  EXPECT_EQ(Text2({.max_length = 5, .pad_mode = PadMode::kLeft, .left_pad = '0'}, "12"), "00012");
  EXPECT_EQ(Text2({.max_length = 5, .pad_mode = PadMode::kLeft}, "12"), "12");
  EXPECT_EQ(Text2({.max_length = 9, .case_mode = CaseMode::kSentence}, "nEW yORK"), "New york");
  EXPECT_EQ(Text2({.max_length = 9, .case_mode = CaseMode::kTitle}, "new york"), "New York");
  // Case is mapped before the cut: "maßen" becomes "MASSEN", then loses two letters. Cutting first
  // would leave "maße" and give "MASSE".
  EXPECT_EQ(Text2({.max_length = 4, .case_mode = CaseMode::kUpper}, "maßen"), "MASS");
  // A letter with its combining accent counts as one character and the emoji as another, so the x
  // is the third and is cut.
  EXPECT_EQ(Text2({.max_length = 2}, "e\u0301\U0001F600x"), "e\u0301\U0001F600");
  // The pad value is read from its low byte up as C2 B7 2E, and its first UTF-8 character, C2 B7,
  // does the padding. The accented e counts as one, so two dots fill up to three.
  EXPECT_EQ(Text2({.max_length = 3,
                   .pad_mode = PadMode::kRight,
                   .right_pad = 0x2EB7C2,  // a middle dot, then a full stop
                   .short_text_bytes = 3},
                  "e\u0301"),
            "e\u0301··");
  // E4 is a single-byte ä. The literal is split because the hex escape would otherwise take the b
  // as one more digit.
  EXPECT_EQ(Text(CFieldFormatString({.max_length = 6,
                                     .case_mode = CaseMode::kUpper,
                                     .pad_mode = PadMode::kRight,
                                     .right_pad = '.'}),
                 "\xE4"
                 "b"),
            "ÄB....");
}

// One format and one holder for a field's values one after another, as a record reads them.
TEST(TextFormats, FillTheSameHolderOneValueAfterAnother) {
  const ScopedThreadLocale english("en", "US");
  CFieldFormatString2 format({.max_length = 6,
                              .null_value = '-',
                              .case_mode = CaseMode::kUpper,
                              .pad_mode = PadMode::kRight,
                              .right_pad = '.'},
                             kPackedUtf8);
  CStringTypeImpl holder;
  // The order matters: the longest text comes first, so a leftover tail would show, and a text
  // follows the null, so a null that stuck would show too. The zero byte ends "abc\0def" after
  // three characters, and an empty text is padded to six dots and is not null.
  for (const auto& [stored, expected] :
       std::vector<std::pair<std::string, Value>>{{"long street name", "LONG S"},
                                                  {"ab", "AB...."},
                                                  {"-", kNull},
                                                  {"abc\0def"s, "ABC..."},
                                                  {"", "......"},
                                                  {"avenue", "AVENUE"}}) {
    SCOPED_TRACE(stored);
    const std::vector<uint8_t> bytes(stored.begin(), stored.end());
    ASSERT_TRUE(format.FillString(bytes, holder));
    EXPECT_EQ(ToKitValue(holder), expected);
  }

  CFieldFormatString2 plain({.max_length = 20}, kPackedUtf8);
  for (const auto& [stored, expected] : std::vector<std::pair<std::string, Value>>{
           {"a longer text first", "a longer text first"}, {"short", "short"}, {"", ""}}) {
    const std::vector<uint8_t> bytes(stored.begin(), stored.end());
    ASSERT_TRUE(plain.FillString(bytes, holder));
    EXPECT_EQ(ToKitValue(holder), expected);
  }
}

TEST(TextFormats, MapCaseUnderTheThreadsLocale) {
  const ScopedThreadLocale turkish("tr", "TR");
  // Turkish gives i a dotted capital, where English would give a plain I.
  EXPECT_EQ(Text2({.max_length = 9, .case_mode = CaseMode::kUpper}, "izmir"), "İZMİR");
}

TEST(TextFormats, CompareAllBitsOfANumberWithTheNullValue) {
  const TextParams params = {.max_length = 4, .integer_mode = true, .null_value = 0};
  EXPECT_EQ(Text2(params, Bytes(0)), kNull);
  // The low byte of 256 is zero, so comparing that byte alone with the null value would turn the
  // number into null.
  EXPECT_EQ(Text2(params, Bytes(256)), "256");
  EXPECT_EQ(Text2(params, "ab"), kNull);
  // The digits are cut to four characters like a text, while CFieldFormatString writes the number
  // whole despite the same max_length.
  EXPECT_EQ(Text2(params, Bytes(-12345)), "-123");
  EXPECT_EQ(Text(CFieldFormatString(params), Bytes(-12345)), "-12345");
}

TEST(TextFormats, RefuseWhatTheyCannotSetUp) {
  EXPECT_EQ(Text2({.max_length = 0xFFFFFFFF, .pad_mode = PadMode::kLeft, .left_pad = ' '}, "a"),
            kRefused);
  EXPECT_EQ(Text2({.max_length = 5, .code_page = 12345}, "a"), kRefused);
}

TEST(TextFormats, LeaveOutAPairThatDoesNotFitAShortHolder) {
  CFieldFormatString2 format({.max_length = 100}, kPackedUtf8);
  // The holder ends at 64 characters, below max_length, so one more letter fits after these 63.
  // The emoji needs two UTF-16 units, 65 in total, and is dropped whole instead of leaving half a
  // pair.
  const std::string start(63, 'a');
  EXPECT_EQ(Fill(format, &CFieldFormat::FillChar64, start + "bcd"), start + "b");
  EXPECT_EQ(Fill(format, &CFieldFormat::FillChar64, start + "\U0001F600"), start);
}

// gtest builds a new fixture for each test, so the changes that the format 2 test makes to text_
// and shape_ do not reach the format 1 test.
class FormatBodies : public testing::Test {
 protected:
  // Body is deduced from the read function. That type then selects the matching WriteParams and
  // lets a caller give the body as a braced list, which could not be deduced by itself.
  template <typename Body>
  void ExpectRoundTrip(void (*write)(CCompStream&, const Body&), Body (*read)(CCompStream&),
                       const Body& body) {
    // Written right behind the body and read back after it: a reader that takes a byte too few or
    // too many misses the mark even if the body compares equal.
    constexpr uint32_t kEndMark = 0xE0D0E0D0;
    const std::u16string path = kit::WindowsPath(folder_ / "body");
    CCompFileStream out(StreamMode::kWrite);
    out.Open(path);
    write(out, body);
    WriteUInt32ToStream(out, kEndMark);
    out.Close();

    CCompFileStream in;
    in.Open(path);
    EXPECT_TRUE(read(in) == body);
    EXPECT_EQ(ReadUInt32FromStream(in), kEndMark);
  }

  kit::TempFolder folder_;
  const IntegerParams integer_ = {0xFFFFFFFE, 11};
  const FloatParams real_ = {-0.25, 12, 3};
  TextParams text_ = {300, true, 7, CaseMode::kTitle, PadMode::kLeft, '0', '.'};
  ShapeParams shape_ = {.shape_type = ShapeType::kPolygon,
                        .param1 = 3,
                        .param2 = 400,
                        .scale = 0.5,
                        .extent = {-5, -6, 70, 80}};
};

TEST_F(FormatBodies, OfFormat1ReadAsTheyWereWritten) {
  using namespace format1;
  ExpectRoundTrip(WriteParams, ReadIntegerParams, integer_);
  ExpectRoundTrip(WriteParams, ReadFloatParams, real_);
  // The empty braces add a second body with default values.
  for (const auto& text : {text_, {}}) ExpectRoundTrip(WriteParams, ReadTextParams, text);
  for (const auto& shape : {shape_, {}}) ExpectRoundTrip(WriteParams, ReadShapeParams, shape);
}

TEST_F(FormatBodies, OfFormat2ReadAsTheyWereWritten) {
  using namespace format2;
  const FieldPlace place = {.group_id = {1, 2, 3, {4}}, .offset = 200};
  // The format 1 test leaves code_page, short_text_bytes and the origin at their defaults; they
  // get other values for format 2 alone.
  text_.code_page = kPackedUtf16Be;
  text_.short_text_bytes = 4;
  shape_.origin = {10, -20};
  ExpectRoundTrip(WriteParams, ReadIntegerParams, {place, integer_});
  ExpectRoundTrip(WriteParams, ReadFloatParams, {place, real_});
  for (const auto& text : {text_, {}}) ExpectRoundTrip(WriteParams, ReadTextParams, {place, text});
  for (const auto& shape : {shape_, {}}) ExpectRoundTrip(WriteParams, ReadShapeParams, {{}, shape});

  // The failure may come from the writer or the reader, since the check covers both.
  shape_.shape_type = ShapeType{4};
  EXPECT_THAT(
      [&] {
        ExpectRoundTrip(WriteParams, ReadShapeParams, {{}, shape_});
      },
      FailsWith(ErrorCode::kNotSupported));
}

}  // namespace
}  // namespace jvx
