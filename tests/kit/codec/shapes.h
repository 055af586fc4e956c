#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "kit/codec/geometry.h"
#include "kit/codec/num_len.h"

namespace kit {

enum class ShapeCodec {
  kPoint,
  kLine,
  kBoundary,  // format 2 codes these as lines
};

// Null shapes (format 2 only) and shapes of several parts switch on what they need by themselves.
struct ShapeRule {
  bool keep_origin = false;          // each shape starts from the origin, not from the one before
  bool repeat_first = false;         // one bit says that a line starts at the running point
  std::optional<Point> origin = {};  // by default the first point
  bool multi_part = false;           // store part counts even when all are 1
  bool has_null = false;             // store null bits even when none is set
  std::optional<uint32_t> option = {};  // format 1: the number that is stored and never used
  uint32_t boundary_bits = 0;           // format 1: the two bits that no reader supports
  NumLenRule coordinates = {};
  NumLenRule counts = {};  // of parts, and of their points
};

std::unique_ptr<Encoder> MakeShapeEncoder(Format format, ShapeCodec codec,
                                          const std::vector<Shape>& shapes,
                                          const ShapeRule& rule = {});

// The four stored numbers of a box: maxima are exclusive in format 1 and inclusive in format 2.
// Zeros for an empty box.
std::array<uint32_t, 4> StoredBox(Format format, const Box& box);
void WriteBox(BitWriter& out, Format format, const Box& box);

}  // namespace kit
