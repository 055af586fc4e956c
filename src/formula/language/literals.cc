/*
 * Each reader tries one kind of token at the front of the remaining text. It scans ahead first and
 * shortens the caller's view only once the token is complete, so after a failure another reader
 * can try the same place. The tokens hold their own copy of the text. Range checks are done on the
 * digits themselves, before a value can overflow.
 */
#include "formula/language/literals.h"

#include <cstdint>
#include <utility>

#include "base/text/compare.h"
#include "base/text/tokens.h"
#include "base/utf16.h"
#include "formula/language/vocabulary.h"

namespace jvx::QFormulaParser {
namespace {

CToken MakeOperand(TokenCode code, OperandKind kind, std::u16string_view text) {
  return {.role = TokenRole::kOperand,
          .code = code,
          .syntax_class = SyntaxClass::kOperand,
          .kind = kind,
          .text = std::u16string(text)};
}

std::u16string_view TakeFront(std::u16string_view& rest, size_t units) {
  // The shortened view is made before the exchange, which then hands back the old one to cut from:
  // taking 2 units of `12+3` returns `12` and leaves `+3`.
  return std::exchange(rest, rest.substr(units)).substr(0, units);
}

// Where the run of `accepted` units that begins at `start` ends.
size_t EndOfRun(std::u16string_view text, size_t start, bool (*accepted)(char16_t)) {
  while (start < text.size() && accepted(text[start])) ++start;
  // This equals the `start` passed in when nothing was accepted, which callers read as an empty
  // run.
  return start;
}

// Any of the `escapes` directly before a quote makes that quote part of the text.
std::optional<std::u16string> ReadQuoted(std::u16string_view& rest, char16_t quote,
                                         std::u16string_view escapes) {
  if (!rest.starts_with(quote)) return std::nullopt;
  std::u16string text;
  for (size_t at = 1; at < rest.size(); ++at) {
    // The escape is tested before the closing quote because a quote can itself be an escape:
    // 'it''s' would otherwise end after `it`. A backslash before anything else stays in the text.
    if (at + 1 < rest.size() && rest[at + 1] == quote && escapes.find(rest[at]) != escapes.npos) {
      ++at;
    } else if (rest[at] == quote) {
      rest.remove_prefix(at + 1);
      return text;
    }
    text += rest[at];
  }
  // The closing quote is missing, and `rest` has not been touched.
  return std::nullopt;
}

// Reads the parts of a date literal, each after any white space.
struct DateScanner {
  bool Skip(char16_t separator) {
    rest = TrimLeft(rest);
    // White space is gone even when the separator is not there, so a failed Skip may be followed
    // by another attempt at the same place.
    if (!rest.starts_with(separator)) return false;
    rest.remove_prefix(1);
    return true;
  }

  // Each part has 16 signed bits; a number beyond them is no date, not a wrapped one.
  bool Read(int32_t& part, int32_t highest) {
    rest = TrimLeft(rest);
    const std::u16string_view digits = TakeFront(rest, EndOfRun(rest, 0, IsDigitChar));
    int32_t value = 0;
    for (const char16_t digit : digits) {
      value = value * 10 + (digit - u'0');
      // Checking after each digit keeps the sum small: at most 32767 * 10 + 9 = 327679, far inside
      // 32 bits however long the run is.
      if (value > INT16_MAX) return false;
    }
    part = value;
    return !digits.empty() && part <= highest;
  }

  bool ReadDay() {
    return Read(parts.year, INT16_MAX) && parts.year >= 1900 && Skip(u'-') &&
           Read(parts.month, 12) && Skip(u'-') && Read(parts.day, 31);
  }

  bool ReadTime() {
    return Read(parts.hour, 23) && Skip(u':') && Read(parts.minute, 59) && Skip(u':') &&
           Read(parts.second, 59);
  }

  bool ReadQuotedDate() {
    // The time is optional but must be whole. In '2024-3-5 8:30:0' the first Skip meets the 8
    // instead of a quote, and ReadTime goes on from there.
    return Skip(u'\'') && ReadDay() && (Skip(u'\'') || (ReadTime() && Skip(u'\'')));
  }

  std::u16string_view rest;
  DateParts parts = {};
};

}  // namespace

std::optional<CToken> ReadNumber(std::u16string_view& rest) {
  size_t end = EndOfRun(rest, 0, IsDigitChar);
  const bool real = rest.substr(end).starts_with(u'.');
  // Digits may be missing on one side of the point, so `5.` and `.5` are both real. A second point
  // ends the number: `1.2.3` gives up `1.2`.
  if (real) end = EndOfRun(rest, end + 1, IsDigitChar);
  if (end == 0) return std::nullopt;
  return MakeOperand(TokenCode::kConstant, real ? OperandKind::kReal : OperandKind::kInteger,
                     TakeFront(rest, end));
}

bool FitsInteger(std::u16string_view digits, bool negated) {
  constexpr uint64_t kLeastMagnitude = uint64_t{1} << 63;
  uint64_t value = 0;
  for (const char16_t digit : digits) {
    const uint64_t units = digit - u'0';
    // Tested before multiplying, so the value never passes 2^63. After 922337203685477580 the
    // limit for a final 8 is that same number, which passes; for a final 9 it is one less, which
    // fails.
    if (value > (kLeastMagnitude - units) / 10) return false;
    value = value * 10 + units;
  }
  // Only 2^63 itself still depends on the sign.
  return value < kLeastMagnitude || negated;
}

std::optional<CToken> ReadString(std::u16string_view& rest) {
  const std::optional<std::u16string> text = ReadQuoted(rest, u'\'', u"\\'");
  if (!text) return std::nullopt;
  return MakeOperand(TokenCode::kConstant, OperandKind::kText, *text);
}

std::optional<CToken> ReadDate(std::u16string_view& rest) {
  constexpr std::u16string_view kWord = u"date";
  if (rest.size() < kWord.size() || !EqualsNoCase(rest.substr(0, kWord.size()), kWord)) return {};
  // The scanner moves its own view, so a field called `dates` fails at the missing quote and is
  // left whole for ReadName.
  DateScanner scanner = {rest.substr(kWord.size())};
  if (!scanner.ReadQuotedDate()) return std::nullopt;
  CToken token = MakeOperand(TokenCode::kConstant, OperandKind::kDateTime,
                             TakeFront(rest, rest.size() - scanner.rest.size()));
  token.date = MakeDateTime(scanner.parts).integer;
  return token;
}

std::optional<CToken> ReadName(std::u16string_view& rest) {
  // A quoted name is not matched against the functions, so quoting lets a field bear a function's
  // name.
  if (const std::optional<std::u16string> quoted = ReadQuoted(rest, u'"', u"\\")) {
    return MakeOperand(TokenCode::kName, OperandKind::kNone, *quoted);
  }
  const size_t end = EndOfRun(rest, rest.starts_with(u'$') ? 1 : 0, IsNameChar);
  // The test for an empty run comes first, as front() needs at least one unit. Digits may follow
  // but not lead, though `$1` passes because it begins with the sign.
  if (end == 0 || IsDigitChar(rest.front())) return std::nullopt;
  const std::u16string_view name = TakeFront(rest, end);
  if (std::optional<CToken> function = MatchFunction(name)) return function;
  return MakeOperand(TokenCode::kName, OperandKind::kNone, name);
}

}  // namespace jvx::QFormulaParser
