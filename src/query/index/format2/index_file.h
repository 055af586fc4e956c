#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "query/index/block_cache.h"
#include "query/index/format2/index_block.h"
#include "query/index/index.h"
#include "query/index/key_cracker.h"
#include "query/keys/formula_encoder.h"
#include "storage/format2/tag_table.h"

namespace jvx {

class TableContextI;

// The file of one format-2 attribute index. Its directory is read with the first block.
class CSMLLAttrIndex2 {
 public:
  // Throws CNotSupportedException for a file of another kind, table or table version, and for an
  // encoder that cannot be made. Keeps nothing of the table.
  CSMLLAttrIndex2(TableContextI& table, std::u16string_view path);

  const CSMIndexIDIm& id() const { return id_; }
  IndexFlags flags() const { return flags_; }
  CEncFormula& encoder() const { return *encoder_; }
  const CSMIndIDCrackerI& GetIdCracker() const { return *cracker_; }

  // Empty when the directory has no such key. Throws for damage, and tries again at the next call.
  Counted<CSMLLIndexBlockImpl2> GetBlock(uint64_t block_key);

 private:
  struct DirectoryEntry {
    uint64_t key = 0;
    uint32_t address = 0;
  };
  using Directory = std::vector<DirectoryEntry>;  // by key, each key once

  void ReadDescription(TableContextI& table, uint32_t code_page);
  Directory ReadDirectory();
  Counted<CSMLLIndexBlockImpl2> ReadBlock(uint64_t block_key);

  CCompFileStream stream_;
  CSmTagAddressIm sections_;
  CSMIndexIDIm id_;
  IndexFlags flags_;
  uint32_t block_count_ = 0;
  uint32_t id_bound_ = 0;  // the table's count of what the lists name
  Counted<CEncFormula> encoder_;
  std::unique_ptr<CSMIndIDCrackerI> cracker_;
  std::optional<Directory> directory_;
  IndexBlockCache<CSMLLIndexBlockImpl2> cache_{4};
};

}  // namespace jvx
