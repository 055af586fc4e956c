/*
 * Reads the blocks of a low-level index: plain ones, whose id lists are loaded at once, and two
 * kinds whose entries are decoded at lookup, from nested indexes or from coded bitmaps. They share
 * a head that leads to a directory of sorted keys, and each constructor goes on where the base
 * constructor left the stream. The stream's position is shared state, so the order of reads
 * matters during construction, and later reads must seek first.
 */
#include "query/index/format1/index_blocks.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "base/bit_array.h"
#include "query/index/format1/entry_browsers.h"
#include "storage/codec/num_len.h"

namespace jvx {
namespace {

// The coded numbers that start at the stream's position, one for each call.
class NumberRun {
 public:
  // Decoding starts at the current position of the stream, so the stream must be placed before a
  // run is made.
  explicit NumberRun(CCompStream& stream) {
    decoder_.SetStream(stream);
    decoder_.Init();
  }
  uint32_t operator()() { return decoder_.Next(); }

 private:
  CNumLenDecompDispatcher decoder_;
};

class KeyedBlock : public CSMLLIndexBlockI, public CountedObject {
 public:
  uint64_t GetBlockKey() const final { return block_key_; }

 protected:
  // Leaves the stream behind the keys of the entries.
  KeyedBlock(CCompStream& stream, uint64_t block_key) : block_key_(block_key) {
    const uint32_t directory_address = ReadUInt32FromStream(stream);
    // The body starts right behind the directory address. Its place is noted before the jump to
    // the directory, because a plain block has to return to it.
    body_address_ = stream.GetByteAddress();
    stream.SeekByte(directory_address);
    entry_count_ = ReadUInt32FromStream(stream);
    keys_.Read(entry_count_, NumberRun(stream));
  }

  uint64_t block_key_;
  uint32_t body_address_;
  uint32_t entry_count_;
  SortedKeys keys_;
};

template <typename Id>
class CSMLLIndexBlockImpl final : public KeyedBlock {
 public:
  CSMLLIndexBlockImpl(const LowLevelSource& source, uint64_t block_key)
      : KeyedBlock(*source.stream, block_key), lists_(source.table_blocks) {
    // The list lengths follow the keys, so they are read before the stream goes back to the body
    // for the ids.
    lists_.ReadLengths(entry_count_, NumberRun(*source.stream));
    source.stream->SeekByte(body_address_);
    // One run serves all lists, as the ids are coded in a single sequence across them.
    NumberRun ids(*source.stream);
    while (!lists_.IsComplete()) lists_.ReadList(ids);
  }

  Counted<CBlockIDBrowserI> FindKey(uint64_t low) override {
    const std::optional<size_t> entry = keys_.Find(low);
    if (!entry) return nullptr;
    // The browser points into this block's lists, so it is made a child of the block, which has to
    // outlive it.
    return MakeChild<CBlockIDBrImplPtr<Id>>(this, lists_[*entry]);
  }
  bool ContainsValue(uint64_t low, uint32_t table_block) override {
    const std::optional<size_t> entry = keys_.Find(low);
    // The binary search relies on each list being in ascending order.
    return entry && std::ranges::binary_search(lists_[*entry], table_block);
  }

 private:
  IdLists<Id> lists_;
};

// A block whose entries lie at addresses of their own. An entry is read whole before its browser is
// handed out, so that damage fails the lookup rather than the walk.
class AddressedBlock : public KeyedBlock {
 public:
  // The base constructor must run first: it supplies the entry count and leaves the stream at the
  // addresses.
  AddressedBlock(const LowLevelSource& source, uint64_t block_key)
      : KeyedBlock(*source.stream, block_key),
        source_(source),
        addresses_(ReadNumbers<uint32_t>(entry_count_, NumberRun(*source.stream))) {}

  Counted<CBlockIDBrowserI> FindKey(uint64_t low) final {
    const std::optional<size_t> entry = keys_.Find(low);
    if (!entry) return nullptr;
    // The browser owns its bits and so does not depend on this block. Every call decodes the entry
    // again.
    return MakeCounted<CBlockIDBrowserImpl>(ReadEntry(addresses_[*entry]));
  }

 protected:
  // One bit for each block of the table.
  virtual BitArray ReadEntry(uint32_t address) const = 0;

  LowLevelSource source_;
  std::vector<uint32_t> addresses_;
};

// Each entry is the address of a nested low-level index, and its ids are the union of the lists of
// all sub-keys there.
class CSMLLAggIndexBlockImpl final : public AddressedBlock {
 public:
  using AddressedBlock::AddressedBlock;

  bool ContainsValue(uint64_t, uint32_t) override { return false; }

 private:
  // An entry can point at the index that holds it.
  static constexpr uint32_t kMaxDepth = 2;

  // The lists of the sub-keys may overlap and come in any order; the bits put that right.
  BitArray ReadEntry(uint32_t address) const override {
    // Sources of depth 0 and 1 may open a nested index, which gets the next depth; at depth 2 the
    // lookup throws. This ends the recursion when an entry leads back to its own index.
    ThrowArchiveBadIndexIfFalse(source_.depth < kMaxDepth);
    const CSMLLIndexImpl nested({source_.stream, source_.table_blocks, source_.depth + 1}, address);
    ThrowArchiveBadIndexIfFalse(!nested.GetDirectoryKeys().empty());
    BitArray ids(source_.table_blocks);
    for (const uint64_t sub_key : nested.GetDirectoryKeys()) {
      // A sub-key serves twice, as the key that selects the nested block and as the key of the
      // entry in it. A block without that entry counts as damage.
      const Counted<CBlockIDBrowserI> list = nested.GetBlock(sub_key)->FindKey(sub_key);
      if (!list) ThrowArchiveException();
      while (const std::optional<uint32_t> id = list->Next()) ids.SetBit(*id);
    }
    return ids;
  }
};

class CSMLLBitmsIndexBlockImpl final : public AddressedBlock {
 public:
  using AddressedBlock::AddressedBlock;

  bool ContainsValue(uint64_t low, uint32_t table_block) override {
    const std::optional<size_t> entry = keys_.Find(low);
    if (!entry) return false;
    // Repeated probes of the same key decode its entry once. The bits are replaced before the
    // entry number, so if decoding throws, the old pair stays consistent.
    if (entry != probed_entry_) {
      probed_ids_ = ReadEntry(addresses_[*entry]);
      probed_entry_ = entry;
    }
    return probed_ids_.GetBit(table_block);
  }

 private:
  enum class Coding : uint32_t { kValueList = 1, kBitString = 2 };

  BitArray ReadEntry(uint32_t address) const override {
    CCompStream& stream = *source_.stream;
    stream.SeekByte(address);
    const Coding coding{ReadUInt32FromStream(stream)};
    // Rejects every other number, so the choice below needs only two cases.
    ThrowArchiveBadIndexIfFalse(coding == Coding::kValueList || coding == Coding::kBitString);
    BitArray ids(source_.table_blocks);
    coding == Coding::kValueList ? ReadValueList(stream, ids) : ReadBitString(stream, ids);
    return ids;
  }

  // The first number is the largest id; the others may come in any order but must not exceed it.
  // The numbers 9, 2, 5 set the bits 2, 5 and 9, whereas 9, 12 throws. An empty list has no
  // numbers, so no run is started for it.
  static void ReadValueList(CCompStream& stream, BitArray& ids) {
    const size_t count = CheckedArrayLength<uint32_t>(ReadUInt32FromStream(stream));
    if (count == 0) return;
    NumberRun next(stream);
    const uint32_t largest = next();
    ids.SetBit(largest);
    for (size_t left = count - 1; left > 0; --left) {
      const uint32_t id = next();
      ThrowArchiveBadIndexIfFalse(id <= largest);
      ids.SetBit(id);
    }
  }

  // Holds the first id, the number of bits and then the bits. With first 40 and length 3, the bits
  // 1, 0, 1 select the ids 40 and 42.
  static void ReadBitString(CCompStream& stream, BitArray& ids) {
    const uint32_t first = ReadUInt32FromStream(stream);
    const uint32_t length = ReadUInt32FromStream(stream);
    stream.RequireRoomFor(length, 1);
    // A sum beyond 32 bits must fail here; wrapped round, it would end the loop before any bit was
    // read.
    const auto end = CheckedAdd<uint32_t>(first, length);
    for (uint32_t id = first; id < end; ++id) {
      if (ReadBitFromStream(stream)) ids.SetBit(id);
    }
  }

  // What ContainsValue read last.
  std::optional<size_t> probed_entry_;
  // Has meaning only while probed_entry_ holds a number.
  BitArray probed_ids_;
};

}  // namespace

// The narrow form keeps each id in 16 bits, so the ids must fit in them. Both forms decode the
// stream in the same way.
Counted<CSMLLIndexBlockI> ReadPlainIndexBlock(const LowLevelSource& source, uint64_t block_key,
                                              bool narrow) {
  if (narrow) return MakeCounted<CSMLLIndexBlockImpl<uint16_t>>(source, block_key);
  return MakeCounted<CSMLLIndexBlockImpl<uint32_t>>(source, block_key);
}

// Only keys and entry addresses are read at this point, as for a bitmap block. The block keeps the
// source, because each lookup reads from its stream again.
Counted<CSMLLIndexBlockI> ReadAggregateIndexBlock(const LowLevelSource& source,
                                                  uint64_t block_key) {
  return MakeCounted<CSMLLAggIndexBlockImpl>(source, block_key);
}

Counted<CSMLLIndexBlockI> ReadBitmapIndexBlock(const LowLevelSource& source, uint64_t block_key) {
  return MakeCounted<CSMLLBitmsIndexBlockImpl>(source, block_key);
}

}  // namespace jvx
