#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "base/counted.h"
#include "query/browse/selection.h"

namespace jvx {

class CSMQueryParamsI;
class TableContextI;

// Whether records may be read to decide what the indexes cannot. If so, every answer is exact.
enum class Scanning : bool { kRefused, kAllowed };

// Answers where clauses over one table.
//
// A scan tests records as its answer is walked. When a record cannot be read or tested, the walk
// throws, and goes on throwing until it is reset. A scanned block can turn out to select nothing.
class CSMQueryProcessorI {
 public:
  virtual ~CSMQueryProcessorI() = default;

  // Throws CNotSupportedException for a bad condition and for a table without an index collection,
  // and the table's own failure when the first record of a scan cannot be read.
  virtual Selection Query(std::u16string_view condition, Scanning scanning) = 0;
  // The answer within `prior`, which it takes over and counts as exact. Here a condition that the
  // indexes refuse is left to the scan.
  virtual Selection QueryWithin(std::u16string_view condition, Scanning scanning,
                                Counted<CSMBlockIDBrowserI> prior) = 0;

  // Both are empty when there is no such stored query, or the parameters give it no keys.
  virtual std::optional<Selection> QueryStored(uint32_t id, Scanning scanning,
                                               const CSMQueryParamsI& params) = 0;
  virtual std::optional<Selection> QueryStoredWithin(uint32_t id, Scanning scanning,
                                                     const CSMQueryParamsI& params,
                                                     Counted<CSMBlockIDBrowserI> prior) = 0;
};

// A member of its table, with no state of its own.
class CSMQueryProcessorImpl final : public CSMQueryProcessorI {
 public:
  explicit CSMQueryProcessorImpl(TableContextI& table) : table_(table) {}

  Selection Query(std::u16string_view condition, Scanning scanning) override;
  Selection QueryWithin(std::u16string_view condition, Scanning scanning,
                        Counted<CSMBlockIDBrowserI> prior) override;
  std::optional<Selection> QueryStored(uint32_t id, Scanning scanning,
                                       const CSMQueryParamsI& params) override;
  // An empty `prior` restricts nothing.
  std::optional<Selection> QueryStoredWithin(uint32_t id, Scanning scanning,
                                             const CSMQueryParamsI& params,
                                             Counted<CSMBlockIDBrowserI> prior) override;

 private:
  Selection AskIndexes(std::u16string_view condition);
  Selection Refine(Selection answer, std::u16string_view condition, Scanning scanning,
                   const CSMQueryParamsI* params = nullptr);

  TableContextI& table_;
};

}  // namespace jvx
