/*
 * Checks the string class and the text functions below it: case mapping, comparison, tokens and
 * code page conversion. Much of this depends on the thread's locale, so tests set one where it
 * matters, often Turkish, to show which functions follow it and which do not. Many expected values
 * turn on UTF-16 units versus characters, since a surrogate pair must never be split, or on room
 * for a terminator.
 */
#include <gmock/gmock.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <array>
#include <thread>
#include <vector>

#include "base/exception.h"
#include "base/text/case_mapping.h"
#include "base/text/code_page.h"
#include "base/text/compare.h"
#include "base/text/string.h"
#include "base/text/tokens.h"
#include "tests/base/scoped_locale.h"

namespace jvx {
namespace {

using namespace std::string_view_literals;
using testing::ElementsAre;

TEST(String, SharesUntilWritten) {
  const CStString first(u"abc");
  CStString second = first.Left(3);
  // Equal pointers show that taking the whole text copies nothing. The write below must then give
  // second its own storage and leave first alone.
  EXPECT_EQ(second.GetString(), first.GetString());
  EXPECT_EQ(second.ReplaceChar(u'b', u'x'), 1);
  EXPECT_EQ(second.view(), u"axc");
  EXPECT_EQ(first.Concat(u"d").view(), u"abcd");
  EXPECT_EQ(first.view(), u"abc");
  EXPECT_EQ(*CStString().GetString(), 0);
}

TEST(String, CountsAPairAsOneCharacter) {
  // Four characters in five units: indexes and lengths count the pair once.
  CStString text(u"a😀b+");
  EXPECT_EQ(text.GetLength(), 4);
  EXPECT_EQ(text.GetAt(2), u'b');
  // The index just past the end gives 0 and does not throw.
  EXPECT_EQ(text.GetAt(4), 0);
  EXPECT_EQ(text.FindChar(u'b'), 2);
  // DE00 is the second half of the pair and is not found on its own.
  EXPECT_EQ(text.FindChar(0xDE00), CStString::kNotFound);
  EXPECT_EQ(text.Find(u"b", 3), CStString::kNotFound);
  EXPECT_EQ(text.FindOperator(), 3);
  // A negative start counts as 0, and a count past the end stops there.
  EXPECT_EQ(text.Mid(-3, 2).view(), u"a😀");
  EXPECT_EQ(text.Mid(2, 100).view(), u"b+");
  EXPECT_EQ(text.Right(3).view(), u"😀b+");
  EXPECT_EQ(text.InsertSpace(2), 5);
  // Removes the first two characters, three units in all, and returns the new length.
  EXPECT_EQ(text.Delete(2), 3);
  EXPECT_EQ(text.view(), u" b+");
  EXPECT_THROW(text.AssignCharsN(u"😀", 2), CMemoryException);
}

TEST(String, TakesArgumentsThatPointIntoItself) {
  CStString text(u"0123456789");
  // The arguments below are views into the buffer being changed, so they must be read before it is
  // overwritten or released. The text goes from twenty digits to "789", then to "789-789".
  // Replacing "78" with "9-789" twice gives the result.
  text += text;
  text = text.view().substr(17);
  text.Format(u"%s-%s", text, text.GetString());
  EXPECT_EQ(text.Replace(text.view().substr(0, 2), text.view().substr(2)), 2);
  EXPECT_EQ(text.view(), u"9-7899-9-7899");
}

TEST(String, ReplacesTrimsAndFollowsAGrowingCaseMapping) {
  CStString text(u"\t aaaß\x1E\t ");
  // Removes blanks only and stops at the tab. The general trims below take the tab as well but
  // keep 1E.
  text.TrimRightSpaces();
  EXPECT_TRUE(text.view().ends_with(u'\t'));
  text.TrimLeft();
  text.TrimRight();
  // Matches do not overlap, so "aaa" holds one and leaves "ba".
  EXPECT_EQ(text.Replace(u"aa", u"b"), 1);
  text.MakeUpper();
  // ß became two units, and the appended text must follow the new length, not the old one.
  EXPECT_EQ(text.Concat(u"!").view(), u"BASS\x1E!");
}

TEST(ThreadLocale, BelongsToOneThreadAndEndsWithIt) {
  // A snapshot: this thread's names must still equal it after the others have run.
  // NOLINTNEXTLINE(performance-unnecessary-copy-initialization)
  const LocaleNames initial = GetThreadLocaleNames();
  std::thread([] {
    // An unknown code page name does not fail the call: the language's own code page is used, in
    // which byte C6 is Ж.
    ASSERT_TRUE(SetThreadLocaleNames(u"ru", u"RU", u"no such code page"));
    EXPECT_EQ(GetThreadLocaleId(), 0x419u);
    EXPECT_EQ(NarrowCharToWide('\xC6'), u'Ж');
  }).join();
  // A thread started later gets the initial names, not those that the first thread set.
  std::thread([&] { EXPECT_EQ(GetThreadLocaleNames(), initial); }).join();
  EXPECT_EQ(GetThreadLocaleNames(), initial);

  EXPECT_EQ(DeriveCodePageName("zh_TW"), "windows-950");
  EXPECT_EQ(DeriveCodePageName("hi_IN"), "windows-1252");
}

TEST(CaseMapping, FollowsTheLocale) {
  // The characters right after z and right before a must stay as they are.
  EXPECT_EQ(ToUpper(u"iz`{"), u"IZ`{");
  EXPECT_EQ(ToTitle(u"mAIN street"), u"Main Street");
  const ScopedThreadLocale turkish("tr", "TR");
  EXPECT_EQ(ToUpper(u"i"), u"İ");
  EXPECT_EQ(ToLower(u"I"), u"ı");
  // The invariant functions and EqualsNoCase ignore the Turkish rules for i.
  EXPECT_EQ(ToUpperInvariant(u"i"), u"I");
  EXPECT_EQ(ToUpperInvariant(u"az`{@["), u"AZ`{@[");
  EXPECT_EQ(ToUpperInvariant(u"straße"), u"STRASSE");
  EXPECT_TRUE(EqualsNoCase(u"i", u"I"));
}

TEST(CaseMapping, UpperCasesEveryAsciiUnitAsTheRootLocaleDoes) {
  std::u16string ascii;
  // The text starts with unit 0, so its length is passed along and never taken from a terminator.
  for (char16_t unit = 0; unit < 0x80; ++unit) ascii += unit;
  icu::UnicodeString expected(ascii.data(), static_cast<int32_t>(ascii.size()));
  expected.toUpper(icu::Locale::getRoot());
  const ScopedThreadLocale turkish("tr", "TR");
  EXPECT_EQ(ToUpperInvariant(ascii),
            std::u16string_view(expected.getBuffer(), static_cast<size_t>(expected.length())));
}

TEST(CaseMapping, StaysInsideItsBuffer) {
  // Room for two units and a terminator. The result counts, not the input: "aß" would become
  // "ASS".
  std::array<char16_t, 3> buffer;
  EXPECT_EQ(ToLowerBuffer(buffer, u"AB"), u"ab");
  EXPECT_EQ(ToUpperBuffer(buffer, u"abc"), std::nullopt);
  EXPECT_EQ(ToUpperBuffer(buffer, u"aß"), std::nullopt);
  std::u16string text = u"ßa";
  // The text keeps its length, so of "SSA" only two units remain.
  UpperCaseInPlace(text);
  EXPECT_EQ(text, u"SS");
}

TEST(Compare, FoldsCaseAndCollates) {
  // Folding may change the length, as ß equals SS. Path comparison below works unit by unit and
  // keeps them apart.
  EXPECT_EQ(CompareNoCase(u"Straße", u"STRASSE"), 0);
  // Folding goes to lower case: the underscore, 5F, sorts before a, 61, though it follows A, 41.
  EXPECT_LT(CompareNoCase(u"_", u"A"), 0);
  EXPECT_LT(CompareNoCase(u"ab", u"ABä"), 0);
  EXPECT_EQ(CompareNoCaseN(u"SHAPE_1", u"shaped", 5), 0);
  EXPECT_GT(CompareNoCaseN(u"shape", u"shap", 5), 0);
  EXPECT_TRUE(PathsEqualNoCase(u"Z:\\Ä", u"z:\\ä"));
  EXPECT_FALSE(PathsEqualNoCase(u"ß", u"SS"));

  const ScopedThreadLocale german("de", "DE");
  EXPECT_EQ(CompareNoCaseNarrow("\xC4", "\xE4"), 0);
  EXPECT_EQ(CollateCompare(u"a", u"A"), 0);
  EXPECT_EQ(CollateCompare({}, u"a"), -1);
  // German sorts ä with a, while Swedish has it as a letter of its own after z.
  EXPECT_EQ(CollateCompare(u"ä", u"z"), -1);
  const ScopedThreadLocale swedish("sv", "SE");
  EXPECT_EQ(CollateCompare(u"ä", u"z"), 1);
}

TEST(Tokens, SkipRunsOfDelimitersAndComparePairsWhole) {
  // 😁 and the delimiter 😀 share their first surrogate, so a search by units would cut the token
  // apart.
  std::u16string_view rest = u",a,,😁😀b,";
  std::vector<std::u16string_view> tokens;
  while (const auto token = TokenizeNext(rest, u",😀")) tokens.push_back(*token);
  EXPECT_THAT(tokens, ElementsAre(u"a", u"😁", u"b"));
}

TEST(Tokens, AClusterIsACharacterWithTheMarksThatFollowIt) {
  // The expected numbers are UTF-16 units, so a pair counts as 2.
  const std::pair<std::u16string_view, size_t> kCases[] = {
      {u"", 0},
      {u"e\u0301\u0302x", 3},  // two non-spacing marks
      {u"a\u00B4", 2},         // a modifier symbol
      {u"\u0301\u0301", 2},    // a mark that starts the text takes the next one along
      {u"😀\u0301", 2},         // a pair stands alone
      {u"\r\n", 1},
      {u"\t\u0301", 1},      // a control
      {u"\u200D\u0301", 1},  // a format character
      {u"a\u200D", 1},
      {u"a\u2028", 1},  // a line separator
      {u"\xD83Dx", 1},  // a lone surrogate
      {u"a\xDE00", 1},
  };
  for (size_t i = 0; i < std::size(kCases); ++i) {
    EXPECT_EQ(NextCharCluster(kCases[i].first), kCases[i].second) << i;
  }
}

// Bytes in an encoding, and the text that they give.
struct CodePageCase {
  uint32_t code;
  std::string_view bytes;
  std::u16string_view text;
};

TEST(CodePage, ConvertsEveryKindOfEncoding) {
  // Malformed UTF-8 gives one question mark for each byte under the packed code, but U+FFFD under
  // 65001, where the A survives. An odd byte at the end of UTF-16 is dropped. The 7 added to code
  // page 437 does not change the encoding chosen.
  const CodePageCase kCases[] = {
      {kPackedUtf8, "a\0b"sv, u"a\0b"sv},
      {kPackedUtf8, "\xC3\xA4", u"ä"},
      {kPackedUtf8, "\xC3\x41", u"??"},
      {kPackedUtf8, {}, u""},
      {kPackedUtf16Be, "\0A\x20\xAC!"sv, u"A€"},
      {kPackedUtf16Le, "\xAC\x20", u"€"},
      {kPackedUtf32Be, "\0\1\xF6\0"sv, u"😀"},
      {kPackedUtf32Le, "A\0\0\0"sv, u"A"},
      {kPackedUtf32Le, "AAAA", u"?"},
      {PackCodePage(1252), "\x80\xE4", u"€ä"},
      {PackCodePage(437) | 7, "\x84", u"ä"},
      {PackCodePage(932), "\x93\x8C", u"東"},
      {PackCodePage(932), {}, u""},
      {PackCodePage(50221), "\x1B$BEl\x1B(Ba", u"東a"},
      {PackCodePage(65001), "\xC3\x41", u"\uFFFDA"},
  };
  for (const auto& [code, bytes, text] : kCases) {
    const CodePageConverter converter(code);
    EXPECT_EQ(converter.ToUnicode(bytes), text) << code;
    if (!text.starts_with(u'?')) {
      // The measured length includes the terminator.
      EXPECT_EQ(converter.MeasureUnicodeLength(bytes), text.size() + 1) << code;
    }
  }
}

TEST(CodePage, ReadsATextUpToItsTerminator) {
  const CodePageCase kCases[] = {
      {PackCodePage(1252), "\xE4\x62\0\x80"sv, u"äb"},
      {PackCodePage(1252), "\0\xE4"sv, u""},
      {PackCodePage(1252), "\x80\xE4", u"€ä"},
      {PackCodePage(932), "\x93\x8C\0\x93\x8C"sv, u"東"},
      {kPackedUtf8, "\xC3\xA4\0a"sv, u"ä"},
      {kPackedUtf16Le, "a\0\0\0b\0"sv, u"a"},
  };
  for (const auto& [code, bytes, text] : kCases) {
    std::array<char16_t, 8> target;
    // The filler shows that the terminator was really written and not left over from zeroed
    // memory.
    target.fill(u'x');
    const std::u16string_view read = CodePageConverter(code).ToUnicodeToTerminator(bytes, target);
    // Reading ends at the first zero character, which is two bytes in UTF-16, or at the end of the
    // bytes if there is none.
    EXPECT_EQ(read, text) << code;
    EXPECT_EQ(read.data(), target.data()) << code;
    EXPECT_EQ(target[text.size()], u'\0') << code;
  }
}

TEST(CodePage, OpensAllKnownNumbersAndKeepsTheFirst) {
  int known = 0;
  for (uint32_t number = 0; number <= UINT16_MAX; ++number) {
    known += CodePageConverter().SetEncoding(PackCodePage(number));
  }
  EXPECT_EQ(known, 51);
  EXPECT_THROW(CodePageConverter(0x6FF), CNotSupportedException);

  // The second call reports success but does not switch: C3 A4 is still read as UTF-8 and gives
  // one ä, where 1252 would give two characters.
  CodePageConverter converter(kPackedUtf8);
  EXPECT_TRUE(converter.SetEncoding(PackCodePage(1252)));
  EXPECT_EQ(converter.ToUnicode("\xC3\xA4"), u"ä");
}

TEST(CodePage, CutsBetweenCharacters) {
  const struct {
    uint32_t code;
    std::string_view bytes;
    std::u16string_view start;
  } kCases[] = {
      {kPackedUtf16Le, AsChars("a\0b\0c\0d"), u"ab"},
      {kPackedUtf16Le, "a\0e\0\x01\x03"sv, u"a"},
      {kPackedUtf16Be, "\0a\xD8\x3D\xDE\0"sv, u"a"},
      {kPackedUtf8, "a😀", u"a"},
      {PackCodePage(65001), "a😀", u"a"},
      {PackCodePage(1252), "abc", u"ab"},
  };
  for (const auto& [code, bytes, start] : kCases) {
    // Room for two units and a terminator. A pair that would lose its second half is left out
    // whole, and so is a letter whose combining mark would not fit.
    std::array<char16_t, 3> target;
    const Conversion result = CodePageConverter(code).ToUnicode(bytes, target);
    EXPECT_EQ(result.status, ConversionStatus::kTooSmall) << code;
    EXPECT_EQ(result.size, start.size()) << code;
    // The comparison reads up to the terminator, so it also shows that a cut text is terminated.
    EXPECT_EQ(target.data(), start) << code;
  }
}

TEST(NamedConverter, FallsBackOnTheThreadsCodePage) {
  const ScopedThreadLocale greek("el", "GR");
  CStlocConv converter("utf-8");
  EXPECT_EQ(converter.FromUChars(u"α"), "\xCE\xB1");
  // A failed change does not keep UTF-8. The converter moves to the thread's Greek code page,
  // where α is the single byte E1.
  EXPECT_FALSE(converter.SetEncoding("no such code page"));
  EXPECT_EQ(converter.FromUChars(u"α"), "\xE1");
  EXPECT_EQ(converter.ToUChars("\xE1"), u"α");
}

}  // namespace
}  // namespace jvx
