/*
 * Turns UTF-8 text into the bytes of a code page with ICU, except where the bytes would stay the
 * same.
 */
#include "kit/table/code_page.h"

#include <unicode/ucnv.h>
#include <unicode/unistr.h>

#include <algorithm>

#include "kit/codec/bit_writer.h"

namespace kit {
namespace {

std::string NameOf(CodePage page) {
  switch (page) {
    case CodePage::kUtf16Be:
      return "UTF-16BE";
    case CodePage::kUtf16Le:
      return "UTF-16LE";
    case CodePage::kUtf32Be:
      return "UTF-32BE";
    case CodePage::kUtf32Le:
      return "UTF-32LE";
    default:
      // The Windows number sits in the upper 16 bits, so 1252 << 16 gives windows-1252.
      return "windows-" + std::to_string(static_cast<uint32_t>(page) >> 16);
  }
}

bool IsAscii(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return (c & 0x80) == 0; });
}

}  // namespace

uint32_t UnitSize(CodePage page) {
  if (page == CodePage::kUtf16Be || page == CodePage::kUtf16Le) return 2;
  return page == CodePage::kUtf32Be || page == CodePage::kUtf32Le ? 4 : 1;
}

std::string InCodePage(std::string_view text, CodePage page) {
  if (page == CodePage::kUtf8 || (UnitSize(page) == 1 && IsAscii(text))) return std::string(text);

  UErrorCode status = U_ZERO_ERROR;
  const icu::LocalUConverterPointer converter(ucnv_open(NameOf(page).c_str(), &status));
  // By default ICU puts a substitute for a character that the page lacks; stopping makes it an
  // error.
  ucnv_setFromUCallBack(converter.getAlias(), UCNV_FROM_U_CALLBACK_STOP, nullptr, nullptr, nullptr,
                        &status);
  // UTF-32 needs the most room, four bytes for a one-byte character.
  std::string bytes(4 * text.size() + 4, '\0');
  const int32_t size = icu::UnicodeString::fromUTF8(text).extract(
      bytes.data(), static_cast<int32_t>(bytes.size()), converter.getAlias(), status);
  // ICU calls do nothing once the status is a failure, so this one check also covers opening the
  // converter.
  Require(U_SUCCESS(status), "the text cannot be stored in that code page");
  bytes.resize(static_cast<size_t>(size));
  return bytes;
}

}  // namespace kit
