// How queries see the indexes of a table, whatever their format and kind.
//
// An empty answer means that a key, an index or a calculator does not exist. An index that cannot
// be read throws, so that a damaged file never looks like an absent key. Indexes belong to the
// thread of their table.

#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "base/counted.h"
#include "platform/guid.h"
#include "query/browse/selection.h"
#include "query/index/key_list.h"

namespace jvx {

class CRDataType;
class CSMQueryParamsI;

// The identity of an index file, as far as the file states it.
struct CSMIndexIDIm {
  std::optional<GUID> first_id = {};   // its own
  std::optional<GUID> second_id = {};  // that of the table version which it describes
};

// Computes the keys under which an index holds a value of its field.
class CSMFieldKeyCalcI {
 public:
  virtual ~CSMFieldKeyCalcI() = default;

  virtual uint32_t GetInputField() const = 0;
  // Empty for a value that cannot be keyed.
  virtual Counted<CIndObjIDBrowserI> CalcKeysForValue(const CRDataType& value) = 0;
};

// Computes the keys of an index from the $parameters of a stored query.
class CSMIndexKeyCalcI {
 public:
  virtual ~CSMIndexKeyCalcI() = default;

  virtual std::u16string_view GetKeyFormula() const = 0;
  virtual uint32_t GetInputCount() const = 0;
  virtual std::optional<std::u16string_view> GetInputName(uint32_t input) const = 0;
  // Empty when a parameter is missing or cannot be keyed.
  virtual Counted<CIndObjIDBrowserI> CalcKeys(const CSMQueryParamsI& params) = 0;
};

enum class ClauseKind : uint8_t { kEqual, kGreater, kLess, kGreaterOrEqual, kLessOrEqual };

// All of one kind, and borrowed for the call.
using ClauseValues = std::span<const CRDataType* const>;

// Answers comparisons of an index's field with values.
class CSMClauseIndexI {
 public:
  virtual ~CSMClauseIndexI() = default;

  virtual bool IsExactFor(ClauseKind kind) const = 0;
  // The records for which the comparison holds with any of the values. Empty when the index cannot
  // tell, as for a value that has no key.
  virtual std::optional<Selection> FindByClause(ClauseKind kind, ClauseValues values) = 0;
};

// A browser that an index hands out stays usable after the index has been released.
class CSMIndexI {
 public:
  virtual ~CSMIndexI() = default;

  // Empty for an index of format 1, and for one that has no file.
  virtual std::optional<CSMIndexIDIm> GetIndexId() const = 0;
  // Whether its answers select just the matching records.
  virtual bool IsExact() const = 0;

  // Empty when the key is not present.
  virtual Counted<CSMBlockIDBrowserI> Find(uint64_t key) = 0;
  // The union over all keys. When none is present, it is empty or selects nothing.
  virtual Counted<CSMBlockIDBrowserI> FindAny(CIndObjIDBrowserI& keys);

  // The same two, restricted to `prior`.
  Counted<CSMBlockIDBrowserI> FindWithin(uint64_t key, Counted<CSMBlockIDBrowserI> prior);
  Counted<CSMBlockIDBrowserI> FindAnyWithin(CIndObjIDBrowserI& keys,
                                            Counted<CSMBlockIDBrowserI> prior);

  // A part of this index. Null in format 1.
  virtual CSMClauseIndexI* GetClauseIndex() = 0;
};

struct FieldIndex {
  Counted<CSMFieldKeyCalcI> key_calc;
  Counted<CSMIndexI> index;
};

// The indexes of a table, numbered from 0. What it hands out keeps the table open.
class CSMIndexesI {
 public:
  virtual ~CSMIndexesI() = default;

  virtual uint32_t GetCount() const = 0;
  virtual Counted<CSMIndexI> GetIndex(uint32_t number) = 0;
  // Valid as long as the collection. An empty name counts as none.
  virtual std::optional<std::u16string_view> GetIndexName(uint32_t number) const = 0;
  virtual Counted<CSMIndexKeyCalcI> GetKeyCalc(uint32_t number) = 0;
  // Empty for an index that covers no single field.
  virtual Counted<CSMFieldKeyCalcI> GetFieldKeyCalc(uint32_t number) = 0;
  // The index that serves comparisons of a field.
  virtual std::optional<FieldIndex> FindIndexForField(uint32_t field) = 0;

  // Descriptor files may list lookup indexes, but none is ever opened.
  uint32_t GetLookupIndexCount() const { return 0; }
};

}  // namespace jvx
