// How format 2 stores the parameters of its field formats.

#pragma once

#include <cstdint>

#include "platform/guid.h"
#include "storage/field/format_params.h"

namespace jvx {

class CCompStream;

namespace format2 {

// A number of the header: groups of seven bits.
uint32_t ReadNumber(CCompStream& stream);

// Where a field is stored.
struct FieldPlace {
  GUID group_id = {};
  uint32_t offset = 0;  // in the group's record; shapes have none

  bool operator==(const FieldPlace&) const = default;
};

template <typename Params>
struct Body {
  FieldPlace place;
  Params params;

  bool operator==(const Body&) const = default;
};

Body<IntegerParams> ReadIntegerParams(CCompStream& stream);
Body<FloatParams> ReadFloatParams(CCompStream& stream);
Body<TextParams> ReadTextParams(CCompStream& stream);
Body<ShapeParams> ReadShapeParams(CCompStream& stream);

void WriteParams(CCompStream& stream, const Body<IntegerParams>& body);
void WriteParams(CCompStream& stream, const Body<FloatParams>& body);
void WriteParams(CCompStream& stream, const Body<TextParams>& body);
// Throws CNotSupportedException for a shape type that has no code.
void WriteParams(CCompStream& stream, const Body<ShapeParams>& body);

}  // namespace format2
}  // namespace jvx
