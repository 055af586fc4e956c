// The description of a thread's last failure.

#pragma once

#include <cstdint>
#include <string>

#include "platform/com/bstr.h"
#include "platform/com/unknown.h"

struct IErrorInfo : IUnknown {
  static constexpr GUID kIid = MakeGuid("1CF2B120-547D-101B-8E65-08002B2BD119");

  virtual HRESULT GetGUID(GUID* iid) = 0;
  virtual HRESULT GetSource(BSTR* source) = 0;
  virtual HRESULT GetDescription(BSTR* description) = 0;
  virtual HRESULT GetHelpFile(BSTR* file) = 0;
  virtual HRESULT GetHelpContext(uint32_t* context) = 0;
};

struct ISupportErrorInfo : IUnknown {
  static constexpr GUID kIid = MakeGuid("DF0B3D60-548F-101B-8E65-08002B2BD119");

  virtual HRESULT InterfaceSupportsErrorInfo(const GUID& iid) = 0;
};

struct ErrorDetails {
  GUID iid = {};  // the interface whose operation failed
  std::u16string source = {};
  std::u16string description = {};
  std::u16string help_file = {};
  uint32_t help_context = 0;
};

HRESULT CreateErrorInfo(ErrorDetails details, IErrorInfo** out);
// Replaces the calling thread's error information; null clears it.
void SetErrorInfo(IErrorInfo* info);
// Takes it away. S_FALSE and null when there is none.
HRESULT GetErrorInfo(IErrorInfo** out);

// CreateErrorInfo and SetErrorInfo in one.
void PublishErrorInfo(ErrorDetails details);
// Takes the error information away and returns its description; empty when there is none.
std::u16string TakeErrorDescription();
