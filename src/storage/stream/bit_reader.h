#pragma once

#include <bit>
#include <cassert>
#include <cstdint>
#include <cstring>
#include <span>

namespace jvx {

class CZWordFileStream;

static_assert(std::endian::native == std::endian::little, "stored numbers are copied as they are");

// The number of bytes that hold `bits` bits, the last one perhaps in part.
constexpr uint64_t BytesForBits(uint64_t bits) { return bits / 8 + (bits % 8 != 0); }

// The lowest `count` bits of `bits`; `count` is below 64.
constexpr uint64_t LowBits(uint64_t bits, uint32_t count) {
  return bits & ((uint64_t{1} << count) - 1);
}

// The read position of a bit stream: a 64-bit window over the buffer of a file, least significant
// bit first. Reading past the last word throws ErrorCode::kFile; looking ahead never does.
//
// It is a small value so that a decoding loop can keep it in registers (see LocalBitReader). That
// works only while its address stays private, which is why every call out of line gets a copy.
class BitReader {
 public:
  // What Fill makes available, except at the end of the file.
  static constexpr uint32_t kWindowBits = 56;

  BitReader() = default;
  // `buffered` is what `source` holds at the position to start from.
  BitReader(CZWordFileStream* source, std::span<const uint8_t> buffered)
      : next_(buffered.data()), end_(next_ + buffered.size()), source_(source) {}

  // Tops up the window and returns it.
  [[gnu::always_inline]] uint64_t Fill() {
    if (end_ - next_ >= 8) [[likely]] {
      // Bits beyond `available_` are the true next bits, so adding them again changes nothing.
      uint64_t bytes;
      std::memcpy(&bytes, next_, sizeof bytes);
      window_ |= bytes << available_;
      next_ += (63 - available_) / 8;
      available_ |= kWindowBits;
    } else {
      BitReader copy = *this;
      copy.FillAcrossBuffers();
      *this = copy;
    }
    return window_;
  }
  uint32_t available() const { return available_; }
  [[gnu::always_inline]] void Drop(uint32_t count) {
    assert(count <= available_);
    window_ >>= count;
    available_ -= count;
  }

  // At most 32 bits.
  [[gnu::always_inline]] uint32_t Read(uint32_t count) {
    if (available_ < count) {
      Fill();
      if (available_ < count) [[unlikely]]
        ThrowEndOfFile(source_);
    }
    const auto value = static_cast<uint32_t>(LowBits(window_, count));
    Drop(count);
    return value;
  }
  [[gnu::always_inline]] bool ReadBit() { return Read(1) != 0; }
  // At most 64 bits.
  uint64_t ReadWide(uint32_t count) {
    if (count <= 32) return Read(count);
    const uint64_t low = Read(32);
    return low | uint64_t{Read(count - 32)} << 32;
  }

  // Groups of `width` bits (at most 32), lowest first, each followed by a bit that says whether
  // another follows. Groups beyond the width of a Word wrap around.
  template <typename Word = uint32_t>
  [[gnu::always_inline]] Word ReadVarLength(uint32_t width) {
    Word value = 0;
    uint32_t shift = 0;
    for (;;) {
      // A group and its continuation bit at once, while the window holds both.
      if (available_ <= width) Fill();
      uint64_t group;
      if (available_ > width) [[likely]] {
        group = LowBits(window_, width + 1);
        Drop(width + 1);
      } else {
        group = Read(width);
        group |= uint64_t{ReadBit()} << width;
      }
      value |= static_cast<Word>(LowBits(group, width)) << shift % (8 * sizeof(Word));
      shift += width;
      if (group >> width == 0) return value;
    }
  }

  // Fills BytesForBits(count) bytes; a last partial byte keeps its bits low.
  void ReadToBuffer(uint8_t* buffer, uint64_t count);
  void Skip(uint64_t count);
  void SeekByte(uint64_t address);
  // Counted from the start of the file.
  uint64_t GetBitAddress() const;

  // Runs `work`, which need not be inline, on a copy that then takes this reader's place.
  template <typename Work>
  [[gnu::always_inline]] auto OutOfLine(Work work) {
    BitReader copy = *this;
    const auto result = work(copy);
    *this = copy;
    return result;
  }

 private:
  void FillAcrossBuffers();
  [[noreturn]] static void ThrowEndOfFile(const CZWordFileStream* source);

  uint64_t window_ = 0;
  const uint8_t* next_ = nullptr;  // the first byte that `available_` does not count
  const uint8_t* end_ = nullptr;
  CZWordFileStream* source_ = nullptr;
  uint32_t available_ = 0;
};

// Takes over from a stream's reader for the length of a loop. Nothing else may use the stream
// meanwhile.
class LocalBitReader : public BitReader {
 public:
  explicit LocalBitReader(BitReader& home) : BitReader(home), home_(home) {}
  LocalBitReader(const LocalBitReader&) = delete;
  LocalBitReader& operator=(const LocalBitReader&) = delete;
  [[gnu::always_inline]] ~LocalBitReader() { home_ = *this; }

 private:
  BitReader& home_;
};

}  // namespace jvx
