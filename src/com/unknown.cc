/*
 * Supplies the optional interfaces of the library's objects and turns exceptions into COM errors.
 * QueryOwnInterface makes a tear-off on request, which holds a reference to its owner and sends
 * interface queries back to it. An exception caught at the host boundary goes through
 * ReportCurrentException, which words it, publishes the text and returns the matching HRESULT.
 */
#include "com/unknown.h"

#include <string>

#include "base/exception.h"
#include "com/module_state.h"
#include "host/api/workspace.h"
#include "platform/com/activation.h"
#include "platform/com/error_info.h"

namespace jvx {
namespace {

// An interface made on request. It has a count of its own, and keeps its owner alive.
template <typename Interface>
class TearOff : public Implements<ComObject, Interface> {
 public:
  explicit TearOff(Unknown* owner) : owner_(*owner), reference_(owner->inner_unknown()) {}

  // Asks the owner, so that the tear-off and its owner answer as one COM object.
  HRESULT QueryInterface(const GUID& iid, void** out) override {
    return reference_->QueryInterface(iid, out);
  }

 protected:
  const Unknown& owner() const { return owner_; }

 private:
  // A plain reference, valid only because `reference_` holds the owner.
  const Unknown& owner_;
  ComPtr<IUnknown> reference_;
};

class ClassIDImpl final : public TearOff<IClassID> {
 public:
  using TearOff::TearOff;

  HRESULT GetCLSID(GUID* out) override { return owner().GetClassID(out); }

  HRESULT GetProgID(BSTR* out) override {
    const std::optional<GUID>& clsid = owner().identity().clsid;
    // Unlike GetCLSID, this fails for a class without an identifier.
    if (!out || !clsid) return HandOutNull(out, E_FAIL);
    return CatchComErrors([&] {
      const std::optional<std::u16string> prog_id = ProgIDFromCLSID(*clsid);
      return prog_id ? HandOut(out, *prog_id) : HandOutNull(out, REGDB_E_CLASSNOTREG);
    });
  }
};

class ErrorInfoImpl final : public TearOff<ISupportErrorInfo> {
 public:
  using TearOff::TearOff;

  HRESULT InterfaceSupportsErrorInfo(const GUID&) override { return S_OK; }
};

std::u16string Describe(const std::exception& exception, const CIMExceptionImpl& error) {
  // The standard library's own word for it is the name of its type.
  const std::string_view meaning =
      error.code() == ErrorCode::kOutOfMemory ? "out of memory" : exception.what();
  // The error's second text comes first, with `meaning` in its place if it is empty; the first
  // text follows in parentheses. With no second text, a meaning of "bad value" and a first text of
  // "roads" give "bad value (roads)".
  std::u16string text(error.second_text());
  if (text.empty()) text.assign(meaning.begin(), meaning.end());
  if (!error.first_text().empty()) text.append(u" (").append(error.first_text()).append(u")");
  return text;
}

}  // namespace

std::u16string DescribeException(const std::exception& exception) {
  return Describe(exception, ErrorOf(exception));
}

HRESULT ReportComError(const ClassIdentity& source, HRESULT result,
                       std::u16string_view description) noexcept {
  if (description.empty()) return result;
  // The outcome of publishing is ignored, so that a failure there cannot replace `result`.
  CatchComErrors([&] {
    PublishErrorInfo({.iid = ITableWorkspace::kIid,
                      .source = std::u16string(source.error_source),
                      .description = std::u16string(description),
                      .help_file = std::u16string(source.help_file)});
    return S_OK;
  });
  return result;
}

HRESULT ReportCurrentException(const ClassIdentity& source) noexcept {
  // Wording the message can itself run out of memory.
  return CatchComErrors([&] {
    try {
      // Rethrows the exception in flight to sort it by type. With none in flight, this would end
      // the process.
      throw;
    } catch (const ComError& error) {
      return ReportComError(source, error.result(), error.description());
    } catch (const std::exception& exception) {
      const CIMExceptionImpl error = ErrorOf(exception);
      return ReportComError(source, IMErrorToHResult(error.code()), Describe(exception, error));
    }
  });
}

Unknown::Unknown(const ClassIdentity& identity) : identity_(identity) { LockModule(); }

Unknown::~Unknown() { UnlockModule(); }

HRESULT Unknown::GetClassID(GUID* out) const {
  return identity_.clsid ? HandOut(out, *identity_.clsid) : S_OK;
}

HRESULT Unknown::QueryOwnInterface(const GUID& iid, void** out) {
  if (iid == IClassID::kIid) {
    *out = static_cast<IClassID*>(MakeCom<ClassIDImpl>(this).Detach());
  } else if (iid == ISupportErrorInfo::kIid && !identity_.error_source.empty()) {
    *out = static_cast<ISupportErrorInfo*>(MakeCom<ErrorInfoImpl>(this).Detach());
  }
  // Judges success by `*out` alone, so the caller has to pass it in as null.
  return *out ? S_OK : E_NOINTERFACE;
}

}  // namespace jvx
