// The three kinds of block of a low-level index. Each is read from the position of the stream.

#pragma once

#include <cstdint>

#include "query/index/format1/low_level_index.h"

namespace jvx {

// Decodes the lists of all entries at once; with `narrow`, into 16 bits.
Counted<CSMLLIndexBlockI> ReadPlainIndexBlock(const LowLevelSource& source, uint64_t block_key,
                                              bool narrow);

// These two read an entry when it is asked for. An aggregate entry is an index of its own, and
// stands for the ids of all its keys; a bitmap entry is a list in any order, or a string of bits.
Counted<CSMLLIndexBlockI> ReadAggregateIndexBlock(const LowLevelSource& source, uint64_t block_key);
Counted<CSMLLIndexBlockI> ReadBitmapIndexBlock(const LowLevelSource& source, uint64_t block_key);

}  // namespace jvx
