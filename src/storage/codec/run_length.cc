#include "storage/codec/run_length.h"

namespace jvx {

void SRleNCompRule::Read(CCompStream& stream) {
  option = ReadOptionalNumber(stream);
  first_flag = ReadBitFromStream(stream);
  first_number = ReadRuleNumber(stream);
  second_flag = ReadBitFromStream(stream);
  second_number = ReadRuleNumber(stream);
}

void SRleNCompRule::Write(CCompStream& stream) const {
  WriteOptionalNumber(stream, option);
  WriteBitToStream(stream, first_flag);
  WriteRuleNumber(stream, first_number);
  WriteBitToStream(stream, second_flag);
  WriteRuleNumber(stream, second_number);
}

void SRleWCompRule::Read(CCompStream& stream) {
  first_flag = ReadBitFromStream(stream);
  first_number = ReadRuleNumber(stream);
  max_length = ReadRuleNumber(stream);
}

void SRleWCompRule::Write(CCompStream& stream) const {
  WriteBitToStream(stream, first_flag);
  WriteRuleNumber(stream, first_number);
  WriteRuleNumber(stream, max_length);
}

void SRleSCompRule::Read(CCompStream& stream) {
  SRleWCompRule::Read(stream);
  second_flag = ReadBitFromStream(stream);
}

void SRleSCompRule::Write(CCompStream& stream) const {
  SRleWCompRule::Write(stream);
  WriteBitToStream(stream, second_flag);
}

void SRleQCompRule::Read(CCompStream& stream) {
  SRleWCompRule::Read(stream);
  second_number = ReadRuleNumber(stream);
  second_flag = ReadBitFromStream(stream);
}

void SRleQCompRule::Write(CCompStream& stream) const {
  SRleWCompRule::Write(stream);
  WriteRuleNumber(stream, second_number);
  WriteBitToStream(stream, second_flag);
}

}  // namespace jvx
