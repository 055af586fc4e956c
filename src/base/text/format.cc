#include "base/text/format.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <limits>

#include "base/exception.h"
#include "base/text/named_converter.h"
#include "base/text/number_text.h"

namespace jvx {
namespace {

enum class SizePrefix { kNone, kShort, kLong, k64Bits };

// One conversion of a format. Its letter is 0 when the format ends inside it.
struct Directive : DoubleFormat {
  SizePrefix size = SizePrefix::kNone;
};

std::u16string PadLeft(std::u16string text, int32_t width, char16_t fill) {
  if (std::cmp_less(text.size(), width)) text.insert(0, width - text.size(), fill);
  return text;
}

// As with a floating-point number without a fraction, the sign stands outside the width.
std::u16string WriteDecimal(uint64_t bits, const Directive& directive) {
  const bool is_signed = directive.conversion != u'u';
  if (directive.size != SizePrefix::k64Bits) {
    bits = is_signed ? int64_t{static_cast<int32_t>(bits)} : static_cast<uint32_t>(bits);
  }
  const bool negative = is_signed && static_cast<int64_t>(bits) < 0;
  std::u16string text = PadLeft(IntegerToText(negative ? 0 - bits : bits), directive.width,
                                directive.zero_padded ? u'0' : u' ');
  if (negative) text.insert(text.find_first_not_of(u' '), 1, u'-');
  return text;
}

std::u16string DigitsInBase(uint64_t value, int base, bool upper_case) {
  std::array<char, std::numeric_limits<uint64_t>::digits / 3 + 1> digits;  // for bases from 8 up
  char* const end = std::to_chars(digits.data(), digits.data() + digits.size(), value, base).ptr;
  std::u16string text(digits.data(), end);
  for (char16_t& digit : text) {
    if (upper_case && !IsDigitChar(digit)) digit -= u'a' - u'A';
  }
  return text;
}

std::u16string WriteBits(uint64_t bits, const Directive& directive) {
  if (directive.size != SizePrefix::k64Bits) bits = static_cast<uint32_t>(bits);
  const char16_t letter = directive.conversion;
  const std::u16string digits = DigitsInBase(bits, letter == u'o' ? 8 : 16, letter == u'X');
  return PadLeft(PadLeft(digits, directive.precision, u'0'), directive.width,
                 directive.zero_padded ? u'0' : u' ');
}

class Formatter {
 public:
  Formatter(std::u16string_view format, std::span<const FormatArgument> arguments)
      : rest_(format), arguments_(arguments) {}

  std::u16string Run() {
    std::u16string text;
    for (size_t percent; (percent = rest_.find(u'%')) != rest_.npos;) {
      text += rest_.substr(0, percent);
      rest_.remove_prefix(percent + 1);
      text += Take(u"%") ? u"%" : Convert(TakeDirective());
    }
    return text += rest_;
  }

 private:
  bool Take(std::u16string_view prefix) {
    if (!rest_.starts_with(prefix)) return false;
    rest_.remove_prefix(prefix.size());
    return true;
  }

  int32_t TakeNumber(int32_t missing) {
    if (Take(u"*")) return static_cast<int32_t>(Next<uint64_t>());
    const size_t digits = std::ranges::find_if_not(rest_, IsDigitChar) - rest_.begin();
    if (digits == 0) return missing;
    const auto number = static_cast<int32_t>(TextToInt64(rest_.substr(0, digits)));
    rest_.remove_prefix(digits);
    return number;
  }

  SizePrefix TakeSizePrefix() {
    if (Take(u"I64") || Take(u"ll")) return SizePrefix::k64Bits;
    if (Take(u"l")) return SizePrefix::kLong;
    if (Take(u"h")) return SizePrefix::kShort;
    if (rest_.find_first_of(u"FLN") == 0) rest_.remove_prefix(1);
    return SizePrefix::kNone;
  }

  Directive TakeDirective() {
    Directive directive;
    for (; rest_.find_first_of(u"-+ 0") == 0; rest_.remove_prefix(1)) {
      if (rest_.front() == u'0') directive.zero_padded = true;
    }
    directive.width = TakeNumber(DoubleFormat::kUnset);
    if (Take(u".")) directive.precision = TakeNumber(0);
    directive.size = TakeSizePrefix();
    directive.conversion = rest_.empty() ? 0 : rest_.front();
    if (!rest_.empty()) rest_.remove_prefix(1);
    return directive;
  }

  std::u16string Convert(const Directive& directive) {
    switch (directive.conversion) {
      case u'd':
      case u'i':
      case u'u':
        return WriteDecimal(Next<uint64_t>(), directive);
      case u'x':
      case u'X':
      case u'o':
        return WriteBits(Next<uint64_t>(), directive);
      case u'e':
      case u'E':
      case u'f':
      case u'g':
      case u'G':
        return FormatDouble(Next<double>(), directive);
      case u's':
      case u'S':
        return WriteText(directive);
      case u'c':
      case u'C':
        return WriteCharacter(directive);
      case u'p':
        return PadLeft(DigitsInBase(reinterpret_cast<uintptr_t>(Next<const void*>()), 16, true),
                       2 * sizeof(void*), u'0');
      case u'n':
        Next<const void*>();
        return {};
      default:
        return {};
    }
  }

  std::u16string WriteText(const Directive& directive) {
    std::u16string text;
    if (NextIs<std::u16string_view>()) {
      text = Next<std::u16string_view>();
    } else if (NextIs<std::string_view>()) {
      text = GetThreadConverter().ToUChars(Next<std::string_view>());
    } else if (Next<const void*>() == nullptr) {
      text = u"(null)";
    } else {
      ThrowIMException(ErrorCode::kBadValue);
    }
    if (directive.precision > 0) text.resize(CutToUnits(text, directive.precision).size());
    return PadLeft(std::move(text), directive.width, u' ');
  }

  std::u16string WriteCharacter(const Directive& directive) {
    const bool is_wide = directive.size == SizePrefix::kLong ||
                         (directive.conversion == u'C' && directive.size != SizePrefix::kShort);
    const uint64_t code = Next<uint64_t>();
    return {is_wide ? static_cast<char16_t>(code) : NarrowCharToWide(static_cast<char>(code))};
  }

  template <typename T>
  bool NextIs() const {
    return !arguments_.empty() && std::holds_alternative<T>(arguments_.front().value);
  }

  template <typename T>
  T Next() {
    if (!NextIs<T>()) ThrowIMException(ErrorCode::kBadValue);
    const T value = std::get<T>(arguments_.front().value);
    arguments_ = arguments_.subspan(1);
    return value;
  }

  std::u16string_view rest_;
  std::span<const FormatArgument> arguments_;
};

}  // namespace

std::u16string FormatV(std::u16string_view format,
                       std::initializer_list<FormatArgument> arguments) {
  return Formatter(format, arguments).Run();
}

}  // namespace jvx
