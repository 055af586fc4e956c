#pragma once

#include <vector>

#include "kit/codec/encoder.h"
#include "kit/codec/geometry.h"
#include "kit/codec/shapes.h"

namespace kit {

// The separated layout, from the next byte on: a table of offsets, the encoder's header, and each
// value on a byte of its own. Values can be read in any order only if the rule keeps no state.
void WriteSeparated(BitWriter& out, Format format, Encoder& encoder);

enum class Boxes { kAbsent, kStored };

// The same for lines and boundaries, each of which is made to start from the origin.
void WriteSeparatedShapes(BitWriter& out, Format format, ShapeCodec codec,
                          const std::vector<Shape>& shapes, Boxes boxes, ShapeRule rule = {});

}  // namespace kit
