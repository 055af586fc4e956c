// A selection of records, walked block by block.
//
// Whatever a browser hands out stays valid while it is held, also after the browser has moved on.
// An empty answer is the end of the selection; a failure is thrown.

#pragma once

#include <cstdint>
#include <optional>

#include "base/counted.h"
#include "storage/block.h"

namespace jvx {

// The selected positions of one block, strictly ascending. Call Reset before the first Next.
class CObjInBlockBrowserI {
 public:
  virtual ~CObjInBlockBrowserI() = default;

  virtual void Reset() = 0;
  virtual std::optional<uint32_t> Next() = 0;
  virtual bool IsEnd() = 0;
};

// One block of a selection.
class CSMBrowsedBlockI {
 public:
  virtual ~CSMBrowsedBlockI() = default;

  virtual uint32_t GetBlockID() const = 0;
  // Whether every record of the block is selected.
  virtual bool IsFullBlock() const = 0;
  // Empty for a full block.
  virtual Counted<CObjInBlockBrowserI> GetObjBrowser() = 0;
  // The block itself, if it was fetched to select its records. Reading on from this one saves
  // decoding the same fields twice.
  virtual Counted<CSMBlockI> GetDataBlock() { return nullptr; }
};

// The selected blocks of a table, in strictly ascending order. Call Reset before the first Next or
// SkipTo, and again to walk the selection anew.
class CSMBlockIDBrowserI {
 public:
  virtual ~CSMBlockIDBrowserI() = default;

  virtual void Reset() = 0;
  virtual Counted<CSMBrowsedBlockI> Next() = 0;
  virtual bool IsEnd() = 0;
  // Hands out the first selected block whose id is not below `block`, and moves past it.
  virtual Counted<CSMBrowsedBlockI> SkipTo(uint32_t block) = 0;
};

// Bare block ids, strictly ascending.
class CBlockIDBrowserI {
 public:
  virtual ~CBlockIDBrowserI() = default;

  virtual void Reset() = 0;
  virtual std::optional<uint32_t> Next() = 0;
  virtual bool IsEnd() = 0;
};

}  // namespace jvx
