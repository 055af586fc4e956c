#include "storage/codec/text_rules.h"

#include "base/exception.h"
#include "storage/codec/rule_fields.h"

namespace jvx {

void SWordCompRule::Read(CCompStream& stream) {
  repeat = ReadBitFromStream(stream);
  max_length = ReadRuleNumber(stream);
}

void SWordCompRule::Write(CCompStream& stream) const {
  WriteBitToStream(stream, repeat);
  WriteRuleNumber(stream, max_length);
}

void SWordCompRule2::Read(CCompStream& stream) {
  repeat = ReadBitFromStream(stream);
  unit_size = ReadRuleNumber(stream);
  max_units = ReadRuleNumber(stream);
  option = ReadOptionalNumber(stream);
}

void SWordCompRule2::Write(CCompStream& stream) const {
  WriteBitToStream(stream, repeat);
  WriteRuleNumber(stream, unit_size);
  WriteRuleNumber(stream, max_units);
  WriteOptionalNumber(stream, option);
}

void SSymCompRule::Read(CCompStream& stream) {
  repeat = ReadBitFromStream(stream);
  direct = ReadBitFromStream(stream);
  max_length = ReadRuleNumber(stream);
}

void SSymCompRule::Write(CCompStream& stream) const {
  WriteBitToStream(stream, repeat);
  WriteBitToStream(stream, direct);
  WriteRuleNumber(stream, max_length);
}

void SSymCompRule2::Read(CCompStream& stream) {
  SWordCompRule2::Read(stream);
  ThrowNotSupportedIfFalse(unit_size != 0);
}

void SFreqWordCompRule::Read(CCompStream& stream) {
  max_length = ReadRuleNumber(stream);
  second_count = ReadRuleNumber(stream);
  words = ReadBitFromStream(stream);
}

void SFreqWordCompRule::Write(CCompStream& stream) const {
  WriteRuleNumber(stream, max_length);
  WriteRuleNumber(stream, second_count);
  WriteBitToStream(stream, words);
}

void SFreqWordCompRule2::Read(CCompStream& stream) {
  SWordCompRule2::Read(stream);
  separator = ReadOptionalNumber(stream);
}

void SFreqWordCompRule2::Write(CCompStream& stream) const {
  SWordCompRule2::Write(stream);
  WriteOptionalNumber(stream, separator);
}

}  // namespace jvx
