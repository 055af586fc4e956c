// The file of a format-1 attribute index: a directory of index blocks, each of which maps keys to
// the table's blocks that hold them.
//
// An empty answer means that a key is absent; damage is thrown. Indexes and blocks share the
// stream, keep it open and move its position, so all of them belong to one thread.

#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "base/counted.h"
#include "query/index/key_cracker.h"
#include "query/index/keyed_lists.h"
#include "storage/browser/browser.h"
#include "storage/stream/comp_stream.h"

namespace jvx {

struct LowLevelSource {
  Counted<CCompStream> stream;
  uint32_t table_blocks = 0;  // an entry that names a block beyond these is damaged
  uint32_t depth = 0;         // how many aggregate entries enclose the index
};

class CSMLLIndexBlockI {
 public:
  virtual ~CSMLLIndexBlockI() = default;

  // The high part under which it was fetched.
  virtual uint64_t GetBlockKey() const = 0;
  virtual Counted<CBlockIDBrowserI> FindKey(uint64_t low) = 0;
  // Always false in an aggregate index.
  virtual bool ContainsValue(uint64_t low, uint32_t table_block) = 0;
};

class CSMLLIndexImpl {
 public:
  // Reads the header and the directory at `address`. Throws CNotSupportedException for a wrong
  // magic number, version or cracker code and for an empty directory, and CArchiveException for an
  // unknown kind or a directory out of order.
  CSMLLIndexImpl(LowLevelSource source, uint32_t address);

  const CSMIndIDCrackerI& GetIdCracker() const { return *cracker_; }
  // None in a direct directory, where a high part is the number of its entry.
  std::span<const uint64_t> GetDirectoryKeys() const { return keys_.keys(); }
  // Reads the block anew at each call.
  Counted<CSMLLIndexBlockI> GetBlock(uint64_t high) const;

 private:
  enum class Kind : uint32_t { kPlain = 1, kAggregate = 2, kBitmap = 3 };

  LowLevelSource source_;
  Kind kind_;
  bool direct_;
  bool narrow_;  // the ids of a plain index have 16 bits
  std::unique_ptr<CSMIndIDCrackerI> cracker_;
  SortedKeys keys_;
  std::vector<uint32_t> addresses_;
};

}  // namespace jvx
