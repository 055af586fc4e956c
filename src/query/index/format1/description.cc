/*
 * Turns the index section of a description file into lists of field indexes and named indexes. The
 * lines of the section only show which indexes exist; their values are then read back by key.
 */
#include "query/index/format1/description.h"

#include <limits>

#include "base/config/profile.h"
#include "base/exception.h"
#include "base/text/compare.h"
#include "base/text/number_text.h"
#include "base/text/tokens.h"

namespace jvx {
namespace {

constexpr std::u16string_view kSection = u"Index";
constexpr std::u16string_view kField = u"Field";
constexpr std::u16string_view kPath = u"Path";

// A key with one of these values counts as absent.
constexpr std::u16string_view kAbsentText = u"ABCBA";
constexpr int32_t kAbsentNumber = 12321;

bool StartsWithNoCase(std::u16string_view text, std::u16string_view prefix) {
  return EqualsNoCase(text.substr(0, prefix.size()), prefix);
}

std::u16string ReadRequiredText(std::u16string_view file, std::u16string_view key) {
  std::u16string text = ReadProfileString(file, kSection, key, kAbsentText);
  ThrowNotSupportedIfFalse(text != kAbsentText);
  return text;
}

// A key that is present but has an empty value gets the default as well.
int32_t ReadNumber(std::u16string_view file, std::u16string_view key, int32_t default_number) {
  const std::u16string text = ReadProfileString(file, kSection, key);
  return text.empty() ? default_number : TextToInt32(text);
}

// For field 3 this reads Field3Encoder, Field3Path and Field3Separated. The first two are required
// and throw when absent; the last defaults to 0, which means not separated.
CFldIndexDesc ReadFieldIndex(std::u16string_view file, uint32_t field) {
  const std::u16string key = std::u16string(kField) + IntegerToText(field);
  const int32_t encoder_code = ReadNumber(file, key + u"Encoder", kAbsentNumber);
  ThrowNotSupportedIfFalse(encoder_code != kAbsentNumber);
  return {.path = ReadRequiredText(file, key + std::u16string(kPath)),
          .encoder_code = static_cast<uint32_t>(encoder_code),
          .field = field,
          .separated = ReadNumber(file, key + u"Separated", 0) != 0};
}

// Only a path line creates a field index, so its encoder and separated lines add nothing by
// themselves. Field3Path=... splits into Field, the digits 3 and a rest that starts with Path. Any
// other line that starts with Field, in whatever case, is passed over and never becomes a named
// index.
void ParseIndexEntry(std::u16string_view file, std::u16string_view line, IndexDescriptions& found) {
  constexpr size_t kMaxDigits = 20;
  if (StartsWithNoCase(line, kField)) {
    line.remove_prefix(kField.size());
    const std::u16string_view digits = line.substr(0, line.find_first_not_of(u"0123456789"));
    ThrowNotSupportedIfFalse(digits.size() <= kMaxDigits);
    if (StartsWithNoCase(line.substr(digits.size()), kPath)) {
      found.field_indexes.push_back(ReadFieldIndex(file, TextToInt32(digits)));
    }
  } else if (const size_t end = line.find_first_of(u" ="); end != line.npos) {
    // The name ends at the first blank or equals sign and so can contain neither. A line without
    // both is ignored.
    const std::u16string_view name = line.substr(0, end);
    found.named_indexes.push_back({std::u16string(name), ReadRequiredText(file, name)});
  }
}

}  // namespace

IndexDescriptions ReadIndexDescriptions(std::u16string_view path) {
  // The largest size there is, so that the limit does not cut a section short.
  constexpr size_t kWholeSection = std::numeric_limits<size_t>::max();
  IndexDescriptions found;
  for (const std::u16string& line : ReadProfileSection(path, kSection, kWholeSection)) {
    ParseIndexEntry(path, Trim(line), found);
  }
  return found;
}

}  // namespace jvx
