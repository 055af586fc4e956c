#pragma once

#include <cstdint>
#include <vector>

namespace jvx {

// A fixed number of bits, with rank and select. A cursor remembers where the last such question
// ended, so nearby ones are cheap; it also makes the const operations unsafe across threads.
class BitArray {
 public:
  BitArray() = default;
  explicit BitArray(uint32_t size) { Allocate(size); }

  // Starts afresh with `size` clear bits. Throws CMemoryException above 0xFFFFFFF8.
  void Allocate(uint32_t size);

  uint32_t size() const { return size_; }
  uint32_t set_count() const { return set_count_; }

  // False past the end.
  bool GetBit(uint32_t index) const {
    return index < size_ && (words_[index / kWordBits] >> (index % kWordBits) & 1) != 0;
  }
  // Both throw CArchiveException past the end, for indexes come from files.
  void SetBit(uint32_t index);
  void ClearBit(uint32_t index);
  void SetAll();

  // The number of set bits before `index`; all of them at or past the end.
  uint32_t Rank(uint32_t index) const;
  // The index of the set bit of that rank. 0 when `rank` is not below set_count().
  uint32_t FindNthSet(uint32_t rank) const;

 private:
  static constexpr uint32_t kWordBits = 64;

  void Flip(uint32_t index, int32_t change);
  void StepForward() const;
  void StepBack() const;

  std::vector<uint64_t> words_;
  uint32_t size_ = 0;
  uint32_t set_count_ = 0;
  mutable uint32_t cursor_word_ = 0;
  mutable uint32_t cursor_count_ = 0;  // set bits in the words before the cursor
};

}  // namespace jvx
