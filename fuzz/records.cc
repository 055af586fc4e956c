/*
 * Reads a table the way a client would, block by block with all its fields, within fixed limits on
 * the work for one input.
 */
#include "fuzz/records.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "base/exception.h"
#include "tables/table_contents.h"

namespace fuzz {

constexpr uint32_t kMaxBlocks = 64;
constexpr uint32_t kMaxRecordsPerBlock = 2000;
// A block's values are decoded all at once, and a few bytes can describe a million empty ones.
constexpr uint32_t kMaxDecodedRecords = 1000000;

void ReadRecords(jvx::CCommonDatabaseI& table) {
  std::vector<uint32_t> fields(table.GetFieldCount());
  for (uint32_t i = 0; i < fields.size(); ++i) fields[i] = i;
  const uint32_t blocks = std::min(table.GetBlockCount(), kMaxBlocks);
  for (uint32_t number = 0; number < blocks; ++number) {
    // One try for each block: a block that throws loses its remaining records, and the next is
    // still read.
    try {
      const jvx::Counted<jvx::CCommonDatabaseBlockI> block = table.GetBlock(number, fields);
      // Too large a block is passed over whole; one of 5000 records is read, but only its first
      // 2000 are shown.
      if (!block || block->GetRecordCount() > kMaxDecodedRecords) continue;
      const uint32_t records = std::min(block->GetRecordCount(), kMaxRecordsPerBlock);
      for (uint32_t position = 0; position < records; ++position) {
        if (const auto record = block->GetRecord(position)) jvx::ShowRecord(*record);
      }
    } catch (const jvx::CException&) {
    }
  }
}

}  // namespace fuzz
