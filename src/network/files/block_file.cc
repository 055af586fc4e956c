/*
 * Opens a level's streams and reads word lists, end marks and block positions from them.
 */
#include "network/files/block_file.h"

#include <span>

#include "storage/stream/comp_stream.h"

namespace jvx {

CStreamHolder OpenLevelStream(std::u16string_view path, uint32_t buffer_words) {
  CStreamHolder stream = MakeCounted<CCompFileStream>();
  stream->Open(path, buffer_words);
  return stream;
}

std::vector<uint32_t> ReadWords(CCompStream& stream, uint64_t count) {
  // Comes before the allocation, so that a damaged count is not given memory first.
  stream.RequireRoomFor(count, 32);
  std::vector<uint32_t> words(count);
  for (uint32_t& word : words) word = ReadUInt32FromStream(stream);
  return words;
}

void ReadEndOfBlocks(CCompStream& stream) {
  const uint32_t end = ReadUInt32FromStream(stream);
  if (end == 0) return;
  uint8_t last = 0;
  // Reading the last byte tests that the stream reaches `end`: for 100, that is byte 99.
  stream.SeekByte(end - 1);
  ReadRawBytesFromStream(stream, std::span(&last, 1));
}

void BlockDirectory::SeekTo(uint32_t block, CCompStream& stream) const {
  ThrowArchiveBadIndexIfFalse(block < addresses_.size());
  stream.SeekByte(addresses_[block]);
}

}  // namespace jvx
