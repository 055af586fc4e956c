/*
 * Reads the rule, then the number decoders that Next draws on; the runs flag decides whether run
 * lengths are stored at all.
 */
#include "storage/codec/street_range.h"

namespace jvx {

void SStRangeCompRule::Read(CCompStream& stream) {
  empty_value = ReadOptionalNumber(stream);
  runs = ReadBitFromStream(stream);
}

void SStRangeCompRule::Write(CCompStream& stream) const {
  WriteOptionalNumber(stream, empty_value);
  WriteBitToStream(stream, runs);
}

void StreetRangeDecompressor::Init(CCompStream& stream, RuleGeneration generation) {
  rule_.Read(stream);
  if (rule_.runs) run_lengths_.Init(stream, generation);
  distances_.Init(stream, generation);
  first_end_ = second_end_ = empty_records_left_ = 0;
}

// Decodes in full, since later ranges count from the ends that this record moves.
void StreetRangeDecompressor::Skip(BitReader& bits) { Next(bits); }

}  // namespace jvx
