// The junction exits file of a level (".xts"): one bit for each junction, set when the level above
// has that junction too.

#pragma once

#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

#include "base/file/file.h"
#include "network/elements.h"
#include "network/files/block_cracker.h"
#include "storage/cache/slot_cache.h"

namespace jvx {

class CJuncExitsReader final : public CCacheableObject {
 public:
  explicit CJuncExitsReader(std::vector<uint8_t> bits) : bits_(std::move(bits)) {}

  // `position` is not checked.
  bool HasExits(uint32_t position) const { return (bits_[position / 8] >> position % 8 & 1) != 0; }

 private:
  std::vector<uint8_t> bits_;
};

class CJuncExitsIndex {
 public:
  static constexpr uint32_t kJunctionsPerBlock = 200000;

  // Throws CFileException for a file of another kind.
  explicit CJuncExitsIndex(std::u16string_view path);

  uint32_t GetJunctionCount() const { return junction_count_; }
  uint32_t GetBlockCount() const { return cracker_.BlocksFor(junction_count_); }
  RecordPosition Split(JunctionId junction) const { return cracker_.Split(junction); }
  // Throws CArchiveException when the file does not hold all of it.
  Counted<CJuncExitsReader> GetBlock(uint32_t block);

 private:
  CFile file_;
  CBlockCracker cracker_{kJunctionsPerBlock};
  uint32_t junction_count_ = 0;
};

}  // namespace jvx
