#pragma once

#include <array>
#include <bit>
#include <cassert>
#include <cstddef>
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
// bit first. Reading past the file's last byte throws ErrorCode::kFile; looking ahead never does.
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
  // The window, topped up only when it holds fewer than `count` bits, which is at most kWindowBits.
  // A decoder whose code needs more than it holds tops it up then.
  [[gnu::always_inline]] uint64_t FillTo(uint32_t count) {
    if (available_ < count) Fill();
    return window_;
  }
  uint32_t available() const { return available_; }
  // The window as it stands: bits beyond available() may be any.
  uint64_t window() const { return window_; }
  // What can be read without a refill: the window and the rest of the buffer, all in the file.
  uint64_t buffered_bits() const { return available_ + 8 * static_cast<uint64_t>(end_ - next_); }
  [[gnu::always_inline]] void Drop(uint32_t count) {
    assert(count <= available_);
    window_ >>= count;
    available_ -= count;
  }

  // At most 32 bits.
  [[gnu::always_inline]] uint32_t Read(uint32_t count) {
    if (available_ < count) [[unlikely]] {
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

  // Whole bytes, in their order. At a byte boundary they come straight from the buffer.
  template <size_t kCount>
  [[gnu::always_inline]] std::array<uint8_t, kCount> ReadBytes() {
    static_assert(kCount >= sizeof window_, "the window's bytes are all taken");
    std::array<uint8_t, kCount> bytes;
    if (available_ % 8 == 0 && end_ - next_ >= static_cast<ptrdiff_t>(kCount)) [[likely]] {
      const uint32_t held = available_ / 8;
      uint8_t joined[kCount + sizeof window_];
      std::memcpy(joined, &window_, sizeof window_);
      std::memcpy(joined + held, next_, kCount);
      std::memcpy(bytes.data(), joined, kCount);
      next_ += kCount - held;
      window_ = 0;
      available_ = 0;
    } else {
      size_t done = 0;
      for (; done + sizeof(uint32_t) <= kCount; done += sizeof(uint32_t)) {
        const uint32_t word = Read(32);
        std::memcpy(bytes.data() + done, &word, sizeof word);
      }
      for (; done < kCount; ++done) bytes[done] = static_cast<uint8_t>(Read(8));
    }
    return bytes;
  }

  // Passes over `count` numbers as ReadVarLength(kWidth) reads them, and fails where it would, but
  // many groups at a time: only the continuation bits are looked at, never a number.
  template <uint32_t kWidth>
  [[gnu::always_inline]] void SkipVarLengths(uint64_t count) {
    constexpr uint32_t kGroupBits = kWidth + 1;
    static_assert(kGroupBits <= kWindowBits);
    while (count > 0) {
      Fill();
      const uint32_t whole_bits = available_ / kGroupBits * kGroupBits;
      if (whole_bits == 0) [[unlikely]]
        ThrowEndOfFile(source_);
      uint64_t ends = ~window_ & LowBits(kContinuations<kWidth>, whole_bits);
      const uint64_t found = CountGroups<kWidth>(ends >> kWidth);
      if (found >= count) {
        for (; count > 1; --count) ends &= ends - 1;  // the last group of each number, lowest first
        Drop(static_cast<uint32_t>(std::countr_zero(ends)) + 1);
        return;
      }
      count -= found;
      Drop(whole_bits);
      if constexpr (kGroupBits % 8 == 0 && 64 % kGroupBits == 0) {
        if (available_ % 8 == 0 && SkipVarLengthsInBuffer<kWidth>(count)) return;
      }
    }
  }

  // For a loop that reads whole bytes straight from the buffer: at a byte boundary, the bytes from
  // the read position to the end of the buffer. Empty when part of the window was loaded from the
  // buffer before this one. After a span that is not empty, and before any other read, TakeBytes
  // moves past the first `count` of its bytes.
  std::span<const uint8_t> BufferedBytes() const;
  [[gnu::always_inline]] void TakeBytes(size_t count) {
    assert(available_ % 8 == 0 && count <= available_ / 8 + static_cast<size_t>(end_ - next_));
    next_ = next_ - available_ / 8 + count;
    window_ = 0;
    available_ = 0;
  }

  // For a loop that reads bits straight from the buffer: the bytes from the one that holds the read
  // position to the end of the buffer, and in `first_bit` the position's bit within that byte.
  // Empty when part of the window was loaded from the buffer before this one. After a span that is
  // not empty, and before any other read, TakeBits moves past `count` bits from the position; they
  // must lie in that span.
  std::span<const uint8_t> BufferedBits(uint32_t& first_bit) const;
  [[gnu::always_inline]] void TakeBits(uint64_t count) {
    const uint64_t bit = (8 - available_ % 8) % 8 + count;
    const uint8_t* const byte = next_ - (available_ + 7) / 8 + bit / 8;
    assert(byte < end_ || (byte == end_ && bit % 8 == 0));
    window_ = 0;
    available_ = 0;
    next_ = byte;
    if (bit % 8 != 0) {
      window_ = *next_++ >> bit % 8;
      available_ = 8 - bit % 8;
    }
  }

  // For such a loop: passes over `count` numbers as ReadVarLength(kWidth) reads them, whose groups
  // are whole bytes, eight bytes at a time from `at` and no further than `end`; the first `held`
  // bits of the first group lie before `at`. True, with `at` just past the last number, when they
  // end there. Otherwise false, with `at` where less than eight bytes are left and `count` less by
  // the numbers passed.
  template <uint32_t kWidth>
  [[gnu::always_inline]] static bool SkipVarLengthBytes(const uint8_t*& at, const uint8_t* end,
                                                        uint64_t& count, uint32_t held = 0) {
    constexpr uint32_t kGroupBits = kWidth + 1;
    static_assert(kGroupBits % 8 == 0 && 64 % kGroupBits == 0);
    assert(held % 8 == 0 && held < kGroupBits);
    if (count == 0) return true;
    // A bit at the start of each group of a word whose number ends in that group.
    const uint64_t continuations = kContinuations<kWidth> >> held;
    const auto ends_in = [&](const uint8_t* bytes) {
      uint64_t word;
      std::memcpy(&word, bytes, sizeof word);
      return (~word & continuations) >> (kWidth - held);
    };
    // Sixteen bytes at a time while the numbers go on past them; the sums of two words' groups
    // still fit in a group.
    static_assert(2 * (64 / kGroupBits) < uint64_t{1} << kGroupBits);
    for (; end - at >= 16; at += 16) {
      const uint64_t found = CountGroups<kWidth>(ends_in(at) + ends_in(at + 8));
      if (found >= count) break;
      count -= found;
    }
    for (; end - at >= 8; at += 8) {
      // Each group holds the ends up to it, and the highest all of them.
      const uint64_t ends_so_far = ends_in(at) * kGroupStarts<kWidth>;
      const uint64_t found = ends_so_far >> (64 - kGroupBits);
      if (found < count) {
        count -= found;
        continue;
      }
      // The top bit of each group where the ends reach `count`, which is at most the groups of a
      // word here; the lowest is the last group of the last number.
      const uint64_t reached = ((ends_so_far | kContinuations<kWidth>)-count *
                                kGroupStarts<kWidth>)&kContinuations<kWidth>;
      at += (static_cast<uint32_t>(std::countr_zero(reached)) + 1 - held) / 8;
      return true;
    }
    return false;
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
  // A bit at the start of each group of kWidth + 1 bits that 64 bits hold, and at the end of each.
  template <uint32_t kWidth>
  static constexpr uint64_t kGroupStarts = [] {
    uint64_t bits = 0;
    for (uint32_t at = 0; at + kWidth < 64; at += kWidth + 1) bits |= uint64_t{1} << at;
    return bits;
  }();
  template <uint32_t kWidth>
  static constexpr uint64_t kContinuations = kGroupStarts<kWidth> << kWidth;

  // The number of bits that `starts` has, all of them at the start of a group. Multiplying adds
  // them up in the highest whole group, and no sum carries out of a group.
  template <uint32_t kWidth>
  [[gnu::always_inline]] static uint64_t CountGroups(uint64_t starts) {
    constexpr uint32_t kGroups = 64 / (kWidth + 1);
    static_assert(kGroups < uint64_t{1} << (kWidth + 1));
    constexpr uint32_t kHighest = (kGroups - 1) * (kWidth + 1);
    return LowBits(starts * kGroupStarts<kWidth> >> kHighest, kWidth + 1);
  }

  // Goes on from a window that holds whole bytes and less than a group, straight from the buffer.
  // True when it passed the last of `count` numbers. Otherwise it stops where the buffer has less
  // than eight bytes, with the window as it was there.
  template <uint32_t kWidth>
  [[gnu::always_inline]] bool SkipVarLengthsInBuffer(uint64_t& count) {
    const uint32_t held = available_;  // the first bits of a group, which goes on in the buffer
    const uint8_t* at = next_;
    if (SkipVarLengthBytes<kWidth>(at, end_, count, held)) {
      next_ = at;
      window_ = 0;
      available_ = 0;
      return true;
    }
    if (at != next_) {
      uint64_t last;
      std::memcpy(&last, at - 8, sizeof last);
      window_ = held == 0 ? 0 : last >> (64 - held);
      next_ = at;
    }
    return false;
  }

  void FillAcrossBuffers();
  [[noreturn]] static void ThrowEndOfFile(const CZWordFileStream* source);

  uint64_t window_ = 0;
  const uint8_t* next_ = nullptr;  // the first byte that `available_` does not count
  const uint8_t* end_ = nullptr;
  CZWordFileStream* source_ = nullptr;
  uint32_t available_ = 0;
};

// The bits of a reader's buffer from its read position on, read with plain loads rather than
// through the window, for a loop over many small items that the buffer holds whole; the reader
// stays where it is until its TakeBits. Holds nothing where the reader cannot give its buffer.
class BufferedBitView {
 public:
  explicit BufferedBitView(BitReader& bits) {
    const std::span<const uint8_t> buffered =
        bits.OutOfLine([this](BitReader& at) { return at.BufferedBits(start_); });
    if (buffered.size() < kLoadBytes) return;
    base_ = buffered.data();
    limit_ = 8 * uint64_t{buffered.size() - kLoadBytes} + 1;
  }

  // The read position, as a bit of the view.
  uint64_t start() const { return start_; }
  // A load may start at any bit before this.
  uint64_t limit() const { return limit_; }
  // Whether a load may start at every bit before `end`.
  bool Holds(uint64_t end) const { return end <= limit_; }
  // At least 57 bits from `bit`, where a load may start.
  [[gnu::always_inline]] uint64_t Load(uint64_t bit) const {
    assert(bit < limit_);
    uint64_t word;
    std::memcpy(&word, base_ + bit / 8, sizeof word);
    return word >> bit % 8;
  }

 private:
  static constexpr uint32_t kLoadBytes = sizeof(uint64_t);

  const uint8_t* base_ = nullptr;
  uint32_t start_ = 0;
  uint64_t limit_ = 0;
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
