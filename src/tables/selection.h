// Selections of a CommonDB table's blocks and records. The end of a selection is an empty answer; a
// failure is thrown.

#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "base/counted.h"
#include "storage/browser/browser.h"
#include "storage/id_cracker.h"
#include "values/geometry/shape.h"
#include "values/value.h"

namespace jvx {

// Block numbers in ascending order. Call Reset before the first Next.
using CCommonBlockIDBrowserI = CBlockIDBrowserI;

// Records in ascending order of block and position. Call Reset before the first Next or IsEnd, and
// again to walk the selection anew.
class CCommonRecordIDBrowserI {
 public:
  virtual ~CCommonRecordIDBrowserI() = default;

  virtual void Reset() = 0;
  virtual std::optional<RecordPosition> Next() = 0;
  virtual bool IsEnd() = 0;
  // Hands out the first record at or after `target`, and moves past it. A browser that filters by
  // shape never finds one.
  virtual std::optional<RecordPosition> SkipTo(RecordPosition target) = 0;
};

template <typename Browser>
struct IndexMatches {
  Counted<Browser> browser;  // empty when the index can make no key of the value
  bool exact = false;        // else the selection may also hold records with other values
};

// The index of one field.
class CCommonDBFieldIndexI {
 public:
  virtual ~CCommonDBFieldIndexI() = default;

  virtual bool IsAvailable() const = 0;
  virtual IndexMatches<CCommonBlockIDBrowserI> FindBlocks(const CRDataType& key) = 0;
  virtual IndexMatches<CCommonRecordIDBrowserI> FindRecords(const CRDataType& key) = 0;
};

// Each operation gives an empty answer when the table does not offer it, as this base does. One
// that is offered throws when it cannot be carried out: for a where clause that cannot be used, a
// field without a spatial index, or a region that is neither a polyline nor a polygon.
class CCommonQueryProcessorI {
 public:
  using Blocks = Counted<CCommonBlockIDBrowserI>;
  using Records = Counted<CCommonRecordIDBrowserI>;

  // The blocks that the spatial index of `field` selects.
  virtual Blocks GetBlocksInRect(uint32_t field, const RectF64& rect);
  // Every record of those blocks.
  virtual Records GetRecordsInRectBlocks(uint32_t field, const RectF64& rect);
  // The records of those blocks whose shape in `tested_field` meets the rectangle.
  virtual Records GetRecordsInRect(uint32_t field, const RectF64& rect, uint32_t tested_field);

  virtual Records Query(std::u16string_view where);
  // Looks only in the blocks of GetBlocksInRect.
  virtual Records QueryInRectBlocks(std::u16string_view where, uint32_t field, const RectF64& rect);

  // Each part of `region` counts by itself, so the holes of a polygon are inside it.
  virtual Records QueryInRegion(std::u16string_view where, const CShapeF64I& region,
                                uint32_t field);
  virtual Records GetRecordsInRegion(const CShapeF64I& region, uint32_t field);

  virtual Records GetAllRecords();
  // Empty too when the field has no index.
  virtual Counted<CCommonDBFieldIndexI> GetFieldIndex(uint32_t field);

 protected:
  ~CCommonQueryProcessorI() = default;
};

}  // namespace jvx
