#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "query/index/block_cache.h"
#include "query/index/format1/low_level_index.h"
#include "query/index/index.h"

namespace jvx {

class TableContextI;

// An attribute index of a format-1 table. It selects whole blocks, so its answers are never exact.
//
// The directory has keys of 32 bits. A key whose high part needs more, as that of every negative
// number does, cannot have been recorded, and selects all blocks.
class CSMIndexImpl final : public CSMIndexI {
 public:
  // Throws when the file cannot be opened, or is no low-level index. Does not count the table.
  CSMIndexImpl(TableContextI& table, std::u16string_view path);

  std::optional<CSMIndexIDIm> GetIndexId() const override { return std::nullopt; }
  bool IsExact() const override { return false; }
  Counted<CSMBlockIDBrowserI> Find(uint64_t key) override;
  // Empty when no key is present.
  Counted<CSMBlockIDBrowserI> FindAny(CIndObjIDBrowserI& keys) override;
  CSMClauseIndexI* GetClauseIndex() override { return nullptr; }

 private:
  Counted<CBlockIDBrowserI> FindEntry(KeyParts key);

  TableContextI& table_;
  CSMLLIndexImpl file_;
  IndexBlockCache<CSMLLIndexBlockI> cache_{1};
};

}  // namespace jvx
