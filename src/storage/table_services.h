// The seam between a table and the query layer above it, which provides the table's shape
// information, spatial index, attribute indexes, stored queries and query processor.

#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string_view>

#include "base/counted.h"
#include "platform/guid.h"
#include "storage/block_guids.h"
#include "storage/table.h"

namespace jvx {

class CCompFileStream;

// What a table shows to its services. The table owns them, so they must not keep anything that
// counts it (its Counted parts, block sets, browsers); these plain references last as long as they
// do. What they hand out is counted on `owner()`, or has it as parent.
class TableContextI {
 public:
  virtual CSMLLDatabaseI& table() = 0;
  virtual CountedObject& owner() = 0;

  virtual CSMDirectAccessI& direct_access() = 0;
  virtual CSMIDCrackerI& id_cracker() = 0;
  // Null in format 1.
  virtual const CSMDataIDI* data_id() const = 0;
  // One for each block, from OpenSpatialIndex to FinishSpatialIndex. None in format 1.
  virtual BlockGuids block_guids() const = 0;

  // The path of the ".idi" file, which need not exist. Empty when none could be derived.
  virtual std::u16string_view index_descriptor_path() const = 0;
  // See CSMLLDatabaseI::SetQueryOption.
  virtual bool case_sensitive() const = 0;

  // Opens the table's data unless that is done, and with it the spatial index. Throws.
  virtual void OpenData() = 0;

 protected:
  ~TableContextI() = default;
};

// The services of one table. They are destroyed before any other part of it.
class TableServicesI {
 public:
  virtual ~TableServicesI() = default;

  // Hands over the ".jvi" file of a table that has one and has a shape field. A format-1 table does
  // so while it opens, and what this throws fails that. A format-2 table does so as its data opens,
  // before it walks its directory: this then answers the ids that the file stores for its entries,
  // in order as they lie in it, for the walk to hold against those of the blocks (empty where
  // there are none to hold against), and keeps what fails for FinishSpatialIndex.
  virtual std::span<const uint8_t> OpenSpatialIndex(std::unique_ptr<CCompFileStream> stream) = 0;
  // Format 2, as the last step of opening the data (the direct access already answers): the first
  // `matched` blocks have, in order, the first ids that OpenSpatialIndex answered. What this throws
  // fails that step.
  virtual void FinishSpatialIndex(uint32_t matched) = 0;
  // Format 2, where opening the data fails between the two.
  virtual void DropSpatialIndex() = 0;
  // Asked only for shape fields, and perhaps before the data is open.
  virtual Counted<CSMShapeInfoI> GetShapeInfo(uint32_t field) = 0;

  // Called once, with the data open, before any of the three below. False when the table must do
  // without indexes; only a format-1 table then still asks for its query processor.
  virtual bool OpenIndexes() = 0;
  virtual Counted<CSMIndexesI> GetIndexes() = 0;
  virtual Counted<CSMStoredQueriesI> GetStoredQueries() = 0;
  virtual Counted<CSMQueryProcessorI> GetQueryProcessor() = 0;
};

// Makes the services of a table whose header has just been read.
using TableServicesFactory = std::unique_ptr<TableServicesI> (*)(TableContextI& table);

}  // namespace jvx
