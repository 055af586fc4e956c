/*
 * Moves GUIDs and code page texts between a bit stream and memory. Each reader takes its parts
 * from the stream in stored order and leaves it behind the last one.
 */
#include "storage/stream/structured_reads.h"

#include <algorithm>
#include <vector>

#include "base/text/code_page.h"
#include "storage/codec/rule_ids.h"

namespace jvx {

void WriteGuidBits(CCompStream& stream, const GUID& guid) {
  stream.WriteBits(guid.Data1, 32);
  stream.WriteBits(guid.Data2, 16);
  stream.WriteBits(guid.Data3, 16);
  WriteBitsToStream(stream, guid.Data4, 8 * guid.Data4.size());
}

std::optional<std::u16string> ReadCodePageString(uint32_t code_page, CCompStream& stream) {
  const uint64_t length = ReadVarLengthBits(stream, kHeaderVarintWidth);
  if (length == 0) return std::nullopt;
  const CodePageConverter converter(code_page);
  // The length counts bytes, and is checked against the stream before a vector of that size is
  // allocated.
  stream.RequireRoomFor(length, 8);
  std::vector<uint8_t> bytes(length);
  ReadBitsToBuffer(stream, bytes, 8 * length);

  // A stored zero ends the text.
  std::u16string text = converter.ToUnicode(AsChars(bytes));
  // Without a zero, find gives npos, the largest size, and min keeps the whole text.
  text.resize(std::min(text.size(), text.find(u'\0')));
  return text;
}

GuidRecord ReadGuidRecord(uint32_t code_page, CCompStream& stream) {
  return {ReadGuid(stream), ReadCodePageString(code_page, stream)};
}

GuidPairRecord ReadGuidPairRecord(CCompStream& stream) {
  // Items in braces are evaluated left to right, which keeps these reads in stored order.
  GuidPairRecord record = {ReadGuid(stream), ReadGuid(stream),
                           ReadVarLengthBits(stream, kHeaderVarintWidth)};
  record.is_string_rule = IsStringRuleGuid(record.rule);
  return record;
}

}  // namespace jvx
