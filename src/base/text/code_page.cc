#include "base/text/code_page.h"

#include <algorithm>

#include "base/exception.h"
#include "base/text/icu_conversion.h"
#include "base/text/tokens.h"
#include "base/utf16.h"

namespace jvx {
namespace {

struct CodePage {
  uint32_t number;
  std::string_view converter_name;
};

constexpr CodePage kCodePages[] = {
    {437, "cp437"},          {708, "ASMO-708"},      {775, "cp775"},         {850, "cp850"},
    {852, "cp852"},          {855, "cp855"},         {857, "cp857"},         {860, "cp860"},
    {861, "cp861"},          {862, "cp862"},         {863, "cp863"},         {864, "cp864"},
    {865, "cp865"},          {866, "cp866"},         {869, "cp869"},         {874, "windows-874"},
    {932, "Shift_JIS"},      {936, "GB2312"},        {949, "EUC-KR"},        {950, "Big5"},
    {1200, "UTF-16LE"},      {1201, "UTF-16BE"},     {1250, "windows-1250"}, {1251, "windows-1251"},
    {1252, "windows-1252"},  {1253, "windows-1253"}, {1254, "windows-1254"}, {1255, "windows-1255"},
    {1256, "windows-1256"},  {1257, "windows-1257"}, {1258, "windows-1258"}, {12000, "UTF-32LE"},
    {12001, "UTF-32BE"},     {20866, "KOI8-R"},      {21866, "KOI8-U"},      {28591, "ISO-8859-1"},
    {28592, "ISO-8859-2"},   {28593, "ISO-8859-3"},  {28594, "ISO-8859-4"},  {28595, "ISO-8859-5"},
    {28596, "ISO-8859-6"},   {28597, "ISO-8859-7"},  {28598, "ISO-8859-8"},  {28605, "ISO-8859-15"},
    {38598, "ISO-8859-8-I"}, {50221, "ISO-2022-JP"}, {50225, "ISO-2022-KR"}, {51932, "EUC-JP"},
    {52936, "HZ-GB-2312"},   {65000, "UTF-7"},       {65001, "UTF-8"},
};

constexpr uint32_t kUtf16LeCodePage = 1200;
constexpr uint32_t kUnicodeFormMark = 0xFF;  // in the low byte of a packed code

// Empty for a number that is not in the table.
std::string_view ConverterNameOf(uint32_t number) {
  const auto* row = std::ranges::lower_bound(kCodePages, number, {}, &CodePage::number);
  return row != std::end(kCodePages) && row->number == number ? row->converter_name : "";
}

// Fills `units` from the start of `bytes`.
template <typename Unit>
void ReadUnits(std::span<Unit> units, std::string_view bytes, bool big_endian) {
  const char* next = bytes.data();
  for (Unit& unit : units) {
    uint32_t value = 0;
    for (size_t i = 0; i < sizeof(Unit); ++i) {
      const size_t place = big_endian ? sizeof(Unit) - 1 - i : i;
      value |= uint32_t{static_cast<uint8_t>(*next++)} << (8 * place);
    }
    unit = static_cast<Unit>(value);
  }
}

// A text that does not fit is cut between clusters, so that no letter loses its accent.
Conversion CopyClusters(std::span<char16_t> target, std::string_view bytes, bool big_endian) {
  const size_t count = bytes.size() / sizeof(char16_t);
  ReadUnits(target.first(std::min(count, target.size())), bytes, big_endian);

  Conversion result = {ConversionStatus::kConverted, count};
  if (count >= target.size()) {
    // The cluster that reaches the last unit is the first that leaves no room for the terminator.
    std::u16string_view rest(target.data(), target.size());
    for (size_t units; (units = NextCharCluster(rest)) < rest.size();) rest.remove_prefix(units);
    result = {ConversionStatus::kTooSmall, target.size() - rest.size()};
  }
  target[result.size] = 0;
  return result;
}

}  // namespace

CodePageConverter::CodePageConverter(uint32_t packed_code) {
  ThrowNotSupportedIfFalse(SetEncoding(packed_code));
}

bool CodePageConverter::SetEncoding(uint32_t packed_code) {
  if (encoding_set_) return true;

  const uint32_t number = packed_code >> 16;
  if ((packed_code & kUnicodeFormMark) != kUnicodeFormMark) {
    if (!code_page_.Open(ConverterNameOf(number))) return false;
    form_ = number == kUtf16LeCodePage ? Form::kUtf16 : Form::kCodePage;
  } else if (packed_code == kPackedUtf16Be || packed_code == kPackedUtf16Le) {
    form_ = Form::kUtf16;
  } else if (packed_code == kPackedUtf32Be || packed_code == kPackedUtf32Le) {
    form_ = Form::kUtf32;
  } else if (packed_code != kPackedUtf8) {
    return false;
  }
  big_endian_ = packed_code == kPackedUtf16Be || packed_code == kPackedUtf32Be;
  packed_code_ = packed_code;
  encoding_set_ = true;
  return true;
}

Conversion CodePageConverter::ToUnicode(std::string_view bytes, std::span<char16_t> target) const {
  Conversion result = {ConversionStatus::kFailed, 0};
  if (target.empty()) return result;
  switch (form_) {
    case Form::kUtf8:
      result = UTF8ToUTF16(target, bytes);
      break;
    case Form::kUtf16:
      result = CopyClusters(target, bytes, big_endian_);
      break;
    case Form::kUtf32:
      result = UTF32ToUTF16(target, ReadUtf32(bytes));
      break;
    case Form::kCodePage:
      result = code_page_.ToUChars(target, bytes);
      break;
  }
  if (result.status == ConversionStatus::kFailed) result.status = ConversionStatus::kConverted;
  return result;
}

std::u16string_view CodePageConverter::UnicodeToTerminator(std::string_view bytes,
                                                           std::span<char16_t> target) const {
  return CutAtTerminator({target.data(), ToUnicode(bytes, target).size});
}

void CodePageConverter::AssignUnicode(std::string_view bytes, std::u16string& text) const {
  // None of the encodings gives more than a unit for a byte.
  text.resize(bytes.size() + 1);
  text.resize(ToUnicode(bytes, text).size);
}

std::u16string CodePageConverter::ToUnicode(std::string_view bytes) const {
  std::u16string text;
  AssignUnicode(bytes, text);
  return text;
}

std::optional<size_t> CodePageConverter::MeasureUnicodeLength(std::string_view bytes) const {
  std::optional<size_t> units;
  switch (form_) {
    case Form::kUtf8:
      units = MeasureWithIcu(Utf8Decoder{bytes});
      break;
    case Form::kUtf16:
      units = bytes.size() / sizeof(char16_t);
      break;
    case Form::kUtf32:
      units = MeasureWithIcu(Utf32Decoder{ReadUtf32(bytes)});
      break;
    case Form::kCodePage:
      units = code_page_.CountUChars(bytes);
      break;
  }
  if (units) ++*units;
  return units;
}

std::u32string_view CodePageConverter::ReadUtf32(std::string_view bytes) const {
  code_points_.resize(bytes.size() / sizeof(char32_t));
  ReadUnits(std::span(code_points_), bytes, big_endian_);
  return code_points_;
}

}  // namespace jvx
