// How format 1 stores the parameters of its field formats.

#pragma once

#include <cstdint>

#include "storage/field/format_params.h"

namespace jvx {

class CCompStream;

namespace format1 {

// A number of the header: groups of five bits.
uint32_t ReadNumber(CCompStream& stream);

IntegerParams ReadIntegerParams(CCompStream& stream);
FloatParams ReadFloatParams(CCompStream& stream);
TextParams ReadTextParams(CCompStream& stream);
ShapeParams ReadShapeParams(CCompStream& stream);

void WriteParams(CCompStream& stream, const IntegerParams& params);
void WriteParams(CCompStream& stream, const FloatParams& params);
void WriteParams(CCompStream& stream, const TextParams& params);
void WriteParams(CCompStream& stream, const ShapeParams& params);

}  // namespace format1
}  // namespace jvx
