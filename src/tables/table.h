// CommonDB: the one interface through which the layers above the storage engine read a table,
// whether it is a JVX file, a dBASE file or a level of a network.
//
//   for (uint32_t number = 0; number < table.GetBlockCount(); ++number) {
//     if (!table.IsBlockPresent(number)) continue;
//     const Counted<CCommonDatabaseBlockI> block = table.GetBlock(number, fields);
//     for (uint32_t i = 0; i < block->GetRecordCount(); ++i) Use(*block->BorrowRecord(i));
//   }
//
// An empty answer means that there is no such thing; what cannot be read is thrown. Whatever a
// table hands out keeps its data open. A table and all that comes from it belong to one thread at a
// time.

#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "base/counted.h"
#include "query/spatial/shape_info.h"
#include "storage/id_cracker.h"
#include "tables/message_source.h"
#include "tables/selection.h"
#include "values/geometry/primitives.h"
#include "values/named_field.h"
#include "values/record.h"

namespace jvx {

// Where the shapes of a table or a block lie, in real units.
struct FieldExtent {
  ExtentState kind = ExtentState::kEmpty;
  RectF64 rect = {};  // set only when the kind is kKnown

  bool operator==(const FieldExtent&) const = default;
};

// What a computed field holds. These are the data type codes of a network description.
enum class FormulaMode : uint32_t { kGeometry = 0, kString = 1, kFloat = 2, kBoolean = 3 };

// The records of one block. Value i of a record is field i of the list that the block was read for.
class CCommonDatabaseBlockI {
 public:
  virtual ~CCommonDatabaseBlockI() = default;

  virtual uint32_t GetRecordCount() const = 0;
  // Empty for a position beyond the block. Several records can be held at a time.
  virtual Counted<IM::CSTRecordI> GetRecord(uint32_t position) = 0;
  // The same without a count, for hot loops: valid until the block's next request for a record.
  virtual IM::CSTRecordI* BorrowRecord(uint32_t position) = 0;
  // `field` is a field number of the table. Empty when the field keeps no extents.
  virtual std::optional<FieldExtent> GetExtent(uint32_t field) = 0;
  // What the table that made the block knows its own blocks by, so that it can take one back
  // without asking its type; null where the table takes none back.
  virtual const void* GetOwnerTag() const { return nullptr; }
};

// Translates between record ids and the places of records. An id means something only to the table
// that made it. Neither direction promises that the record exists.
class CCommonDBIDCrackerI {
 public:
  virtual uint32_t GetBlockCount() = 0;
  virtual std::optional<uint32_t> MakeID(RecordPosition record) = 0;
  virtual std::optional<RecordPosition> SplitID(uint32_t id) = 0;

 protected:
  ~CCommonDBIDCrackerI() = default;
};

// Translates between record ids and positions in the whole table: 0, 1, 2, ... through all blocks.
class CCommonDBDirectAccessI {
 public:
  virtual uint32_t GetRecordCount() = 0;
  virtual std::optional<uint32_t> GetIDAtPosition(uint32_t position) = 0;
  virtual std::optional<uint32_t> GetPositionOfID(uint32_t id) = 0;

 protected:
  ~CCommonDBDirectAccessI() = default;
};

class CCommonDatabaseI : public CCmnDBMsgSrcI {
 public:
  virtual ~CCommonDatabaseI() = default;

  virtual uint32_t GetFieldCount() const = 0;
  // Empty for a number out of range. Shapes are presented in real units.
  virtual Counted<CAttFieldI> GetField(uint32_t field) = 0;
  // Appends a computed field. False, and nothing has changed, when the formula cannot be used or
  // the table is not that of a network level.
  virtual bool AddField(std::u16string_view /*name*/, FormulaMode /*mode*/,
                        std::u16string_view /*formula*/) {
    return false;
  }

  virtual uint32_t GetBlockCount() = 0;
  // Whether every number below the count has a block.
  virtual bool AreAllBlocksPresent() = 0;
  virtual bool IsBlockPresent(uint32_t block) = 0;
  // Empty for a block or a field out of range. A field may be listed more than once; the list may
  // be empty, except for a dBASE table. The table of a network level may give one block to several
  // callers.
  virtual Counted<CCommonDatabaseBlockI> GetBlock(uint32_t block,
                                                  std::span<const uint32_t> fields) = 0;
  // Takes back a block of this table that its holder is done with, so that the next block made
  // may take its room. A table that keeps none lets go of it.
  virtual void GiveBackBlock(Counted<CCommonDatabaseBlockI> block) { block.Reset(); }
  // Empty when the field keeps no extents.
  virtual std::optional<FieldExtent> GetExtent(uint32_t field) = 0;

  // Blocks and records that are held stay valid.
  virtual void ClearCache() = 0;

  // These live as long as the table. To hold one: Counted(table, &table->GetIDCracker()).
  virtual CCommonDBIDCrackerI& GetIDCracker() = 0;
  virtual CCommonDBDirectAccessI& GetDirectAccess() = 0;
  virtual CCommonQueryProcessorI& GetQueryProcessor() = 0;
};

// The number of the first field of that name, without regard to case.
std::optional<uint32_t> FindTableFieldByName(CCommonDatabaseI& table, std::u16string_view name);

// One record through the listed fields. Empty when the table has no such record or field.
Counted<IM::CSTRecordI> ReadRecord(CCommonDatabaseI& table, RecordPosition record,
                                   std::span<const uint32_t> fields);
// One value of the record with that id. Empty too when its content does not convert.
Counted<CRDataType> ReadFieldValue(CCommonDatabaseI& table, uint32_t id, uint32_t field);

}  // namespace jvx
