/*
 * Produces the final text of a field in up to four steps: set up once, read the text or digits,
 * map the case, then cut or pad. Each step hands on a view, either of its own buffer or of the one
 * it was given, so text that needs no change is not copied between steps. The views last only
 * until the next fill reuses the buffers. A fill returns false only when SetUp fails; a null value
 * is a successful fill.
 */
#include "storage/field/text_format.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>

#include "base/text/case_mapping.h"
#include "base/text/tokens.h"
#include "storage/codec/limits.h"
#include "storage/field/fill.h"

namespace jvx {
namespace {

// Padding makes every value as long as its field, at up to four bytes a character.
constexpr size_t kMaxFieldLength = kMaxValueBytes / 4;

// The size of one code unit, which ReadShortText takes as the length of a short text when the
// parameters give none.
uint32_t CodeUnitBytes(uint32_t code_page) {
  if (code_page == kPackedUtf16Be || code_page == kPackedUtf16Le) return 2;
  if (code_page == kPackedUtf32Be || code_page == kPackedUtf32Le) return 4;
  return 1;
}

// `map` is one of the case mappings into a buffer, and `text` lies outside `target`.
void AppendMapped(std::u16string& target, std::u16string_view text, auto map) {
  // Full case mapping can turn one unit into three, as with the ligature U+FB03, whose upper case
  // is "FFI". The target is first grown for that worst case and a terminator, seven units for a
  // text of two, then shrunk to what was written.
  constexpr size_t kMostUnitsForOne = 3;
  const size_t start = target.size();
  target.resize(start + kMostUnitsForOne * text.size() + 1);
  if (const auto mapped = map(std::span(target).subspan(start), text)) {
    target.resize(start + mapped->size());
  } else {
    // If the mapping fails, the unmapped text replaces the reserved tail, and what was in the
    // target before it stays.
    target.replace(start, std::u16string::npos, text);
  }
}

}  // namespace

bool CFieldFormatString2::FillChar64(FieldBytes bytes, CChar64TypeImpl& holder) {
  return Fill(bytes, holder);
}

bool CFieldFormatString2::FillString(FieldBytes bytes, CStringTypeImpl& holder) {
  if (!set_up_ && !SetUp()) return false;
  // Converted straight into the holder's buffer; a step that moves the text elsewhere is copied.
  const std::span<char16_t> buffer = holder.GetBuffer(bytes.size());
  const auto text = ReadText(bytes, buffer);
  if (!text) {
    holder.SetNull();
    return true;
  }
  const std::u16string_view fitted = FitToLength(MapCase(*text));
  // The same address means that no step moved the text, though it may have been cut, so only its
  // length is left to commit.
  if (fitted.data() == buffer.data()) {
    holder.CommitText(fitted.size());
  } else {
    holder.SetText(fitted);
  }
  return true;
}

template <typename Holder>
bool CFieldFormatString2::Fill(FieldBytes bytes, Holder& holder) {
  if (!set_up_ && !SetUp()) return false;
  if (const auto text = ReadText(bytes)) {
    holder.SetText(FitToLength(MapCase(*text)));
  } else {
    holder.SetNull();
  }
  return true;
}

// Runs on the first fill. After a failure set_up_ stays false, so the next fill tries again. The
// reader must be open before ReadShortText is called, and the null text and pad are copied into
// strings because the next read overwrites the reader's buffer.
bool CFieldFormatString2::SetUp() {
  if (params_.max_length > kMaxFieldLength || !reader_.Open()) return false;
  // In integer mode the null value is compared as a number in ReadDigits instead.
  if (params_.null_value && !params_.integer_mode) null_text_ = ReadShortText(*params_.null_value);
  if (params_.pad_mode == PadMode::kRight || params_.pad_mode == PadMode::kLeft) {
    const uint32_t pad = params_.pad_mode == PadMode::kRight ? params_.right_pad : params_.left_pad;
    pad_ = CutToCodePoints(ReadShortText(pad), 1);
  }
  set_up_ = true;
  return true;
}

// Decodes a text packed into a 32-bit parameter, taking its bytes in memory order. The size is
// capped at the four bytes there are.
std::u16string_view CFieldFormatString2::ReadShortText(uint32_t stored) {
  const auto bytes = std::bit_cast<std::array<uint8_t, sizeof stored>>(stored);
  const size_t size = params_.short_text_bytes.value_or(CodeUnitBytes(reader_.code_page()));
  return reader_.Read(std::span(bytes).first(std::min(size, bytes.size())));
}

// The number is printed as signed, so 0xFFFFFFFF gives "-1". The array holds the longest case,
// eleven characters.
std::optional<std::u16string_view> CFieldFormatString2::ReadDigits(FieldBytes bytes) {
  const auto number = UnlessNull(LeadingNumber<uint32_t>(bytes), params_.null_value);
  if (!number) return std::nullopt;
  char digits[sizeof "-2147483648"];
  char* end = std::to_chars(digits, std::end(digits), static_cast<int32_t>(*number)).ptr;
  digits_.resize(end - digits);
  std::copy(digits, end, digits_.begin());
  return digits_;
}

std::u16string_view CFieldFormatString2::MappedCase(std::u16string_view text) {
  mapped_.clear();
  switch (params_.case_mode) {
    case CaseMode::kUpper:
      AppendMapped(mapped_, text, ToUpperBuffer);
      break;
    case CaseMode::kLower:
      AppendMapped(mapped_, text, ToLowerBuffer);
      break;
    // The first cluster and the rest are mapped separately and appended in turn: "hELLO" becomes
    // "Hello". MapCase sends no empty text here, so there is a first cluster.
    case CaseMode::kSentence: {
      const size_t first = NextCharCluster(text);
      AppendMapped(mapped_, text.substr(0, first), ToTitleBuffer);
      AppendMapped(mapped_, text.substr(first), ToLowerBuffer);
      break;
    }
    case CaseMode::kTitle:
      AppendMapped(mapped_, text, ToTitleBuffer);
      break;
    // The mode may come from stored bits, so one that is not listed leaves the text as it is.
    default:
      return text;
  }
  return mapped_;
}

// Walks the clusters until the text or the length runs out; `missing` is then the room left. With
// a length of 5 and the pad "*", "abc" leaves 2 and becomes "abc**" when padded on the right,
// while "abcdefg" leaves 0 and is cut to "abcde", unless cut_to_length_ is off.
std::u16string_view CFieldFormatString2::FittedToLength(std::u16string_view text) {
  size_t units = 0;
  uint32_t missing = params_.max_length;
  for (; missing > 0 && units < text.size(); --missing) {
    units += NextCharCluster(text.substr(units));
  }
  if (missing == 0 || pad_.empty()) return cut_to_length_ ? text.substr(0, units) : text;

  padded_.clear();
  if (params_.pad_mode == PadMode::kRight) padded_ += text;
  for (; missing > 0; --missing) padded_ += pad_;
  if (params_.pad_mode == PadMode::kLeft) padded_ += text;
  return padded_;
}

}  // namespace jvx
