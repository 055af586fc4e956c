#pragma once

#include <cstdint>
#include <string>

#include "kit/index/key_lists.h"

namespace kit {

enum class IndexKind : uint32_t { kPlain = 1, kAggregate = 2, kBitmap = 3 };
enum class BitmapCoding : uint32_t { kValueList = 1, kBitString = 2 };

// The stored codes for the number of keys in an index block.
enum class Cracker : uint32_t {
  k65536 = 0,
  k256 = 1,
  k4096 = 2,
  k64 = 3,
  k16 = 4,
  k100 = 10,
  k1 = 100,
};

struct LowLevelLayout {
  IndexKind kind = IndexKind::kPlain;
  Cracker cracker = Cracker::k256;
  bool direct = false;  // a directory without keys, which has every block up to the last
  bool narrow = false;  // 16-bit values
  BitmapCoding bitmap = BitmapCoding::kBitString;

  // The indexes inside an aggregate one. An id lies under the sub-key id / ids_per_sub_key.
  IndexKind nested = IndexKind::kPlain;
  uint32_t ids_per_sub_key = 2;
};

// The file of a format-1 attribute index. Keys whose block number exceeds 32 bits, as that of any
// negative number does, have no place in it and are left out.
//
//   EncodeLowLevelIndex({{7, {1, 2}}, {900, {4}}}, {.kind = IndexKind::kBitmap})
std::string EncodeLowLevelIndex(const KeyLists& lists, const LowLevelLayout& layout = {});

}  // namespace kit
