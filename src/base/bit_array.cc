#include "base/bit_array.h"

#include <algorithm>
#include <bit>

#include "base/exception.h"

namespace jvx {

void BitArray::Allocate(uint32_t size) {
  constexpr uint32_t kMaxSize = 0xFFFFFFF8;
  *this = BitArray();
  ThrowMemoryExceptionIfFalse(size <= kMaxSize);
  words_.resize((uint64_t{size} + kWordBits - 1) / kWordBits);
  size_ = size;
}

void BitArray::SetBit(uint32_t index) {
  ThrowArchiveBadIndexIfFalse(index < size_);
  if (!GetBit(index)) Flip(index, +1);
}

void BitArray::ClearBit(uint32_t index) {
  ThrowArchiveBadIndexIfFalse(index < size_);
  if (GetBit(index)) Flip(index, -1);
}

void BitArray::SetAll() {
  std::fill(words_.begin(), words_.end(), ~uint64_t{0});
  if (const uint32_t tail = size_ % kWordBits) words_.back() >>= kWordBits - tail;
  set_count_ = size_;
  cursor_word_ = cursor_count_ = 0;
}

uint32_t BitArray::Rank(uint32_t index) const {
  if (index >= size_) return set_count_;
  const uint32_t word = index / kWordBits;
  if (word < cursor_word_ / 2) cursor_word_ = cursor_count_ = 0;
  while (cursor_word_ > word) StepBack();
  while (cursor_word_ < word) StepForward();
  const uint64_t below = (uint64_t{1} << (index % kWordBits)) - 1;
  return cursor_count_ + std::popcount(words_[word] & below);
}

uint32_t BitArray::FindNthSet(uint32_t rank) const {
  if (rank >= set_count_) return 0;
  if (set_count_ == size_) return rank;
  if (rank < cursor_count_ / 2) cursor_word_ = cursor_count_ = 0;
  while (cursor_count_ > rank) StepBack();
  while (cursor_count_ + std::popcount(words_[cursor_word_]) <= rank) StepForward();

  uint64_t word = words_[cursor_word_];
  for (uint32_t passed = cursor_count_; passed < rank; ++passed) word &= word - 1;
  return cursor_word_ * kWordBits + std::countr_zero(word);
}

void BitArray::Flip(uint32_t index, int32_t change) {
  words_[index / kWordBits] ^= uint64_t{1} << (index % kWordBits);
  set_count_ += change;
  if (index / kWordBits < cursor_word_) cursor_count_ += change;
}

void BitArray::StepForward() const { cursor_count_ += std::popcount(words_[cursor_word_++]); }
void BitArray::StepBack() const { cursor_count_ -= std::popcount(words_[--cursor_word_]); }

}  // namespace jvx
