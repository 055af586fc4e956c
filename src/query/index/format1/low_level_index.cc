/*
 * Opens a directory of index blocks and fetches single blocks from it. The constructor reads the
 * header and the directory once; after that GetBlock finds the entry for a high part, moves the
 * shared stream to its address and picks the block reader by kind.
 */
#include "query/index/format1/low_level_index.h"

#include <optional>
#include <utility>

#include "query/index/format1/index_blocks.h"

namespace jvx {

CSMLLIndexImpl::CSMLLIndexImpl(LowLevelSource source, uint32_t address)
    : source_(std::move(source)) {
  constexpr uint32_t kMagic = 0x534D494E;  // "NIMS"
  constexpr uint32_t kVersion = 0;
  constexpr uint32_t kDirectFlag = 1;
  constexpr uint32_t kNarrowFlag = 2;
  const auto word = [this] { return ReadUInt32FromStream(*source_.stream); };

  source_.stream->SeekByte(address);
  ThrowNotSupportedIfFalse(word() == kMagic);
  ThrowNotSupportedIfFalse(word() == kVersion);
  kind_ = Kind{word()};
  ThrowArchiveBadIndexIfFalse(kind_ >= Kind::kPlain && kind_ <= Kind::kBitmap);
  const uint32_t flags = word();
  direct_ = flags & kDirectFlag;
  narrow_ = flags & kNarrowFlag;
  const uint32_t keys_per_block = IdCrackerCountFromCode(word());
  ThrowNotSupportedIfFalse(keys_per_block != 0);
  cracker_ = MakeIdCracker(keys_per_block);

  const uint32_t count = word();
  ThrowNotSupportedIfFalse(count != 0);
  // An entry takes 32 bits for its address and, unless the directory is direct, 32 more for its
  // key. The check comes before the reads that are sized by the count.
  source_.stream->RequireRoomFor(count, direct_ ? 32 : 64);
  if (!direct_) keys_.Read(count, word);
  addresses_ = ReadNumbers<uint32_t>(count, word);
}

Counted<CSMLLIndexBlockI> CSMLLIndexImpl::GetBlock(uint64_t high) const {
  const std::optional<uint64_t> entry = direct_ ? high : keys_.Find(high);
  // In a direct directory of 3 addresses, a high part of 5 is simply absent.
  if (!entry || *entry >= addresses_.size()) return nullptr;
  source_.stream->SeekByte(addresses_[*entry]);
  if (kind_ == Kind::kAggregate) return ReadAggregateIndexBlock(source_, high);
  if (kind_ == Kind::kBitmap) return ReadBitmapIndexBlock(source_, high);
  return ReadPlainIndexBlock(source_, high, narrow_);
}

}  // namespace jvx
