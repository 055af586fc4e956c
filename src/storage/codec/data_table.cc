#include "storage/codec/data_table.h"

#include <algorithm>
#include <cstring>

#include "base/checked.h"

namespace jvx {
namespace {

// Entry lengths are stored as a sign and a distance from the length before.
int64_t ReadLengthChange(CCompStream& stream) {
  const bool shorter = ReadBitFromStream(stream);
  const int64_t distance = ReadRuleNumber(stream);
  return shorter ? -distance : distance;
}

uint64_t CountOneBits(CCompStream& stream) {
  uint64_t count = 0;
  while (ReadBitFromStream(stream)) ++count;
  return count;
}

}  // namespace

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
  for (uint32_t i = 0; i < count; ++i) {
    length += ReadLengthChange(stream);
    units_left -= length;
    // The stated total sizes the table's buffer.
    ThrowMemoryExceptionIfFalse(length >= 0 && units_left >= 0);
    AddLiteral(stream, CheckedMultiply<uint64_t>(8 * length, unit_size));
  }
  return unit_size;
}

void CSimpleDataTable::ReadWordList1(CCompStream& stream, const PrefixDecoder& codes) {
  const uint32_t count = StartReading(stream);
  uint64_t length = 0;
  for (uint32_t i = 0; i < count; ++i) {
    if (ReadBitFromStream(stream)) {
      length += CountOneBits(stream);
      AddSpelled(stream, codes, length, 1);
    } else {
      AddLiteral(stream, 8);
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
      AddLiteral(stream, 8 * uint64_t{symbol_size});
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
  for (uint32_t i = 0; i < count; ++i) {
    bit_count += ReadLengthChange(stream);
    ThrowNotSupportedIfFalse(bit_count >= 0);
    bytes_left -= static_cast<int64_t>(BytesForBits(bit_count));
    ThrowNotSupportedIfFalse(bytes_left >= 0);
    AddLiteral(stream, bit_count);
  }
}

void CSimpleDataTable::AddLiteral(CCompStream& stream, uint64_t bit_count) {
  stream.RequireRoomFor(bit_count, 1);
  stream.bits().ReadToBuffer(bytes_.Extend(BytesForBits(bit_count)), bit_count);
  EndEntry();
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

void CSimpleDataTable::EndEntry() {
  bytes_.MakeRoom(kReadableBytes);
  offsets_.push_back(static_cast<uint32_t>(bytes_.size()));
}

}  // namespace jvx
