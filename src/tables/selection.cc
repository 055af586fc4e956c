/*
 * Answers every query operation with a null pointer, so that a table overrides only those that it
 * offers.
 */
#include "tables/selection.h"

namespace jvx {

using Processor = CCommonQueryProcessorI;

// Null is not the same as a selection without blocks, which is a browser that ends at once.
// Callers must test the pointer before they call Reset.
Processor::Blocks Processor::GetBlocksInRect(uint32_t, const RectF64&) { return nullptr; }

Processor::Records Processor::GetRecordsInRectBlocks(uint32_t, const RectF64&) { return nullptr; }

Processor::Records Processor::GetRecordsInRect(uint32_t, const RectF64&, uint32_t) {
  return nullptr;
}

Processor::Records Processor::Query(std::u16string_view) { return nullptr; }

Processor::Records Processor::QueryInRectBlocks(std::u16string_view, uint32_t, const RectF64&) {
  return nullptr;
}

Processor::Records Processor::QueryInRegion(std::u16string_view, const CShapeF64I&, uint32_t) {
  return nullptr;
}

Processor::Records Processor::GetRecordsInRegion(const CShapeF64I&, uint32_t) { return nullptr; }

Processor::Records Processor::GetAllRecords() { return nullptr; }

Counted<CCommonDBFieldIndexI> Processor::GetFieldIndex(uint32_t) { return nullptr; }

}  // namespace jvx
