// The turns file (".tur"): for each level of a network, rows of turn data in blocks that are
// decoded on demand, and the index directories that the turn index reads (turns_index.h).
//
// A row is a flag and a path of directed edges of its level. Above level 0 it also links to its row
// on the level below, and each entry tells which part of its edge the turn covers, in percent.

#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "base/counted.h"
#include "network/edge_cursor.h"
#include "network/elements.h"
#include "network/files/block_file.h"
#include "network/turn/record.h"
#include "storage/cache/slot_cache.h"

namespace jvx {

inline constexpr uint32_t kNoTurnRow = 0xFFFFFFFF;

enum class TurnsFileVersion : uint32_t { kOlder = 0x00070200, kCurrent = 0x01000000 };

// One row. A row that is held keeps its decoded block alive, also after the cache has dropped it.
class CComplexTurnI {
 public:
  virtual ~CComplexTurnI() = default;

  virtual uint32_t GetLevel() const = 0;
  virtual uint32_t GetRow() const = 0;
  // The row on the level below that this one refines; kNoTurnRow on level 0.
  virtual uint32_t GetLink() const = 0;
  virtual TurnFlag GetFlag() const = 0;

  virtual uint32_t GetCount() const = 0;
  // Both are empty for an index not below the count. An entry may be kNoEdge where the level has
  // no street for that piece of the turn.
  virtual std::optional<DirectedEdge> GetEdge(uint32_t i) const = 0;
  // On level 0 every entry covers its whole edge.
  virtual std::optional<StretchF> GetPosition(uint32_t i) const = 0;
};

// The open file. What cannot be read is thrown; all readers share one stream, and so one thread.
class CTurnsFileI {
 public:
  virtual ~CTurnsFileI() = default;

  virtual TurnsFileVersion GetVersion() const = 0;
  virtual uint32_t GetLevelCount() const = 0;
  // 0 for a level not below the count.
  virtual uint32_t GetRowCount(uint32_t level) const = 0;
  // Empty for a row that the level does not have.
  virtual Counted<CComplexTurnI> GetComplexTurn(uint32_t level, uint32_t row) = 0;
  // The same for a row that the file itself names (a link, an index record): one that is missing
  // throws ErrorCode::kCheckFailed.
  virtual Counted<CComplexTurnI> ReadComplexTurn(uint32_t level, uint32_t row) = 0;
  // Drops the decoded blocks of a level. Rows that are held stay readable.
  virtual void FlushBlocks(uint32_t level) = 0;

  // The stream, placed where the index directories begin.
  virtual CCompStream& SeekToIndexDirectories() = 0;
  virtual const CStreamHolder& stream() const = 0;
};

// Reads the header and the level tables. A wrong magic, version, offset or count throws
// ErrorCode::kCheckFailed; a file that is too short for its tables, CArchiveException.
Counted<CTurnsFileI> ReadTurnsFileHeader(std::u16string_view path);

}  // namespace jvx
