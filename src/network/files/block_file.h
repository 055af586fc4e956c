// What the readers of all level files have in common.

#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "base/counted.h"
#include "network/files/block_cracker.h"

namespace jvx {

class CCompFileStream;
class CCompStream;

// An open level file. A block that decodes a section on demand shares it, so every read starts
// with a seek.
using CStreamHolder = Counted<CCompFileStream>;

CStreamHolder OpenLevelStream(std::u16string_view path, uint32_t buffer_words = 1024);

// Four characters as the word that starts a file.
constexpr uint32_t Magic(std::string_view text) {
  return static_cast<uint32_t>(text[0] | text[1] << 8 | text[2] << 16 | text[3] << 24);
}

// Throws CArchiveException when the file is too short for them.
std::vector<uint32_t> ReadWords(CCompStream& stream, uint64_t count);

// Reads the word that follows the block addresses, the end of the last block, and throws
// CArchiveException unless the file holds every byte before it: the stream pads the last word of a
// file with zeros, which would decode as the data of a file cut short. Leaves the stream elsewhere.
void ReadEndOfBlocks(CCompStream& stream);

// Where the blocks of a file start, and how its items are shared out among them.
class BlockDirectory {
 public:
  BlockDirectory() = default;
  BlockDirectory(uint32_t item_count, CBlockCracker cracker, std::vector<uint32_t> addresses)
      : item_count_(item_count), cracker_(cracker), addresses_(std::move(addresses)) {}

  uint32_t item_count() const { return item_count_; }
  uint32_t block_count() const { return static_cast<uint32_t>(addresses_.size()); }
  const CBlockCracker& cracker() const { return cracker_; }

  uint32_t SizeOf(uint32_t block) const {
    return block + 1 == block_count() ? cracker_.SizeOfLastBlock(item_count_)
                                      : cracker_.per_block();
  }
  // Throws CArchiveException when there is no such block.
  void SeekTo(uint32_t block, CCompStream& stream) const;

 private:
  uint32_t item_count_ = 0;
  CBlockCracker cracker_;
  std::vector<uint32_t> addresses_;
};

}  // namespace jvx
