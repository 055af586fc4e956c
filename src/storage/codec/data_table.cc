#include "storage/codec/data_table.h"

#include <algorithm>
#include <cstring>

#include "base/checked.h"

namespace jvx {
namespace {

// Entry lengths are stored as a sign and a distance from the length before.
[[gnu::always_inline]] inline int64_t ReadLengthChange(BitReader& bits) {
  const bool shorter = bits.ReadBit();
  const int64_t distance = bits.ReadVarLength(kRuleVarintWidth);
  return shorter ? -distance : distance;
}

uint64_t CountOneBits(CCompStream& stream) {
  uint64_t count = 0;
  while (ReadBitFromStream(stream)) ++count;
  return count;
}

}  // namespace

[[gnu::always_inline]] inline void CSimpleDataTable::EndEntry() {
  bytes_.MakeRoom(kReadableBytes);
  offsets_.push_back(static_cast<uint32_t>(bytes_.size()));
}

void CSimpleDataTable::ReadNumbers(CCompStream& stream) {
  AddNumbers(stream, StartReading(stream));
}

void CSimpleDataTable::ReadAnyLayout(CCompStream& stream) {
  const uint32_t count = StartReading(stream);
  if (ReadBitFromStream(stream)) {
    AddNumbers(stream, count);
  } else {
    AddBitStrings(stream, count);
  }
}

uint32_t CSimpleDataTable::ReadUnitStrings(CCompStream& stream) {
  const uint32_t count = StartReading(stream);
  const uint32_t unit_size = ReadRuleNumber(stream);
  int64_t units_left = ReadRuleNumber(stream);
  int64_t length = 0;
  uint32_t i = AddBufferedUnitStrings(stream.bits(), count, unit_size, length, units_left);
  uint64_t proven = 0;
  LocalBitReader bits(stream.bits());
  for (; i < count; ++i) {
    length += ReadLengthChange(bits);
    units_left -= length;
    // Entries beyond the stated total are damage, not a want of memory.
    ThrowArchiveBadIndexIfFalse(length >= 0 && units_left >= 0);
    AddLiteral(stream, bits, proven, CheckedMultiply<uint64_t>(8 * length, unit_size));
  }
  return unit_size;
}

// Every block that a read comes to has tables of its own, so while a table's entries lie in the
// stream's buffer they are read from there, each with a few loads and no refill, and only the rest
// through the reader. An entry whose length change takes more than one group, or whose bytes reach
// the last word of the buffer, ends this.
uint32_t CSimpleDataTable::AddBufferedUnitStrings(BitReader& bits, uint32_t count,
                                                  uint32_t unit_size, int64_t& length_so_far,
                                                  int64_t& units_left_so_far) {
  const BufferedBitView view(bits);
  if (!view.Holds(view.start() + 1)) return 0;
  constexpr uint32_t kGroupBits = kRuleVarintWidth + 1;
  constexpr uint32_t kHeadBits = 1 + kGroupBits;
  constexpr uint32_t kStepBytes = 7;  // of the 57 bits of a load
  static_assert(kReadableBytes >= sizeof(uint64_t) + kStepBytes);

  // The entries read here take no fewer bits than a head each, and no more bytes than the buffer
  // holds or the stated total allows.
  const size_t first_offset = offsets_.size();
  offsets_.resize(first_offset + std::min<uint64_t>(count, view.limit() / kHeadBits + 1));
  uint32_t* const offsets = offsets_.data() + first_offset;
  const uint64_t most_bytes =
      std::min(view.limit() / 8, static_cast<uint64_t>(units_left_so_far) * unit_size);
  uint8_t* const first_byte = bytes_.MakeRoom(most_bytes + kReadableBytes);
  uint8_t* out = first_byte;
  uint32_t offset = offsets_[first_offset - 1];

  // A length is at most the stated total of units, so its bytes do not wrap.
  int64_t length = length_so_far;
  int64_t units_left = units_left_so_far;
  uint64_t bit = view.start();
  uint32_t i = 0;
  for (; i < count && view.Holds(bit + 1); ++i) {
    const uint64_t head = view.Load(bit);
    const uint64_t group = LowBits(head >> 1, kGroupBits);
    if (group >> kRuleVarintWidth != 0) break;  // a long change: the reader takes it
    const auto distance = static_cast<int64_t>(group);
    const int64_t next_length = length + ((head & 1) != 0 ? -distance : distance);
    const int64_t next_units_left = units_left - next_length;
    // Entries beyond the stated total are damage, not a want of memory.
    ThrowArchiveBadIndexIfFalse(next_length >= 0 && next_units_left >= 0);
    const uint64_t start = bit + kHeadBits;
    const uint64_t byte_count = static_cast<uint64_t>(next_length) * unit_size;
    if (byte_count > view.limit() || !view.Holds(start + 8 * byte_count)) break;
    for (uint64_t done = 0; done < byte_count; done += kStepBytes) {
      const uint64_t word = view.Load(start + 8 * done);
      std::memcpy(out + done, &word, sizeof word);
    }
    out += byte_count;
    offset += static_cast<uint32_t>(byte_count);
    offsets[i] = offset;
    length = next_length;
    units_left = next_units_left;
    bit = start + 8 * byte_count;
  }
  offsets_.resize(first_offset + i);
  bytes_.Commit(static_cast<size_t>(out - first_byte));
  length_so_far = length;
  units_left_so_far = units_left;
  bits.TakeBits(bit - view.start());
  return i;
}

void CSimpleDataTable::ReadWordList1(CCompStream& stream, const PrefixDecoder& codes) {
  const uint32_t count = StartReading(stream);
  uint64_t length = 0;
  for (uint32_t i = 0; i < count; ++i) {
    if (ReadBitFromStream(stream)) {
      length += CountOneBits(stream);
      AddSpelled(stream, codes, length, 1);
    } else {
      uint64_t proven = 0;
      AddLiteral(stream, stream.bits(), proven, 8);
    }
  }
}

uint32_t CSimpleDataTable::ReadWordList2(CCompStream& stream, const PrefixDecoder& codes) {
  const uint32_t count = StartReading(stream);
  const uint32_t symbol_size = ReadRuleNumber(stream);
  uint64_t symbols_left = ReadRuleNumber(stream);
  uint64_t length = 0;
  for (uint32_t i = 0; i < count; ++i) {
    length += CountOneBits(stream);
    ThrowArchiveBadIndexIfFalse(length <= symbols_left);
    symbols_left -= length;
    if (length == 1) {
      uint64_t proven = 0;
      AddLiteral(stream, stream.bits(), proven, 8 * uint64_t{symbol_size});
    } else {
      AddSpelled(stream, codes, length, symbol_size);
    }
  }
  return symbol_size;
}

// Returns the entry count. Every entry costs bits, so a false count runs into the end of the file.
uint32_t CSimpleDataTable::StartReading(CCompStream& stream) {
  bytes_.Clear();
  offsets_.resize(1);
  return static_cast<uint32_t>(CheckedArrayLength<uint32_t>(ReadRuleNumber(stream)));
}

void CSimpleDataTable::AddNumbers(CCompStream& stream, uint32_t count) {
  for (uint32_t i = 0; i < count; ++i) {
    const uint32_t number = ReadRuleNumber(stream);
    std::memcpy(bytes_.Extend(sizeof number), &number, sizeof number);
    EndEntry();
  }
}

void CSimpleDataTable::AddBitStrings(CCompStream& stream, uint32_t count) {
  int64_t bytes_left = ReadRuleNumber(stream);
  int64_t bit_count = 0;
  uint64_t proven = 0;
  LocalBitReader bits(stream.bits());
  for (uint32_t i = 0; i < count; ++i) {
    bit_count += ReadLengthChange(bits);
    ThrowNotSupportedIfFalse(bit_count >= 0);
    bytes_left -= static_cast<int64_t>(BytesForBits(bit_count));
    ThrowNotSupportedIfFalse(bytes_left >= 0);
    AddLiteral(stream, bits, proven, bit_count);
  }
}

[[gnu::always_inline]] inline void CSimpleDataTable::AddLiteral(CCompStream& stream,
                                                                BitReader& bits, uint64_t& proven,
                                                                uint64_t bit_count) {
  // The file is measured only when an entry goes beyond both what the reader holds and what the
  // file was last known to hold.
  if (bit_count > bits.buffered_bits()) {
    const uint64_t end = CheckedAdd<uint64_t>(
        bit_count, bits.OutOfLine([](BitReader& at) { return at.GetBitAddress(); }));
    if (end > proven) proven = stream.RequireBitsUpTo(end);
  }
  const uint64_t byte_count = BytesForBits(bit_count);
  // Room for the last number to spill over, and for what EndEntry keeps readable.
  static_assert(kReadableBytes >= sizeof(uint64_t));
  uint8_t* out = bytes_.MakeRoom(byte_count + kReadableBytes);
  bytes_.Commit(byte_count);
  // Whole bytes from the window, a number at a time, with room for the last to spill over.
  constexpr uint32_t kStepBits = 48;
  static_assert(kStepBits % 8 == 0 && kStepBits <= BitReader::kWindowBits);
  while (bit_count > 0) {
    const uint64_t window = bits.Fill();
    const auto step = static_cast<uint32_t>(std::min<uint64_t>(bit_count, kStepBits));
    if (bits.available() < step) break;
    const uint64_t value = LowBits(window, step);
    std::memcpy(out, &value, sizeof value);
    bits.Drop(step);
    out += step / 8;
    bit_count -= step;
  }
  if (bit_count > 0) {
    bits.OutOfLine([&](BitReader& at) { return at.ReadToBuffer(out, bit_count), true; });
  }
  offsets_.push_back(static_cast<uint32_t>(bytes_.size()));
}

void CSimpleDataTable::AddSpelled(CCompStream& stream, const PrefixDecoder& codes, uint64_t length,
                                  uint32_t symbol_size) {
  uint8_t* out = bytes_.Extend(CheckedMultiply<uint64_t>(length, symbol_size));
  for (uint64_t i = 0; i < length; ++i) {
    const std::span<const uint8_t> earlier = Get(codes.Decode(stream.bits()));
    ThrowArchiveBadIndexIfFalse(earlier.size() >= symbol_size);
    out = std::copy_n(earlier.begin(), symbol_size, out);
  }
  EndEntry();
}

}  // namespace jvx
