#pragma once

#include <cstdint>

#include "base/counted.h"
#include "storage/browser/browser.h"
#include "storage/browser/full_block.h"
#include "storage/direct_access.h"
#include "storage/id_cracker.h"

namespace jvx {

// The records from one position to another, both included. Only the first and the last block are
// partial. A position behind the records of its block stands between that block and the next.
class CSMBlockIDBrowserRange final : public CSMBlockIDBrowserI, public CountedObject {
 public:
  // Throws CNotSupportedException for a block that the table does not have.
  CSMBlockIDBrowserRange(Counted<CSMDirectAccessI> table, RecordPosition first,
                         RecordPosition last);

  void Reset() override { next_ = first_.block; }
  Counted<CSMBrowsedBlockI> Next() override;
  bool IsEnd() override { return next_ > last_.block; }
  Counted<CSMBrowsedBlockI> SkipTo(uint32_t block) override;

 private:
  uint32_t RecordsIn(uint32_t block) const;

  Counted<CSMDirectAccessI> table_;
  RecordPosition first_;
  RecordPosition last_;
  uint32_t next_;
  CSMBlockIDCache cache_{this};
};

}  // namespace jvx
