// How the directory and the blocks of a format-2 index file store their numbers.

#pragma once

#include <cstdint>

#include "storage/codec/num_len.h"
#include "storage/stream/comp_stream.h"

namespace jvx {

enum class NumberCoding { kRaw16, kRaw32, kRaw64, kNumLen32, kNumLen64 };

// The flags word of an index file.
class IndexFlags {
 public:
  explicit IndexFlags(uint32_t word = 0) : word_(word) {}

  // Otherwise the lists hold block ids.
  bool lists_record_ids() const { return word_ & 0x1; }
  bool exact() const { return word_ & 0x2; }
  // 0 for 16 bits, 1 for 32 and 2 for 64; 3 cannot be stored raw.
  uint32_t key_width() const { return word_ >> 2 & 3; }
  bool has_wide_directory() const { return key_width() >= 2; }
  bool holds_64_bit_keys() const {
    return has_wide_directory() && number_coding() != NumberCoding::kNumLen32;
  }
  bool has_region_per_key() const { return word_ & 0x200; }
  bool regions_name_method() const { return word_ & 0x400; }

  NumberCoding run_coding() const {
    return word_ & 0x20 ? NumberCoding::kNumLen64 : NumberCoding::kNumLen32;
  }
  // Of counts and addresses, and of lists that name no method.
  NumberCoding number_coding() const { return coded() ? run_coding() : NumberCoding::kRaw32; }
  // Throws CNotSupportedException for raw keys of width 3.
  NumberCoding key_coding() const;

 private:
  bool coded() const { return word_ & 0x100; }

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

 private:
  CCompStream& stream_;
  NumberCoding coding_ = NumberCoding::kRaw32;
  CNumLenDecompDispatcher2 decoder32_;
  CNumLenDecompDispatcher64 decoder64_;
};

}  // namespace jvx
