// A table of either format with its spatial index, index descriptor and indexes: opened, read
// record by record through the host's view, and queried by condition and by rectangle.
//
// The first file of the bundle is the table; the others keep the names that they have beside it.

#include <algorithm>
#include <cstdint>
#include <string>

#include "base/exception.h"
#include "base/text/conversion.h"
#include "fuzz/bundle.h"
#include "fuzz/records.h"
#include "query/queried_table.h"
#include "query/spatial/shape_info.h"
#include "tables/engine/open.h"
#include "values/field_type.h"

namespace jvx {
namespace {

// Reads the record numbers of the first blocks of an answer, as a host turns ids into rows.
void Walk(CSMLLDatabaseI& table, const Selection& selection) {
  constexpr uint32_t kMaxBlocks = 64, kMaxRecords = 2000;
  if (!selection.browser) return;
  try {
    const Counted<CSMDirectAccessI> access = table.CreateDirectAccess();
    const Counted<CSMIDCrackerI> cracker = table.GetIdCracker();
    CSMBlockIDBrowserI& browser = *selection.browser;
    browser.Reset();
    for (uint32_t blocks = 0; blocks < kMaxBlocks; ++blocks) {
      const Counted<CSMBrowsedBlockI> block = browser.Next();
      if (!block) break;
      const auto visit = [&](uint32_t position) {
        if (const auto id = cracker->Join({block->GetBlockID(), position})) {
          access->IdToRecordNumber(*id);
        }
      };
      if (block->IsFullBlock()) {
        const uint32_t count = access->GetBlockRecordCount(block->GetBlockID()).value_or(0);
        for (uint32_t position = 0; position < std::min(count, kMaxRecords); ++position) {
          visit(position);
        }
      } else {
        const Counted<CObjInBlockBrowserI> positions = block->GetObjBrowser();
        positions->Reset();
        for (uint32_t n = 0; n < kMaxRecords && !positions->IsEnd(); ++n) {
          if (const auto position = positions->Next()) visit(*position);
        }
      }
    }
  } catch (const CException&) {
  }
}

// A condition on each field that an index may answer, and one that needs a scan. A scan reads
// every record that it is given, and a few bytes can describe millions of them, so a table that
// claims more is not queried.
void Query(CSMLLDatabaseI& table) {
  constexpr uint32_t kMaxScannedRecords = 100000;
  if (table.CreateDirectAccess()->GetTotalRecordCount() > kMaxScannedRecords) return;
  const Counted<CSMQueryProcessorI> processor = table.GetQueryProcessor();
  if (!processor) return;
  for (uint32_t field = 0; field < std::min(table.GetFieldCount(), 4u); ++field) {
    const Counted<CAttFieldI> attribute = table.GetField(field);
    if (!attribute) continue;
    const std::string name = ToUtf8(attribute->GetName());
    for (const std::string& condition : {name + " = 7", name + " LIKE 'a%' OR " + name + " > 3"}) {
      try {
        Walk(table, processor->Query(FromUtf8(condition), Scanning::kAllowed));
      } catch (const CException&) {
      }
    }
  }
}

void Windows(CSMLLDatabaseI& table) {
  for (uint32_t field = 0; field < std::min(table.GetFieldCount(), 8u); ++field) {
    try {
      const Counted<CSMShapeInfoI> shapes = table.GetShapeInfo(field);
      if (!shapes) continue;
      const Counted<CSMSpIndexI> index = shapes->GetSpatialIndex();
      if (!index) continue;
      const Extent32 all = shapes->GetExtent();
      Walk(table, index->FindInRect(all));
      Walk(table, index->FindInRect({-100, -100, 100, 100}));
    } catch (const CException&) {
    }
  }
}

}  // namespace
}  // namespace jvx

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static fuzz::ScratchFolder folder("table");
  const std::vector<fuzz::BundledFile> files = fuzz::Unpack({data, size});
  if (files.empty()) return -1;
  folder.Fill(files);
  try {
    const auto table = jvx::OpenQueriedTable(folder.WindowsPath(files.front().name));
    jvx::Query(*table);
    jvx::Windows(*table);
    fuzz::ReadRecords(*jvx::CreateSMCommonDatabase(table, table->CreateBlockSet(1)));
  } catch (const jvx::CException&) {
    // Refused at the open.
  }
  return 0;
}
