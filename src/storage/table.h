#pragma once

#include <cstdint>
#include <optional>

#include "base/counted.h"
#include "platform/guid.h"
#include "storage/block.h"
#include "storage/browser/browser.h"
#include "storage/direct_access.h"
#include "storage/id_cracker.h"

namespace jvx {

class CAttFieldI;
class CCfHeaderI;
class CDataEncXI;

// The query layer defines these; see storage/table_services.h.
class CSMIndexesI;
class CSMQueryProcessorI;
class CSMShapeInfoI;
class CSMStoredQueriesI;

// The version word of a table file.
enum class FileVersion : uint32_t { kFormat1 = 0, kFormat2 = 512 };

// The ids by which companion files name a format-2 table and its fields.
class CSMDataIDI {
 public:
  virtual ~CSMDataIDI() = default;

  // The table's own id and that of its version, where the file has them.
  virtual std::optional<GUID> GetFirstId() const = 0;
  virtual std::optional<GUID> GetSecondId() const = 0;
  virtual std::optional<GUID> GetFieldId(uint32_t field) const = 0;
  virtual std::optional<uint32_t> GetFieldIndexById(const GUID& id) const = 0;
};

struct IdRange {
  uint32_t block_count = 0;
  uint32_t id_bound = 0;  // the id that a record behind the last block would have

  friend bool operator==(const IdRange&, const IdRange&) = default;
};

// An open table of either format. Everything it hands out keeps it open. It is not locked: a table
// and all that comes from it belong to one thread at a time.
//
// The fields are known from the start. A format-2 table reads its block directory and spatial index
// (its "data") on first need; when that fails, the operation throws the cause, and every later one
// that needs the data throws kUnspecified.
class CSMLLDatabaseI {
 public:
  virtual ~CSMLLDatabaseI() = default;

  virtual FileVersion GetFileVersion() const = 0;
  virtual const CCfHeaderI& GetHeader() const = 0;
  // Both are empty in format 1.
  virtual Counted<CSMDataIDI> GetDataID() = 0;
  virtual Counted<const CDataEncXI> GetDataEnc() = 0;

  // The fields that records have. GetField is empty for a number out of range.
  virtual uint32_t GetFieldCount() const = 0;
  virtual Counted<CAttFieldI> GetField(uint32_t field) = 0;
  virtual std::optional<uint32_t> GetOidField() const = 0;
  // Whether the field is stored as text and has its group to itself.
  virtual bool IsPlainTextField(uint32_t field) = 0;

  // All field entries: those above and, in format 2, an object-id field that a stored field of the
  // same name hides. MapFieldIndex gives an entry's field number, if records have it.
  virtual uint32_t GetAllFieldCount() const = 0;
  virtual Counted<CAttFieldI> GetAllField(uint32_t entry) = 0;
  virtual std::optional<uint32_t> MapFieldIndex(uint32_t entry) const = 0;

  virtual Counted<CSMIDCrackerI> GetIdCracker() = 0;
  virtual IdRange GetIdRange() = 0;
  virtual Counted<CSMDirectAccessI> CreateDirectAccess() = 0;
  // Selects every block.
  virtual Counted<CSMBlockIDBrowserI> CreateBlockIdBrowser() = 0;
  // Format 1 ignores the limit and caches 10 blocks.
  virtual Counted<CSMBlockSetI> CreateBlockSet(uint32_t cache_limit) = 0;

  // Empty when the field holds no shapes. This and the next three are also empty for a table that
  // was opened without services.
  virtual Counted<CSMShapeInfoI> GetShapeInfo(uint32_t field) = 0;
  // Empty when the indexes cannot be opened, but a format-1 table always has its query processor.
  virtual Counted<CSMIndexesI> GetIndexes() = 0;
  virtual Counted<CSMStoredQueriesI> GetStoredQueries() = 0;
  virtual Counted<CSMQueryProcessorI> GetQueryProcessor() = 0;
  // Whether queries compare texts case-sensitively, as they do until told otherwise.
  virtual void SetQueryOption(bool case_sensitive) = 0;
};

}  // namespace jvx
