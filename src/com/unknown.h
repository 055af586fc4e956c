// The base of every object that the library hands to the host:
//
//   class JVXThing final : public Implements<Unknown, IThing> {
//    public:
//     static constexpr ClassIdentity kIdentity = {.name = u"JVXThing"};
//     JVXThing() : Implements(kIdentity) {}
//
//     HRESULT Act() override { return Guard([&] { ...; return S_OK; }); }
//     HRESULT GetPart(IPart** out) override { return Answer(out, [&] { return MakePart(); }); }
//     HRESULT Bind(IThing* other) override { return AtBoundary(IThing::kIid, [&] { ...; }); }
//   };

#pragma once

#include <exception>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "host/core/services.h"
#include "platform/com/calls.h"
#include "platform/com/com_error.h"
#include "platform/com/object.h"

namespace jvx {

struct ClassIdentity {
  std::u16string_view name;
  std::optional<GUID> clsid = std::nullopt;
  // Only a class that names an error source offers ISupportErrorInfo.
  std::u16string_view error_source = {};
  std::u16string_view help_file = {};
};

// Publishes the description, unless it is empty, as the thread's error information. Returns
// `result`.
HRESULT ReportComError(const ClassIdentity& source, HRESULT result,
                       std::u16string_view description) noexcept;

// The engine's words for an exception: its message, or else the meaning of its code, followed by
// what failed.
std::u16string DescribeException(const std::exception& exception);

// Runs `step`, and turns an engine exception that it throws into ComError with `result`. Memory
// running out stays what it is.
template <typename Step>
auto FailWith(HRESULT result, Step&& step) {
  try {
    return step();
  } catch (const ComError&) {
    throw;
  } catch (const std::bad_alloc&) {
    throw;
  } catch (const std::exception& exception) {
    throw ComError(result, DescribeException(exception));
  }
}

// For a catch block: reports the exception in flight, whatever it is, and returns its HRESULT.
HRESULT ReportCurrentException(const ClassIdentity& source) noexcept;

// Keeps the library loaded while it lives, and offers IClassID and ISupportErrorInfo.
class Unknown : public ComObject {
 public:
  // `identity` is a constant of the derived class.
  explicit Unknown(const ClassIdentity& identity);

  const ClassIdentity& identity() const { return identity_; }
  // A class without an identifier succeeds and writes nothing.
  HRESULT GetClassID(GUID* out) const;

 protected:
  ~Unknown() override;

  HRESULT QueryOwnInterface(const GUID& iid, void** out) override;

  // The boundary to the host. Every operation that can throw runs inside it. `body` returns the
  // operation's HRESULT.
  template <typename Body>
  HRESULT Guard(Body&& body) const noexcept {
    try {
      return body();
    } catch (...) {
      return ReportCurrentException(identity_);
    }
  }

  // Guard, for an operation of the host's interface `iid`: a failure is chained with `iid`
  // (HolCoreUtil::ChainError), and the host gets what that answers.
  template <typename Body>
  HRESULT AtBoundary(const GUID& iid, Body&& body) const noexcept {
    return ChainedAs(iid, Guard(std::forward<Body>(body)));
  }
  // A result of an operation of `iid`, chained as AtBoundary chains it.
  static HRESULT ChainedAs(const GUID& iid, HRESULT result) noexcept {
    return FAILED(result) ? HolCoreUtil::ChainError(result, iid) : result;
  }

  // Guard, for an operation that only hands out what `body` returns. A null `out` gives E_POINTER;
  // a text or object is null after a failure.
  template <typename Result, typename Body>
  HRESULT Answer(Result* out, Body&& body) const noexcept {
    if (!out) return E_POINTER;
    if constexpr (std::is_pointer_v<Result>) *out = nullptr;
    return Guard([&] { return HandOut(out, body()); });
  }

 private:
  const ClassIdentity& identity_;
};

}  // namespace jvx
