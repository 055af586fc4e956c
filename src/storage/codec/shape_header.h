// What is stored ahead of the shapes of a block.

#pragma once

#include <cstdint>
#include <optional>

#include "storage/codec/rule_fields.h"
#include "values/geometry/primitives.h"

namespace jvx {

struct SShpPointCompRule {
  bool keep_origin = false;

  void Read(CCompStream& stream) { keep_origin = ReadBitFromStream(stream); }
  void Write(CCompStream& stream) const { WriteBitToStream(stream, keep_origin); }
};

struct SShpLineCompRule {
  bool repeat_first = false;
  bool keep_origin = false;
  std::optional<uint32_t> option;  // means nothing to a reader

  void Read(CCompStream& stream);
  void Write(CCompStream& stream) const;
};

struct SShpBoundaryCompRule {
  bool first_flag = false;  // data with either flag cannot be read
  bool second_flag = false;
  bool keep_origin = false;
  std::optional<uint32_t> option;  // means nothing to a reader

  void Read(CCompStream& stream);
  void Write(CCompStream& stream) const;
};

// The codings of shapes that have parts: two of generation 1, and one for both in generation 2.
enum class PolyCoding : uint8_t { kLine, kBoundary, kPoly };

constexpr RuleGeneration GenerationOf(PolyCoding coding) {
  return coding == PolyCoding::kPoly ? RuleGeneration::k2 : RuleGeneration::k1;
}

struct ShapeHeader {
  bool has_null = false;      // a bit before each shape says whether it is null
  bool all_null = false;      // nothing else is stored
  bool repeat_first = false;  // a bit says whether a shape starts at the running point
  bool keep_origin = false;   // the running point stays, rather than move to each shape's end
  bool single_part = true;
  Point32 origin;             // the first running point
  uint32_t total_points = 0;  // of the whole block
  uint32_t max_points = 0;    // of one shape
  uint32_t total_parts = 0;   // 0 for single-part data
  uint32_t max_parts = 1;
};

// All four counts are 1 for points.
ShapeHeader ReadPointHeader(CCompStream& stream, RuleGeneration generation);
// Throws CException for a boundary rule that cannot be read.
ShapeHeader ReadPolyHeader(CCompStream& stream, PolyCoding coding);

}  // namespace jvx
