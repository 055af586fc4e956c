// How the directory and the blocks of a format-2 index file store their numbers.

#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "query/keys/encoder_factory.h"
#include "storage/codec/num_len.h"
#include "storage/stream/comp_stream.h"

namespace jvx {

enum class NumberCoding { kRaw16, kRaw32, kRaw64, kNumLen32, kNumLen64 };

// The flags word of an index file.
class IndexFlags {
 public:
  explicit IndexFlags(uint32_t word = 0) : word_(word) {}

  // Otherwise the lists hold block ids.
  bool lists_record_ids() const { return Has(kListsRecordIds); }
  bool exact() const { return Has(kExact); }
  KeyWidth key_width() const { return KeyWidth{word_ >> kKeyWidthShift & kKeyWidthMask}; }
  bool has_wide_directory() const { return key_width() >= KeyWidth::k64Bits; }
  bool holds_64_bit_keys() const {
    return has_wide_directory() && number_coding() != NumberCoding::kNumLen32;
  }
  bool has_region_per_key() const { return Has(kRegionPerKey); }
  bool regions_name_method() const { return Has(kRegionsNameMethod); }

  NumberCoding run_coding() const {
    return Has(kRuns64) ? NumberCoding::kNumLen64 : NumberCoding::kNumLen32;
  }
  // Of counts and addresses, and of lists that name no method.
  NumberCoding number_coding() const { return coded() ? run_coding() : NumberCoding::kRaw32; }
  // Throws CNotSupportedException for raw keys of width 3.
  NumberCoding key_coding() const;

 private:
  enum Flag : uint32_t {
    kListsRecordIds = 0x1,
    kExact = 0x2,
    kRuns64 = 0x20,
    kCoded = 0x100,
    kRegionPerKey = 0x200,
    kRegionsNameMethod = 0x400,
  };
  static constexpr uint32_t kKeyWidthShift = 2;
  static constexpr uint32_t kKeyWidthMask = 3;

  bool Has(Flag flag) const { return (word_ & flag) != 0; }
  bool coded() const { return Has(kCoded); }

  uint32_t word_;
};

// Reads sequences of numbers from a borrowed stream, and keeps its decoder from one to the next.
class IndexNumberReader {
 public:
  explicit IndexNumberReader(CCompStream& stream) : stream_(stream) {}

  // A sequence starts at the stream's position.
  IndexNumberReader& Start(NumberCoding coding);
  // Its next number.
  uint64_t operator()();
  // The next numbers, as many as `numbers` has room for: as the operator reads them, but faster.
  void Read(std::span<uint64_t> numbers);

 private:
  CCompStream& stream_;
  NumberCoding coding_ = NumberCoding::kRaw32;
  CNumLenDecompDispatcher2 decoder32_;
  CNumLenDecompDispatcher64 decoder64_;
};

// Hands out the next `count` numbers of a sequence one at a time, decoding them a chunk at a time
// but never past the last of them, where the file may end.
class ChunkedNumbers {
 public:
  ChunkedNumbers(IndexNumberReader& numbers, uint64_t count) : numbers_(numbers), left_(count) {}
  ChunkedNumbers(const ChunkedNumbers&) = delete;
  ChunkedNumbers& operator=(const ChunkedNumbers&) = delete;

  // No more than `count` calls.
  uint64_t operator()() {
    if (next_ == filled_) [[unlikely]] {
      Refill();
    }
    return chunk_[next_++];
  }
  // The next numbers, at least one and at most `most`, as as many calls of the operator give them.
  std::span<const uint64_t> Take(uint64_t most) {
    if (next_ == filled_) Refill();
    const size_t taken = static_cast<size_t>(std::min<uint64_t>(most, filled_ - next_));
    next_ += taken;
    return std::span(chunk_).subspan(next_ - taken, taken);
  }

 private:
  static constexpr size_t kChunk = 256;

  void Refill();

  IndexNumberReader& numbers_;
  uint64_t left_;
  size_t next_ = 0;
  size_t filled_ = 0;
  std::array<uint64_t, kChunk> chunk_;
};

}  // namespace jvx
