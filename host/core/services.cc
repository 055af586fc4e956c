/*
 * Gathers independent helpers that keep no state of their own between calls. ChainError works on
 * the calling thread's COM error information and takes its default words from MessageFor.
 * ConvertUnits gets its factors from MetersPer.
 */
#include "host/core/services.h"

#include <algorithm>
#include <limits>
#include <utility>

#include "host/api/errors.h"
#include "platform/com/activation.h"
#include "platform/com/calls.h"
#include "platform/com/error_info.h"

namespace {

// An empty view means that the host has no words for the code, which lets ChainError fall back on
// the description of the cause.
std::u16string_view MessageFor(HRESULT result) {
  switch (result) {
    case kErrorIndexOutOfRange:
      return u"The index is out of range.";
    case kErrorBadWhereClause:
      return u"The where clause is not valid.";
    case kErrorWrongWorkspaceType:
      return u"The workspace is not a folder.";
    case kErrorFileAccess:
      return u"A file could not be read or written.";
    case kErrorClassNotFound:
      return u"The dataset has no such class.";
    case kErrorNoNativeType:
      return u"That type of dataset has no native type.";
    case kErrorNoShapeField:
      return u"There is no such shape field.";
    case kErrorDatasetTypeNotServed:
      return u"The container holds no datasets of that type.";
    case kErrorNetworkNotFound:
      return u"The workspace has no such network dataset.";
    case kErrorElementNotBound:
      return u"The network element has no element id.";
    case kErrorUsageTypeNotAllowed:
      return u"The attribute's usage type is not allowed here.";
    default:
      return {};
  }
}

double MetersPer(HostUnit unit) {
  switch (unit) {
    case HostUnit::kInches:
      return 0.0254;
    case HostUnit::kFeet:
      return 0.3048;
    case HostUnit::kYards:
      return 0.9144;
    case HostUnit::kMiles:
      return 1609.344;
    case HostUnit::kNauticalMiles:
      return 1852;
    case HostUnit::kMillimeters:
      return 0.001;
    case HostUnit::kCentimeters:
      return 0.01;
    case HostUnit::kMeters:
      return 1;
    case HostUnit::kKilometers:
      return 1000;
    default:
      break;
  }
  // NaN passes through the arithmetic in ConvertUnits, so one unknown unit on either side is
  // enough to make the result NaN.
  return std::numeric_limits<double>::quiet_NaN();
}

}  // namespace

HRESULT QmCreateInstance(const GUID& clsid, IUnknown* outer, uint32_t context, const GUID& iid,
                         void** out) {
  return CoCreateInstance(clsid, outer, context, iid, out);
}

HRESULT HolCoreUtil::ChainError(HRESULT result, const GUID& iid,
                                std::u16string_view text) noexcept {
  if (text.empty()) text = MessageFor(result);
  // The outcome of this block is dropped, so that trouble while filling in the details does not
  // replace `result`, the failure being reported.
  CatchComErrors([&] {
    ErrorDetails details{.iid = iid, .description = std::u16string(text)};
    // The cause that the failing call left keeps its words; the interface becomes the caller's.
    ComPtr<IErrorInfo> cause;
    // This also takes the old information off the thread. It is compared with S_OK because
    // S_FALSE, a success code too, means that there was none.
    if (GetErrorInfo(cause.Put()) == S_OK) {
      details.source = Ask(cause, &IErrorInfo::GetSource);
      if (details.description.empty())
        details.description = Ask(cause, &IErrorInfo::GetDescription);
      details.help_file = Ask(cause, &IErrorInfo::GetHelpFile);
      details.help_context = Ask(cause, &IErrorInfo::GetHelpContext);
    }
    PublishErrorInfo(std::move(details));
    return S_OK;
  });
  return result;
}

std::vector<std::u16string_view> DelimitedList(std::u16string_view text, char16_t delimiter) {
  std::vector<std::u16string_view> parts;
  // "a," gives "a" and an empty part: after the delimiter `start` equals the size, which the loop
  // still admits, and the next step goes past it. The parts are views into `text` and must not
  // outlive it.
  for (size_t start = 0; !text.empty() && start <= text.size();) {
    const size_t end = std::min(text.find(delimiter, start), text.size());
    parts.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return parts;
}

double ConvertUnits(double value, HostUnit from, HostUnit to) {
  // Goes by way of metres: 2 miles to kilometres is 2 * 1609.344 / 1000, or 3.218688.
  return value * MetersPer(from) / MetersPer(to);
}

std::u16string XmlNamespaceUtil::MapVersionToNamespace(wexoKelvatVersion version) {
  std::u16string name = c_xml_ns_wexo;
  // Only the last character is replaced, which relies on versions of a single digit. Version -2 is
  // clamped to 0 and gives "urn:wexo:kelvat:schema:0".
  name.back() = static_cast<char16_t>(u'0' + std::clamp(version, 0, kCurrentKelvatVersion));
  return name;
}

uint32_t HashProc(std::u16string_view text) {
  // FNV-1a over both bytes of each unit.
  uint32_t hash = 2166136261u;
  for (const char16_t unit : text) {
    // The low byte goes first whatever the machine's byte order: u'A' feeds 0x41, then 0. The
    // product is meant to wrap at 32 bits.
    for (const uint32_t byte : {unit & 0xFFu, static_cast<uint32_t>(unit) >> 8}) {
      hash = (hash ^ byte) * 16777619u;
    }
  }
  return hash;
}
