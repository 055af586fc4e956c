/*
 * Pins the exact text that the printf-style formatter and the date writer give, and the values
 * that the number and date parsers read back. Output follows the locale of the calling thread, so
 * tests set that first and nest further ones on top, each undone when its scope ends. Where the
 * expected text depends on locale data, a helper asks ICU for it at run time and removes only what
 * the formatter is known to write differently. The OLE date tests pass a locale identifier or need
 * none.
 */
#include "base/text/format.h"

#include <gmock/gmock.h>
#include <unicode/datefmt.h>
#include <unicode/gregocal.h>
#include <unicode/numberformatter.h>
#include <unicode/uchar.h>

#include <array>
#include <cmath>
#include <latch>
#include <memory>
#include <random>
#include <thread>

#include "base/exception.h"
#include "base/text/conversion.h"
#include "base/text/date_text.h"
#include "base/text/locale_record.h"
#include "base/text/number_text.h"
#include "tests/base/scoped_locale.h"

namespace jvx {
namespace {

// Each test gets a new fixture, so its body starts in en_US on its own thread, whatever the
// machine's locale is.
class Formatting : public testing::Test {
  const ScopedThreadLocale english_{"en", "US"};
};

TEST_F(Formatting, WritesIntegersTextsAndCharacters) {
  // The l prefix means 32 bits on every platform: -1 under %lu gives 2^32 - 1, not 2^64 - 1.
  EXPECT_EQ(FormatText(u"%ld %lu %I64d %llu", -1, -1, INT64_MIN, UINT64_MAX),
            u"-1 4294967295 -9223372036854775808 18446744073709551615");
  // The star takes its width from the arguments, so 3 and -7 together give " -7". A precision on
  // an integer pads with zeros: octal 10 becomes 010.
  EXPECT_EQ(FormatText(u"%4d|%04i|%*d|%02X %08lx %.3o", 42, 42, 3, -7, 10, 0xBEEF, 8),
            u"  42|0042|  -7|0A 0000beef 010");
  // Narrow text and characters are read in the thread's code page, where byte E4 is ä and 80 is €.
  // A null text is written as (null), and a lone % at the end writes nothing.
  EXPECT_EQ(FormatText(u"%s %S %s %.2s%3s %c%C 100%%%", u"ä", "\xE4", nullptr, u"abc", u"x", '\x80',
                       u'Ж'),
            u"ä ä (null) ab  x €Ж 100%");
  // Arguments are checked against the format: a wrong type and a missing argument both throw.
  EXPECT_THROW(FormatText(u"%s", 1), CIMExceptionEx);
  EXPECT_THROW(FormatText(u"%d"), CIMExceptionEx);

  std::array<char16_t, 5> buffer;
  // The full text has 24 units. It is cut to four in a buffer of five, without an exception.
  EXPECT_EQ(FormatToBuffer(buffer, u"%.13f", 9999999999.5), u"9999");
  const ScopedThreadLocale arabic("ar", "EG");
  EXPECT_EQ(FormatText(u"Group%lu %d", 12, -3), u"Group12 -3");
}

TEST_F(Formatting, WritesDoubles) {
  // Rounding works on the shortest decimal digits, with ties to even. The double for 2.675 lies
  // just below it and still gives 2.68, while 2.5 gives 2 and -1.25E-3 gives -1.2E-3. A carry may
  // change the exponent: 9.996e4 becomes 1.00e5. Exponents get neither a plus sign nor padding,
  // unlike those of C's printf.
  const struct {
    std::u16string_view format;
    double value;
    std::string_view text;
  } kCases[] = {
      {u"%f", 0, "0.000000"},
      {u"%.2f", 2.675, "2.68"},
      {u"%.0f", 2.5, "2"},
      {u"%.1f", 99.96, "100.0"},
      {u"%8.2f", -3.14159, "   -3.14"},
      {u"%08.2f", -3.14159, "-0003.14"},
      {u"%.2e", 99960, "1.00e5"},
      {u"%9.1E", -0.00125, "  -1.2E-3"},
      {u"%.3g", 12.5, "12.5"},
      {u"%.3G", 1000, "1.000E3"},
      {u"%f", -INFINITY, "-∞"},
      {u"%f", NAN, "NaN"},
  };
  for (const auto& [format, value, text] : kCases)
    EXPECT_EQ(ToUtf8(FormatText(format, value)), text);

  EXPECT_EQ(DoubleToText(125000), u"1.25e5");
  EXPECT_EQ(DoubleToText(1e-10), u"1e-10");
  EXPECT_EQ(DoubleToText(0), u"0");
  // Without a decimal separator the zeros at the end carry value and must stay.
  EXPECT_EQ(TrimTrailingZeros(u"1200"), u"1200");
  const ScopedThreadLocale german("de", "DE");
  EXPECT_EQ(FormatText(u"%.*f", 2, 1234.14159), u"1234,14");
  // The comma is the German decimal separator, so this is ten with three empty decimals, and the
  // separator goes with them.
  EXPECT_EQ(TrimTrailingZeros(u"10,000"), u"10");
}

// What ICU writes for the value with two decimals in the locale, less its direction marks.
std::string InLocaleDigits(const char* locale, double value) {
  UErrorCode status = U_ZERO_ERROR;
  icu::UnicodeString text = icu::number::NumberFormatter::withLocale(locale)
                                .grouping(UNUM_GROUPING_OFF)
                                .precision(icu::number::Precision::fixedFraction(2))
                                .formatDouble(value, status)
                                .toString(status);
  // ICU calls do nothing once the status holds an error, so one check covers the whole chain.
  EXPECT_TRUE(U_SUCCESS(status));
  std::u16string units(ViewOf(text));
  // ICU sets marks such as U+200E beside the minus sign in some locales. They are format
  // characters, and FormatText writes none.
  std::erase_if(units, [](char16_t unit) { return u_charType(unit) == U_FORMAT_CHAR; });
  return ToUtf8(units);
}

// The digits are ASCII in every locale, so the symbols around them are those that the locale
// gives its Latin digits, never those of its own digits.
TEST_F(Formatting, WritesNumbersWithTheSymbolsOfTheirDigits) {
  for (const auto& [language, country] : {std::pair{"de", "DE"}, {"ar", "EG"}, {"fa", "IR"}}) {
    // Without the keyword ICU would use the locale's default digits, which for ar_EG are not
    // ASCII.
    const std::string latin = std::string(language) + "_" + country + "@numbers=latn";
    const ScopedThreadLocale scoped(language, country);
    for (const double value : {3.14159, -1234.5}) {
      const std::u16string text = FormatText(u"%.2f", value);
      EXPECT_EQ(ToUtf8(text), InLocaleDigits(latin.c_str(), value)) << latin;
      // The parser must accept whatever sign and separator the formatter wrote. 3.14159 comes back
      // as 314 / 100.
      EXPECT_EQ(TryParseDouble(text), std::round(value * 100) / 100) << latin;
    }
  }
  const ScopedThreadLocale egyptian("ar", "EG");
  EXPECT_EQ(FormatText(u"%.2f|%.3g", 3.14159, 0.5), u"3.14|0.5");
  EXPECT_EQ(DoubleToText(-125000), u"-1.25e5");
  EXPECT_EQ(TrimTrailingZeros(u"2.500"), u"2.5");
}

TEST(FormattingThreads, EachWritesInItsOwnLocaleWhileTheOtherDoes) {
  // Both locales are set before either thread writes.
  std::latch both_set(2);
  // The strings are captured by value because the parameters are gone by the time the thread runs.
  // Only the latch is shared, and it outlives both threads because they are joined below.
  const auto write = [&](const char* language, const char* country, std::u16string_view expected) {
    return [=, &both_set] {
      const ScopedThreadLocale locale(language, country);
      both_set.arrive_and_wait();
      // ASSERT_EQ leaves the lambda at the first mismatch, so a failure is reported once and not a
      // thousand times.
      for (int i = 0; i < 1000; ++i) ASSERT_EQ(FormatText(u"%.*f", 2, 3.14159), expected);
    };
  };
  std::thread english(write("en", "US", u"3.14"));
  std::thread german(write("de", "DE", u"3,14"));
  english.join();
  german.join();
}

TEST_F(Formatting, RoundsAsIcuDoes) {
  std::mt19937 random(1);
  for (int i = 0; i < 3000; ++i) {
    // Two values in three have a short decimal form, such as 12345 / 10^4, which makes ties
    // likely. Every third is scaled by about -142.857, which brings in negative values with long
    // fractions.
    const double value = (random() % 20000) / std::pow(10, random() % 9) * (i % 3 ? 1 : -1e3 / 7);
    const int precision = random() % 14;
    UErrorCode status = U_ZERO_ERROR;
    std::string expected;
    icu::number::NumberFormatter::withLocale("en_US")
        .grouping(UNUM_GROUPING_OFF)
        .precision(icu::number::Precision::fixedFraction(precision))
        .formatDouble(value, status)
        .toString(status)
        .toUTF8String(expected);
    ASSERT_EQ(ToUtf8(FormatDouble(value, {.precision = precision})), expected) << value;
  }
}

TEST(NumberParsing, TakesEitherSeparatorInEveryLocale) {
  for (const char* language : {"en", "de", "sv", "ar"}) {
    const ScopedThreadLocale locale(language, "");
    // A comma is a decimal separator even in English, and blanks and a plus sign may come first.
    EXPECT_EQ(TryParseDouble(u" +1,5"), 1.5);
    EXPECT_EQ(TryParseDouble(u"-.025e2"), -2.5);
    EXPECT_EQ(TryParseDouble(DoubleToText(-1.25e-7)), -1.25e-7) << language;
    // TextToDouble knows only the point and stops at the first unit that does not fit, where
    // TryParseDouble wants the whole text to be a number.
    EXPECT_EQ(TextToDouble(u"1.5,2"), 1.5);
    EXPECT_EQ(TextToDouble(u"1,5"), 1);
    for (const auto* bad : {u"1.5x", u"1,000.5", u"1e", u"1 ", u"-", u".", u"nan", u"0x10"}) {
      EXPECT_EQ(TryParseDouble(bad), std::nullopt) << ToUtf8(bad);
    }
  }
}

TEST_F(Formatting, ParsesToTheLimits) {
  // The stop index counts the leading blanks. The comma is no separator in en_US, so reading ends
  // after "12".
  EXPECT_EQ(ParseDoubleLocale(u"  12,5").stop, 4u);
  // A second separator makes the whole result 0, not 2.5.
  EXPECT_EQ(ParseDoubleAnySeparator(u"2.5.1"), 0);
  // Values out of range become infinity or zero and are not refused, even when the exponent itself
  // exceeds 64 bits.
  EXPECT_EQ(TryParseDouble(u"1e99999999999999999999"), INFINITY);
  EXPECT_EQ(TryParseDouble(u"1e-999"), 0);
  // These zeros spell a plain 0, so it is the length alone that is refused.
  EXPECT_EQ(TryParseDouble(std::u16string(2048, u'0')), std::nullopt);
  // Decimal digits of other scripts count too: the Arabic two after the 4 gives -42.
  EXPECT_EQ(TextToInt64(u" -4٢x"), -42);
  // TextToInt64 wraps modulo 2^64, so 2^64 + 1 gives 1. The clamped form stops at the limits.
  EXPECT_EQ(TextToInt64(u"18446744073709551617"), 1);
  EXPECT_EQ(TextToInt64Clamped(u" -4٢x"), -42);
  EXPECT_EQ(TextToInt64Clamped(u"9223372036854775807"), INT64_MAX);
  EXPECT_EQ(TextToInt64Clamped(u"9223372036854775808"), INT64_MAX);
  EXPECT_EQ(TextToInt64Clamped(u"18446744073709551617"), INT64_MAX);
  EXPECT_EQ(TextToInt64Clamped(u"-9223372036854775808"), INT64_MIN);
  EXPECT_EQ(TextToInt64Clamped(u"-9223372036854775809"), INT64_MIN);
  EXPECT_EQ(TextToInt64Clamped(u"-99999999999999999999999"), INT64_MIN);
}

TEST_F(Formatting, WritesDates) {
  // Weekday and day of the year are not given, so the formatter derives them: 31 + 28 + 7 = 66.
  // The day is a Sunday, which is why %U, with weeks from Sunday, is one ahead of %W.
  const DateParts date = {2010, 3, 7, 0, 5, 9};
  EXPECT_EQ(
      ToUtf8(FormatDate(u"%a %A %b %B %d %#d %H %I %j %m %M %p %S %U %W %w %y %Y %%%q", date)),
      "Sun Sunday Mar March 07 7 00 12 066 03 05 AM 09 10 09 0 10 2010 %");
  EXPECT_EQ(ToUtf8(FormatDate(u"%x", {1904, 2, 29})), "2/29/04");
  // Years before 1582 also follow the Gregorian rules. In the Julian calendar this day would be a
  // Wednesday.
  EXPECT_EQ(ToUtf8(FormatDate(u"%#x", {1500, 1, 1})), "Monday, January 1, 1500");
  const ScopedThreadLocale german("de", "DE");
  EXPECT_EQ(ToUtf8(FormatDate(u"%B", date)), "März");
}

// What the locale's own styles of ICU write for 7 March 2010, 13:05:09, with its digits in ASCII.
// Which patterns a locale has is the ICU data's to say.
std::string InLocaleStyle(const char* locale, icu::DateFormat::EStyle date,
                          icu::DateFormat::EStyle time, bool* own_digits) {
  UErrorCode status = U_ZERO_ERROR;
  const std::unique_ptr<icu::DateFormat> format(
      icu::DateFormat::createDateTimeInstance(date, time, icu::Locale(locale)));
  // Calendar and format both use GMT, so the machine's time zone cannot shift the hour.
  icu::GregorianCalendar calendar(*icu::TimeZone::getGMT(), status);
  calendar.set(2010, UCAL_MARCH, 7, 13, 5, 9);
  format->setTimeZone(*icu::TimeZone::getGMT());
  icu::UnicodeString text;
  format->format(calendar.getTime(status), text);
  EXPECT_TRUE(U_SUCCESS(status));
  std::u16string units(ViewOf(text));
  for (char16_t& unit : units) {
    // Only digits beyond ASCII are replaced: U+0667 has the value 7 and becomes '7'. The flag is
    // never cleared here, so the caller starts it at false and can collect it over several calls.
    if (!u_isdigit(unit) || unit <= u'9') continue;
    *own_digits = true;
    unit = static_cast<char16_t>(u'0' + u_charDigitValue(unit));
  }
  return ToUtf8(units);
}

TEST_F(Formatting, WritesTheLocalesDateStylesWithAsciiDigits) {
  using enum icu::DateFormat::EStyle;
  for (const auto& [language, country] : {std::pair{"de", "DE"}, {"ar", "EG"}, {"fa", "IR"}}) {
    // The default calendar of fa_IR is the Persian one, which would give another year.
    const std::string locale = std::string(language) + "_" + country + "@calendar=gregorian";
    bool own_digits = false;
    const std::string expected = "07|" + InLocaleStyle(locale.c_str(), kShort, kNone, &own_digits) +
                                 "|" + InLocaleStyle(locale.c_str(), kNone, kMedium, &own_digits) +
                                 "|" + InLocaleStyle(locale.c_str(), kShort, kMedium, &own_digits);
    // Makes sure that the Arabic and Persian cases really had digits to replace. Otherwise the
    // comparison below would prove nothing about them.
    EXPECT_EQ(own_digits, std::string_view(language) != "de") << locale;
    const ScopedThreadLocale scoped(language, country);
    EXPECT_EQ(ToUtf8(FormatDate(u"%d|%x|%X|%c", {2010, 3, 7, 13, 5, 9})), expected) << locale;
  }
}

TEST(OleDate, ConvertsBothWays) {
  // The whole part counts days from 30 December 1899, and the fraction is the time of day by its
  // magnitude, even below zero. So -1.25 is 29 December at 06:00, not 28 December at 18:00. The
  // last two parts are the weekday, with Sunday as 1, and the day of the year.
  const std::pair<double, DateParts> kCases[] = {
      {0, {1899, 12, 30, 0, 0, 0, 7, 364}},     {1.5, {1899, 12, 31, 12, 0, 0, 1, 365}},
      {-1.25, {1899, 12, 29, 6, 0, 0, 6, 363}}, {36585, {2000, 2, 29, 0, 0, 0, 3, 60}},
      {-657434, {100, 1, 1, 0, 0, 0, 6, 1}},
  };
  for (const auto& [date, parts] : kCases) {
    EXPECT_EQ(OleDateFromParts(parts), date);
    EXPECT_EQ(OleDateToParts(date), parts) << date;
  }
  // Times round to whole seconds: 0.999999 of a day is 86399.91 seconds, which becomes midnight of
  // the next day. Below zero the next day is still the later one, so -1.999999 gives day 0.
  EXPECT_EQ(OleDateToParts(2.999999), OleDateToParts(3));
  EXPECT_EQ(OleDateToParts(-1.999999), OleDateToParts(0));
}

TEST(OleDate, RefusesWhatIsNoDate) {
  // Month 257 would pass as January if it were cut to eight bits.
  for (const DateParts& parts : std::initializer_list<DateParts>{
           {1900, 2, 29}, {10000, 1, 1}, {2000, 257, 1}, {2000, 1, 0}, {2000, 1, 1, 24}, {-1}}) {
    EXPECT_EQ(OleDateFromParts(parts), std::nullopt);
  }
  // The first is one day before the earliest date. The second lies on the last day of 9999 but
  // rounds up to midnight in the year 10000.
  for (const double date : {-657435.0, 2958465.9999999, 1e300, std::nan("")}) {
    EXPECT_EQ(OleDateToParts(date), std::nullopt);
  }
}

TEST(OleDate, ReadsTextInTheLocalesOrder) {
  constexpr LCID kEnglish = 0x409, kGerman = 0x407, kJapanese = 0x411;
  // All-number dates follow the locale's order, except that a four-digit year in front reads the
  // same everywhere. English month names work in German too, and 12 AM adds no fraction.
  const std::pair<std::u16string_view, LCID> kSeventhOfMarch[] = {
      {u"3/7/2010", kEnglish},      {u"7.3.10", kGerman},       {u"10/3/7", kJapanese},
      {u"2010-03-07", kGerman},     {u"7. märz 2010", kGerman}, {u"March 7, 2010", kGerman},
      {u"7-Mar-10 12 AM", kEnglish}};
  for (const auto& [text, locale] : kSeventhOfMarch) {
    EXPECT_EQ(ParseOleDate(text, locale), 40244) << ToUtf8(text);
  }
  EXPECT_EQ(ParseOleDate(u"3/7/2010 6:00:00 pm", kEnglish), 40244.75);
  // A time alone falls on day 0, so only the fraction 6 / 24 remains.
  EXPECT_EQ(ParseOleDate(u"6:00", LOCALE_USER_DEFAULT), 0.25);
  for (const auto* bad :
       {u"", u"soon", u"12", u"2/30/2010", u"1/1/10000", u"1/1/2010 24:00", u":1"}) {
    EXPECT_EQ(ParseOleDate(bad, kEnglish), std::nullopt) << ToUtf8(bad);
  }
}

}  // namespace
}  // namespace jvx
