/*
 * Keeps one locale record per thread, with an ICU locale, an open converter and number symbols
 * that belong together. A change builds a whole new record aside and swaps it in only on success,
 * so a failure leaves the old one in force. The first read on a thread builds the default record.
 * A swap destroys the previous record, and with it whatever the getters' references point to.
 */
#include "base/text/thread_locale.h"

#include <unicode/dcfmtsym.h>
#include <unicode/uchar.h>

#include <array>

#include "base/text/conversion.h"
#include "base/text/locale_record.h"
#include "base/thread_variable.h"

namespace jvx {
namespace {

constexpr std::u16string_view kIcuFailure = u"ICU Failure";
constexpr char kFallbackCodePage[] = "windows-1252";

std::unique_ptr<ThreadLocaleRecord>& ThreadRecord() {
  static const CThreadVariable<std::unique_ptr<ThreadLocaleRecord>> kRecords;
  return kRecords.GetInstance();
}

NumberSymbols ReadNumberSymbols(const icu::DecimalFormatSymbols& symbols) {
  using Symbols = icu::DecimalFormatSymbols;
  const auto read = [&symbols](Symbols::ENumberFormatSymbol which) {
    std::u16string symbol(ViewOf(symbols.getSymbol(which)));
    // Right-to-left locales wrap their signs in direction marks, which nobody types.
    std::erase_if(symbol, [](char16_t unit) { return u_charType(unit) == U_FORMAT_CHAR; });
    return symbol;
  };
  return {.decimal = read(Symbols::kDecimalSeparatorSymbol),
          .grouping = read(Symbols::kGroupingSeparatorSymbol),
          .plus = read(Symbols::kPlusSignSymbol),
          .minus = read(Symbols::kMinusSignSymbol),
          .exponent = read(Symbols::kExponentialSymbol),
          .infinity = read(Symbols::kInfinitySymbol),
          .not_a_number = read(Symbols::kNaNSymbol)};
}

// Null when ICU fails.
std::unique_ptr<ThreadLocaleRecord> MakeRecord(const LocaleNames& names) {
  auto record = std::make_unique<ThreadLocaleRecord>();
  icu::Locale& locale = record->locale;  // starts as the default
  std::string code_page;
  if (!names.language.empty()) {
    locale = icu::Locale(names.language.c_str(), names.country.c_str(), names.variant.c_str());
    code_page = names.code_page;
  }
  if (locale.isBogus()) return nullptr;

  if (!record->converter.Open(code_page)) {
    // The requested name did not open, so the locale's own ANSI code page takes its place.
    code_page = DeriveCodePageName(locale.getName());
    if (!record->converter.Open(code_page)) return nullptr;
  }
  // Stores what is in force, not what was asked for: a derived code page appears here under its
  // derived name.
  record->names = {locale.getLanguage(), locale.getCountry(), locale.getVariant(), code_page};
  record->has_dotless_i = record->names.language == "tr" || record->names.language == "az";

  UErrorCode status = U_ZERO_ERROR;
  // A copy, so that the record's locale keeps its own numbering system.
  icu::Locale latin = locale;
  UseLatinDigits(latin, status);
  const icu::DecimalFormatSymbols symbols(latin, status);
  // One check covers both calls, since ICU functions do nothing when handed a status that has
  // already failed.
  if (U_FAILURE(status)) return nullptr;
  record->number_symbols = ReadNumberSymbols(symbols);
  return record;
}

}  // namespace

void UseLatinDigits(icu::Locale& locale, UErrorCode& status) {
  locale.setKeywordValue("numbers", "latn", status);
}

void ThrowIfIcuFailed(UErrorCode status) {
  // ICU's warnings, such as a fallback to default data, are not failures and pass.
  if (U_FAILURE(status)) ThrowIMException(ErrorCode::kUnspecified, {}, kIcuFailure);
}

ThreadLocaleRecord& GetThreadLocaleRecord() {
  const auto& thread_record = ThreadRecord();
  // The status only has to be a failing one; its value does not reach the exception.
  // `thread_record` refers to the thread's slot, so it sees the record that the call puts there.
  if (!thread_record && !SetThreadLocaleRecord({})) ThrowIfIcuFailed(U_MISSING_RESOURCE_ERROR);
  return *thread_record;
}

bool SetThreadLocaleRecord(const LocaleNames& names) {
  auto& thread_record = ThreadRecord();
  // Compares with the resolved names, and keeps the record and references to it when they match.
  if (thread_record && thread_record->names == names) return true;
  std::unique_ptr<ThreadLocaleRecord> record = MakeRecord(names);
  if (!record) return false;
  thread_record = std::move(record);
  return true;
}

bool SetThreadLocaleNames(std::u16string_view language, std::u16string_view country,
                          std::u16string_view code_page) {
  return SetThreadLocaleRecord(
      {.language = ToUtf8(language), .country = ToUtf8(country), .code_page = ToUtf8(code_page)});
}

const LocaleNames& GetThreadLocaleNames() { return GetThreadLocaleRecord().names; }

LCID GetThreadLocaleId() {
  const LCID id = GetThreadLocaleRecord().locale.getLCID();
  return id != 0 ? id : LOCALE_USER_DEFAULT;
}

std::string DeriveCodePageName(const std::string& locale_name) {
  std::array<char16_t, 8> number;
  if (GetLocaleInfoW(uloc_getLCID(locale_name.c_str()), LOCALE_IDEFAULTANSICODEPAGE, number.data(),
                     number.size()) == 0) {
    return kFallbackCodePage;
  }
  const std::string name = "windows-" + ToUtf8(number.data());
  // The converter is opened only to learn whether ICU has it. A locale without an ANSI code page
  // reports 0, and "windows-0" ends in the fallback.
  return CStlocConv().Open(name) ? name : kFallbackCodePage;
}

const NumberSymbols& GetLocaleNumberSymbols() { return GetThreadLocaleRecord().number_symbols; }

}  // namespace jvx
