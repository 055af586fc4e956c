/*
 * Maps error codes to HRESULTs and keeps failure texts in fixed arrays, so that recording a
 * failure needs no memory.
 */
#include "base/error.h"

#include "base/utf16.h"

namespace jvx {

HRESULT IMErrorToHResult(ErrorCode code) {
  switch (code) {
    case ErrorCode::kCancelled:
      return E_ABORT;
    case ErrorCode::kBadValue:
      return E_INVALIDARG;
    case ErrorCode::kNotSupported:
      return E_UNEXPECTED;
    case ErrorCode::kOutOfMemory:
      return E_OUTOFMEMORY;
    // Codes without a case, such as kDiskFull and kNotFound, all become E_FAIL, so the code can't
    // be recovered from the result.
    default:
      return E_FAIL;
  }
}

CIMExceptionImpl::CIMExceptionImpl(ErrorCode code, std::u16string_view first_text,
                                   std::u16string_view second_text)
    : code_(code) {
  first_text_.Assign(first_text);
  second_text_.Assign(second_text);
}

void CIMExceptionImpl::Text::Assign(std::u16string_view text) {
  text = CutToUnits(text, kMaxTextUnits);
  size_ = text.size();
  // The text may be a view of this same array, so the ranges may overlap.
  std::char_traits<char16_t>::move(units_.data(), text.data(), size_);
}

}  // namespace jvx
