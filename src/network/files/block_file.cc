#include "network/files/block_file.h"

#include "storage/stream/comp_stream.h"

namespace jvx {

CStreamHolder OpenLevelStream(std::u16string_view path, uint32_t buffer_words) {
  CStreamHolder stream = MakeCounted<CCompFileStream>();
  stream->Open(path, buffer_words);
  return stream;
}

std::vector<uint32_t> ReadWords(CCompStream& stream, uint64_t count) {
  stream.RequireRoomFor(count, 32);
  std::vector<uint32_t> words(count);
  for (uint32_t& word : words) word = ReadUInt32FromStream(stream);
  return words;
}

void BlockDirectory::SeekTo(uint32_t block, CCompStream& stream) const {
  ThrowArchiveBadIndexIfFalse(block < addresses_.size());
  stream.SeekByte(addresses_[block]);
}

}  // namespace jvx
