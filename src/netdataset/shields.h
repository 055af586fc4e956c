// Where the road shields of an edge source are read, from the "shield" and "shield_num" mappings of
// driving directions, and what each shield type stands for when a table of the network describes
// the types.

#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "host/api/network_attributes.h"
#include "network/description/definitions.h"

namespace jvx {

class CNetworkDataDescriptor;

struct QualifiedName {
  std::u16string table;
  std::u16string field;
};

// "table.field": longer than three characters, cut at the first point, which neither starts nor
// ends the text.
std::optional<QualifiedName> SplitQualifiedName(std::u16string_view text);

// How the shield type of an edge is found: in a field of the level's table, or, when `lookup` is
// set, also described by the rows of a lookup table (key field and description field).
struct ShieldExpression {
  struct Lookup {
    std::u16string table;
    std::u16string key_field;
    std::u16string description_field;
  };
  std::u16string type_field;
  std::optional<Lookup> lookup;
};

// "T.F", or "L.D WHERE L.K = F" where F is a field of `table` (qualified, or a mapped name that
// resolves to one). Empty for any other text.
std::optional<ShieldExpression> ParseShieldExpression(std::span<const FieldDefinition> fields,
                                                      std::u16string_view table,
                                                      std::u16string_view expression);

// The href of the first formula table with that id, without regard to case.
std::optional<std::u16string_view> FindTableHref(const CNetworkDataDescriptor& network,
                                                 std::u16string_view id);

// Adds a description to `shields` for each row of the table whose key is not "*", in the table's
// order. False, perhaps after adding some, when the table cannot be read, lacks a field, holds
// other values than texts in the two fields, or the host refuses a description.
bool ReadShieldDescriptions(std::u16string_view path, std::u16string_view key_field,
                            std::u16string_view description_field, IShields& shields);

// Fills `shields` from the values of the "shield_num" and "shield" mappings (either may be
// missing) over the field definitions of the level whose table is `table`. E_FAIL when there is
// neither, or a name, the expression or the lookup table cannot be resolved; the host's result
// for a write that it refuses.
HRESULT BuildShields(const CNetworkDataDescriptor& network, std::span<const FieldDefinition> fields,
                     std::u16string_view table, const std::optional<std::u16string>& number,
                     const std::optional<std::u16string>& shield, IShields& shields) noexcept;

}  // namespace jvx
