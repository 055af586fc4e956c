#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/hresult.h"

namespace jvx {

enum class ErrorCode : int32_t {
  kUnspecified = -1,
  kOutOfMemory = -3,
  kNotSupported = -5,
  kEndOfInput = -7,
  kBadValue = -9,
  kArchive = -10,
  kFile = -11,
  kResource = -12,
  kCancelled = -13,
  kNotFound = -14,
  kDiskFull = -15,
  kCheckFailed = -16,  // a stored magic number, version, size, count or offset
  kInternet = -17,
  kXml = -19,
};

HRESULT IMErrorToHResult(ErrorCode code);

// Receives a failure where it is recorded rather than thrown.
class CIMExceptionI {
 public:
  virtual void SetFirstText(std::u16string_view text) = 0;
  virtual void SetSecondText(std::u16string_view text) = 0;
  virtual void SetCode(ErrorCode code) = 0;

 protected:
  ~CIMExceptionI() = default;
};

// A failure as a plain value. The first text names what failed (a path, a field) and the second is
// the message; either may be empty. It never allocates, so long texts are cut.
class CIMExceptionImpl : public CIMExceptionI {
 public:
  static constexpr size_t kMaxTextUnits = 256;

  CIMExceptionImpl() = default;
  explicit CIMExceptionImpl(ErrorCode code, std::u16string_view first_text = {},
                            std::u16string_view second_text = {});

  void SetFirstText(std::u16string_view text) final { first_text_.Assign(text); }
  void SetSecondText(std::u16string_view text) final { second_text_.Assign(text); }
  void SetCode(ErrorCode code) final { code_ = code; }

  std::u16string_view first_text() const { return first_text_.view(); }
  std::u16string_view second_text() const { return second_text_.view(); }
  ErrorCode code() const { return code_; }

 private:
  class Text {
   public:
    void Assign(std::u16string_view text);
    std::u16string_view view() const { return {units_.data(), size_}; }

   private:
    std::array<char16_t, kMaxTextUnits> units_ = {};
    size_t size_ = 0;
  };

  Text first_text_;
  Text second_text_;
  ErrorCode code_ = ErrorCode::kUnspecified;
};

}  // namespace jvx
