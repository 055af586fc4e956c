#pragma once

#include <exception>
#include <new>
#include <string>
#include <utility>

#include "platform/hresult.h"

// A failed COM call as an exception. It never crosses an interface.
class ComError : public std::exception {
 public:
  explicit ComError(HRESULT result, std::u16string description = {})
      : result_(result), description_(std::move(description)) {}

  const char* what() const noexcept override { return "a COM call failed"; }
  HRESULT result() const { return result_; }
  const std::u16string& description() const { return description_; }

  // Makes the description, if there is one, the thread's error information. Returns the result.
  HRESULT Publish() const noexcept;

 private:
  HRESULT result_;
  std::u16string description_;
};

// Leaves the thread's error information as the failed call set it.
[[noreturn]] void ThrowComError(HRESULT result);

// Passes a success code through.
inline HRESULT ThrowIfFailed(HRESULT result) {
  if (FAILED(result)) ThrowComError(result);
  return result;
}

// Runs `body`, which returns an HRESULT, and turns what it throws into one.
template <typename Body>
HRESULT CatchComErrors(Body&& body) noexcept {
  try {
    return body();
  } catch (const ComError& error) {
    return error.Publish();
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  } catch (...) {
    return E_FAIL;
  }
}
