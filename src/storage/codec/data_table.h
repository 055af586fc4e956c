#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "base/exception.h"
#include "storage/codec/decode_tree.h"
#include "storage/codec/limits.h"

namespace jvx {

// The byte strings that the symbols of a tree stand for. It is stored in one of five forms; each
// Read replaces the entries and reuses their memory.
class CSimpleDataTable {
 public:
  // So many bytes can be read from the start of any entry, which lets short ones be copied at one
  // fixed size.
  static constexpr size_t kReadableBytes = 16;

  // Entries of four bytes.
  void ReadNumbers(CCompStream& stream);
  // Generation 1: numbers or byte strings, as a layout bit says. Strings beyond their stated total
  // throw CNotSupportedException.
  void ReadAnyLayout(CCompStream& stream);
  // Generation 2: strings of units, whose size in bytes is returned. Strings beyond their stated
  // total, or of a length below zero, throw CArchiveException.
  uint32_t ReadUnitStrings(CCompStream& stream);

  // The lists of frequent words, which spell their longer entries with the codes of earlier ones.
  void ReadWordList1(CCompStream& stream, const PrefixDecoder& codes);
  // Returns the size of a symbol in bytes.
  uint32_t ReadWordList2(CCompStream& stream, const PrefixDecoder& codes);

  uint32_t Count() const { return static_cast<uint32_t>(offsets_.size() - 1); }
  // Throws CArchiveException when there is no such entry.
  std::span<const uint8_t> Get(uint32_t index) const {
    ThrowArchiveBadIndexIfFalse(index < Count());
    return {bytes_.items().data() + offsets_[index], offsets_[index + 1] - offsets_[index]};
  }

 private:
  uint32_t StartReading(CCompStream& stream);
  void AddNumbers(CCompStream& stream, uint32_t count);
  void AddBitStrings(CCompStream& stream, uint32_t count);
  // Adds what it can of the `count` entries of ReadUnitStrings straight from the buffer that `bits`
  // reads, and returns how many.
  uint32_t AddBufferedUnitStrings(BitReader& bits, uint32_t count, uint32_t unit_size,
                                  int64_t& length, int64_t& units_left);
  // Reads the entries' bits with `bits`, a reader of `stream` that the caller keeps in registers;
  // `proven` is the bit address up to which the file is known to reach, and grows.
  void AddLiteral(CCompStream& stream, BitReader& bits, uint64_t& proven, uint64_t bit_count);
  void AddSpelled(CCompStream& stream, const PrefixDecoder& codes, uint64_t length,
                  uint32_t symbol_size);
  void EndEntry();

  DecodedArray<uint8_t> bytes_;
  std::vector<uint32_t> offsets_ = {0};  // where each entry starts, then the end
};

// An entry as a little-endian number. Empty when it is too long for that.
template <typename Word>
std::optional<Word> ToNumber(std::span<const uint8_t> entry) {
  if (entry.size() > sizeof(Word)) return std::nullopt;
  Word number = 0;
  for (size_t i = 0; i < entry.size(); ++i) number |= Word{entry[i]} << 8 * i;
  return number;
}

// An entry ends a text when its first four bytes, or all that it has, are zero.
inline bool IsTerminator(std::span<const uint8_t> entry) {
  for (size_t i = 0; i < entry.size() && i < 4; ++i) {
    if (entry[i] != 0) return false;
  }
  return true;
}

}  // namespace jvx
