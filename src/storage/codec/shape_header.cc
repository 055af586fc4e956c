/*
 * Turns the fields ahead of a block's shapes into one ShapeHeader, whichever rule its coding
 * stores. Null flags come first, then the rule, the origin and the counts. Earlier fields decide
 * whether later ones are present, so the order of the reads is the format itself, and each rule's
 * Write has to mirror its Read.
 */
#include "storage/codec/shape_header.h"

#include "base/exception.h"

namespace jvx {
namespace {

ShapeHeader ReadNullFlags(CCompStream& stream, RuleGeneration generation) {
  ShapeHeader header;
  // Generation 1 stores no null flags, and the short circuit then takes no bit. In generation 2 a
  // first bit of 0 is the only one read; after a 1 the second tells whether all are null.
  header.has_null = generation == RuleGeneration::k2 && ReadBitFromStream(stream);
  header.all_null = header.has_null && ReadBitFromStream(stream);
  return header;
}

Point32 ReadOrigin(CCompStream& stream) {
  // Braces evaluate left to right, which keeps the two reads in stored order.
  return {ReadInt32FromStream(stream), ReadInt32FromStream(stream)};
}

}  // namespace

void SShpLineCompRule::Read(CCompStream& stream) {
  repeat_first = ReadBitFromStream(stream);
  keep_origin = ReadBitFromStream(stream);
  option = ReadOptionalNumber(stream);
}

void SShpLineCompRule::Write(CCompStream& stream) const {
  WriteBitToStream(stream, repeat_first);
  WriteBitToStream(stream, keep_origin);
  WriteOptionalNumber(stream, option);
}

void SShpBoundaryCompRule::Read(CCompStream& stream) {
  first_flag = ReadBitFromStream(stream);
  second_flag = ReadBitFromStream(stream);
  keep_origin = ReadBitFromStream(stream);
  option = ReadOptionalNumber(stream);
}

void SShpBoundaryCompRule::Write(CCompStream& stream) const {
  WriteBitToStream(stream, first_flag);
  WriteBitToStream(stream, second_flag);
  WriteBitToStream(stream, keep_origin);
  WriteOptionalNumber(stream, option);
}

ShapeHeader ReadPointHeader(CCompStream& stream, RuleGeneration generation) {
  ShapeHeader header = ReadNullFlags(stream, generation);
  // Set ahead of the early return, so that an all-null block reports these counts too.
  header.total_points = header.max_points = header.total_parts = 1;
  if (header.all_null) return header;
  header.keep_origin = ReadRule<SShpPointCompRule>(stream).keep_origin;
  header.origin = ReadOrigin(stream);
  return header;
}

ShapeHeader ReadPolyHeader(CCompStream& stream, PolyCoding coding) {
  ShapeHeader header = ReadNullFlags(stream, GenerationOf(coding));
  if (header.all_null) return header;

  if (coding == PolyCoding::kLine) {
    const auto rule = ReadRule<SShpLineCompRule>(stream);
    header.repeat_first = rule.repeat_first;
    header.keep_origin = rule.keep_origin;
  } else if (coding == PolyCoding::kBoundary) {
    const auto rule = ReadRule<SShpBoundaryCompRule>(stream);
    ThrowExceptionIfFalse(!rule.first_flag && !rule.second_flag);
    // repeat_first stays false here, so each shape that is not null stores its first point.
    header.keep_origin = rule.keep_origin;
  } else {
    header.repeat_first = ReadBitFromStream(stream);
    header.keep_origin = ReadBitFromStream(stream);
  }

  header.single_part = ReadBitFromStream(stream);
  header.origin = ReadOrigin(stream);
  header.total_points = ReadRuleNumber(stream);
  header.max_points = ReadRuleNumber(stream);
  // Single-part data keeps the defaults, total_parts 0 and max_parts 1, and the one implied part
  // passes the check against max_parts.
  if (!header.single_part) {
    header.total_parts = ReadRuleNumber(stream);
    header.max_parts = ReadRuleNumber(stream);
  }
  return header;
}

}  // namespace jvx
