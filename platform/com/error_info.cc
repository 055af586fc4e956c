/*
 * Keeps the calling thread's last failure as an IErrorInfo object in a thread-local slot.
 * Publishing wraps the details in a new object and stores it there; reading empties the slot, so a
 * failure is reported once. ComError::Publish fills the same slot from a C++ exception.
 */
#include "platform/com/error_info.h"

#include "platform/com/calls.h"
#include "platform/com/object.h"

namespace {

class ErrorInfo final : public Implements<ComObject, IErrorInfo> {
 public:
  explicit ErrorInfo(ErrorDetails details) : details_(std::move(details)) {}

  HRESULT GetGUID(GUID* out) override { return HandOut(out, details_.iid); }
  HRESULT GetSource(BSTR* out) override { return HandOut(out, details_.source); }
  HRESULT GetDescription(BSTR* out) override { return HandOut(out, details_.description); }
  HRESULT GetHelpFile(BSTR* out) override { return HandOut(out, details_.help_file); }
  HRESULT GetHelpContext(uint32_t* out) override { return HandOut(out, details_.help_context); }

 private:
  ErrorDetails details_;
};

thread_local ComPtr<IErrorInfo> thread_error;

}  // namespace

HRESULT CreateErrorInfo(ErrorDetails details, IErrorInfo** out) {
  return CatchComErrors([&] { return HandOut(out, MakeCom<ErrorInfo>(std::move(details))); });
}

void SetErrorInfo(IErrorInfo* info) { thread_error = ComPtr(info); }

// Detach hands the slot's own reference to the caller, who must release it.
HRESULT GetErrorInfo(IErrorInfo** out) {
  if (!out) return E_POINTER;
  *out = thread_error.Detach();
  return *out ? S_OK : S_FALSE;
}

void PublishErrorInfo(ErrorDetails details) {
  ComPtr<IErrorInfo> info;
  if (SUCCEEDED(CreateErrorInfo(std::move(details), info.Put()))) SetErrorInfo(info.get());
}

std::u16string TakeErrorDescription() {
  ComPtr<IErrorInfo> info;
  // S_FALSE is a success code too, so only a comparison with S_OK shows that there is an object to
  // ask.
  return GetErrorInfo(info.Put()) == S_OK ? Ask(info, &IErrorInfo::GetDescription) : u"";
}

HRESULT ComError::Publish() const noexcept {
  try {
    if (!description_.empty()) PublishErrorInfo({.description = description_});
  } catch (const std::bad_alloc&) {
    // Copying the description ran out of memory. Clearing the slot keeps an older failure's text
    // from passing for this one.
    SetErrorInfo(nullptr);
  }
  return result_;
}

void ThrowComError(HRESULT result) { throw ComError(result); }
