// What a dBASE field is in the value model:
//
//   C, M, G, P   a text; for the last three, the block reference that the record holds
//   L            a text of one character
//   N, F         an INT32 when it has no decimals and fewer than 12 places, else fixed point
//   D            a date when 8 wide, a date and time when 14 wide
//
// Both factories throw CNotSupportedException for any other width of L or D, and for a field that
// is no wider than its decimals.

#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

#include "tables/dbase/file.h"
#include "values/field_type.h"
#include "values/holders.h"

namespace jvx {

class CxBaseFieldFact {
 public:
  static Counted<CDFieldType> Create(const XBaseField& field);
};

class CxBaseTypeFact {
 public:
  // A null holder, to be embedded in `owner`.
  static std::unique_ptr<CRDTypeImplI> Create(const XBaseField& field, CMyUnknownI* owner);
};

// Fills `holder` from a field's trimmed text. A number that is empty or all '*' is null, and so is
// a date that is empty or "19". False when the text is no value of the holder's kind.
bool ConvertXBaseText(CRDTypeImplI& holder, uint32_t width, uint32_t decimals,
                      std::u16string_view text);

}  // namespace jvx
