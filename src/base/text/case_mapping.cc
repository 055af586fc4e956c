#include "base/text/case_mapping.h"

#include <unicode/unistr.h>

#include <algorithm>

#include "base/text/locale_record.h"
#include "base/utf16.h"

namespace jvx {
namespace {

enum class Case { kLower, kUpper, kTitle };

// True when MapAscii gives what ICU would.
bool MapsAsAscii(std::u16string_view text, Case to) {
  return to != Case::kTitle && std::all_of(text.begin(), text.end(), IsAscii) &&
         !GetThreadLocaleRecord().has_dotless_i;
}

void MapAscii(std::span<char16_t> text, Case to) {
  constexpr char16_t kCaseBit = u'a' ^ u'A';
  const char16_t first = to == Case::kUpper ? u'a' : u'A';
  const char16_t last = to == Case::kUpper ? u'z' : u'Z';
  for (char16_t& unit : text) {
    if (unit >= first && unit <= last) unit ^= kCaseBit;
  }
}

// The result keeps a short text inside itself, without allocating.
icu::UnicodeString MapWithIcu(std::u16string_view text, Case to, const icu::Locale& locale) {
  icu::UnicodeString mapped(text.data(), IcuLength(text.size()));
  switch (to) {
    case Case::kLower:
      mapped.toLower(locale);
      break;
    case Case::kUpper:
      mapped.toUpper(locale);
      break;
    case Case::kTitle:
      mapped.toTitle(nullptr, locale);
      break;
  }
  ThrowMemoryExceptionIfFalse(!mapped.isBogus());
  return mapped;
}

icu::UnicodeString MapWithIcu(std::u16string_view text, Case to) {
  return MapWithIcu(text, to, GetThreadLocaleRecord().locale);
}

std::u16string Map(std::u16string_view text, Case to) {
  if (!MapsAsAscii(text, to)) return std::u16string(ViewOf(MapWithIcu(text, to)));
  std::u16string mapped(text);
  MapAscii(mapped, to);
  return mapped;
}

std::optional<std::u16string_view> MapInto(std::span<char16_t> target, std::u16string_view source,
                                           Case to) {
  size_t size = source.size();
  if (MapsAsAscii(source, to)) {
    MapAscii(target.first(CopyCharsBounded(target, source).size()), to);
  } else {
    const icu::UnicodeString mapped = MapWithIcu(source, to);
    CopyCharsBounded(target, ViewOf(mapped));
    size = ViewOf(mapped).size();
  }
  if (size >= target.size()) return std::nullopt;
  return std::u16string_view(target.data(), size);
}

}  // namespace

std::u16string ToLower(std::u16string_view text) { return Map(text, Case::kLower); }
std::u16string ToUpper(std::u16string_view text) { return Map(text, Case::kUpper); }
std::u16string ToTitle(std::u16string_view text) { return Map(text, Case::kTitle); }

std::u16string ToUpperInvariant(std::u16string_view text) {
  // Profile lookups upper-case every name they are asked for; ASCII maps alike in every locale
  // but those with a dotless i, and the root locale has none.
  if (std::all_of(text.begin(), text.end(), IsAscii)) {
    std::u16string mapped(text);
    MapAscii(mapped, Case::kUpper);
    return mapped;
  }
  return std::u16string(ViewOf(MapWithIcu(text, Case::kUpper, icu::Locale::getRoot())));
}

std::optional<std::u16string_view> ToLowerBuffer(std::span<char16_t> target,
                                                 std::u16string_view source) {
  return MapInto(target, source, Case::kLower);
}

std::optional<std::u16string_view> ToUpperBuffer(std::span<char16_t> target,
                                                 std::u16string_view source) {
  return MapInto(target, source, Case::kUpper);
}

std::optional<std::u16string_view> ToTitleBuffer(std::span<char16_t> target,
                                                 std::u16string_view source) {
  return MapInto(target, source, Case::kTitle);
}

void UpperCaseInPlace(std::span<char16_t> text) {
  const std::u16string_view source(text.data(), text.size());
  if (MapsAsAscii(source, Case::kUpper)) return MapAscii(text, Case::kUpper);
  const icu::UnicodeString mapped = MapWithIcu(source, Case::kUpper);
  const size_t copied = CutToUnits(ViewOf(mapped), text.size()).copy(text.data(), text.size());
  std::fill(text.begin() + copied, text.end(), u'\0');
}

}  // namespace jvx
