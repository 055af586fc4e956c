#include "storage/codec/word.h"

#include "storage/codec/text_rules.h"

namespace jvx {

void CWordDecompressor::Init(CCompStream& stream, RuleGeneration generation) {
  last_ = {};
  if (generation == RuleGeneration::k1) {
    const auto rule = ReadRule<SWordCompRule>(stream);
    codes_.Read(stream, generation);
    table_.ReadAnyLayout(stream);
    repeat_ = rule.repeat;
    repeat_limit_ = uint64_t{rule.max_length} + 1;
  } else {
    const auto rule = ReadRule<SWordCompRule2>(stream);
    codes_.Read(stream, generation);
    const uint64_t unit_size = table_.ReadUnitStrings(stream);
    repeat_ = rule.repeat;
    repeat_limit_ = rule.max_units * unit_size + 1;
    run_limit_ = uint64_t{rule.max_units} * rule.unit_size + 1;
  }
}

}  // namespace jvx
