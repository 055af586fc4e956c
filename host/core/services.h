// The core libraries' small services. Any thread may call them.

#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "host/api/objects.h"
#include "host/api/units.h"

// CoCreateInstance, as the host wants its classes made.
HRESULT QmCreateInstance(const GUID& clsid, IUnknown* outer, uint32_t context, const GUID& iid,
                         void** out);

namespace HolCoreUtil {

// Returns `result`. The thread's error information names `iid` and says `text`, else the host's own
// message for that code; when there is neither, the words of what the failing call left.
HRESULT ChainError(HRESULT result, const GUID& iid, std::u16string_view text = {}) noexcept;

}  // namespace HolCoreUtil

// A hash of the text's units, for tables keyed by names. Texts that differ in case differ.
uint32_t HashProc(std::u16string_view text);

// The parts between the delimiters, empty ones included. An empty text has none.
std::vector<std::u16string_view> DelimitedList(std::u16string_view text, char16_t delimiter);

// Lengths only; NaN for any other unit.
double ConvertUnits(double value, HostUnit from, HostUnit to);

// The XML namespace of the current release.
inline constexpr char16_t c_xml_ns_wexo[] = u"urn:wexo:kelvat:schema:5";

namespace XmlNamespaceUtil {

std::u16string MapVersionToNamespace(wexoKelvatVersion version);

}  // namespace XmlNamespaceUtil
