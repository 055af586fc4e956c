// How the sources of a network tell driving directions where their street names and other
// attributes lie: from the directions' attribute mappings and the field definitions of a level, or
// of the junctions.

#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "host/api/network_attributes.h"
#include "network/description/definitions.h"
#include "platform/com/com_ptr.h"

namespace jvx {

class CDirDataDescriptor;
class CNetworkDataDescriptor;

// The value text of the first String field definition of that name, without regard to case.
std::optional<std::u16string_view> FindStringFieldValue(std::span<const FieldDefinition> fields,
                                                        std::u16string_view name);

// The field of `table` that a mapped name stands for. A String field definition names a field of
// the table, or another definition; a chain that comes back to a name it has passed names nothing.
std::optional<std::u16string> ResolveMappedField(std::span<const FieldDefinition> fields,
                                                 std::u16string_view table,
                                                 std::u16string_view name);

// Throw ComError: E_FAIL for a street name, or the administrative area, whose field cannot be
// found, E_INVALIDARG for a level that the description does not have, and the host's result for an
// object that it cannot make. Shields and quoted attributes that cannot be described are left out,
// unless memory ran out.
ComPtr<INetworkSourceDirections> BuildEdgeSourceDirections(const CNetworkDataDescriptor& network,
                                                           const CDirDataDescriptor& directions,
                                                           uint32_t level);
// Null when the directions say nothing of junctions.
ComPtr<INetworkSourceDirections> BuildJunctionSourceDirections(
    const CNetworkDataDescriptor& network, const CDirDataDescriptor& directions);

}  // namespace jvx
