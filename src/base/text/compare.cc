#include "base/text/compare.h"

#include <unicode/ustring.h>

#include <algorithm>

#include "base/text/locale_record.h"
#include "base/utf16.h"
#include "platform/locale.h"

namespace jvx {
namespace {

int CompareFolded(std::u16string_view a, std::u16string_view b) {
  UErrorCode status = U_ZERO_ERROR;
  const int order = u_strCaseCompare(a.data(), IcuLength(a.size()), b.data(), IcuLength(b.size()),
                                     U_FOLD_CASE_DEFAULT, &status);
  ThrowIfIcuFailed(status);
  return order;
}

const icu::Collator& ThreadCollator() {
  ThreadLocaleRecord& record = GetThreadLocaleRecord();
  if (!record.collator) {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::Collator> collator(icu::Collator::createInstance(record.locale, status));
    ThrowIfIcuFailed(status);
    collator->setStrength(icu::Collator::SECONDARY);
    record.collator = std::move(collator);
  }
  return *record.collator;
}

}  // namespace

int CompareNoCase(std::u16string_view a, std::u16string_view b) {
  // Folding needs no context, so ICU can take over at the first unit outside ASCII.
  const size_t common = std::min(a.size(), b.size());
  for (size_t i = 0; i < common; ++i) {
    if (!IsAscii(a[i] | b[i])) return CompareFolded(a.substr(i), b.substr(i));
    if (const int order = AsciiLower(a[i]) - AsciiLower(b[i])) return order;
  }
  return (a.size() > common) - (b.size() > common);
}

int CompareNoCaseN(std::u16string_view a, std::u16string_view b, size_t count) {
  const size_t units = std::max(UnitsForCodePoints(a, count), UnitsForCodePoints(b, count));
  return CompareNoCase(a.substr(0, units), b.substr(0, units));
}

int CompareNoCaseNarrow(std::string_view a, std::string_view b) {
  const CStlocConv& converter = GetThreadConverter();
  return CompareNoCase(converter.ToUChars(a), converter.ToUChars(b));
}

int CollateCompare(std::u16string_view a, std::u16string_view b) {
  UErrorCode status = U_ZERO_ERROR;
  const UCollationResult order = ThreadCollator().compare(a.data(), IcuLength(a.size()), b.data(),
                                                          IcuLength(b.size()), status);
  ThrowIfIcuFailed(status);
  return order;
}

bool PathsEqualNoCase(std::u16string_view a, std::u16string_view b) { return lstrcmpiW(a, b) == 0; }

}  // namespace jvx
