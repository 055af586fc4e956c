#pragma once

#include <cstdint>
#include <vector>

#include "base/counted.h"
#include "storage/browser/browser.h"
#include "storage/id_cracker.h"

namespace jvx {

// Selections over lists of ids, in any order and with any repetitions. They keep nothing but their
// list, and a walk allocates only as many objects as are held at the same time.

Counted<CSMBlockIDBrowserI> BrowseBlockIds(std::vector<uint32_t> blocks);

// Throws CException for an id that `cracker` cannot split.
Counted<CSMBlockIDBrowserI> BrowseRecordIds(std::vector<uint32_t> ids, CSMIDCrackerI& cracker);
// The same for the one record at `record`, which is not checked.
Counted<CSMBlockIDBrowserI> BrowseRecord(RecordPosition record);

}  // namespace jvx
