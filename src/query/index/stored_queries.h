// Stored queries: formulas with $parameters that come with a table, each answered by one index.

#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/counted.h"
#include "formula/language/tokenizer.h"
#include "query/index/index.h"

namespace jvx {

class CSMStoredQueryI {
 public:
  virtual ~CSMStoredQueryI() = default;

  virtual std::u16string_view GetFormula() const = 0;
  virtual uint32_t GetId() const = 0;
  virtual uint32_t GetParameterCount() const = 0;
  virtual std::optional<std::u16string_view> GetParameterName(uint32_t parameter) const = 0;
};

// What it hands out keeps the table open.
class CSMStoredQueriesI {
 public:
  virtual ~CSMStoredQueriesI() = default;

  virtual uint32_t GetCount() const = 0;
  // A query's id is its number. Empty beyond the count.
  virtual Counted<const CSMStoredQueryI> GetAt(uint32_t number) const = 0;

  // Both answer for the first stored query that has the same tokens as `text`, else for the first
  // that has the same parameters and fields. Case counts. Empty when there is none.
  virtual Counted<CSMIndexKeyCalcI> GetKeyCalc(std::u16string_view text) const = 0;
  // Goes on to the index-only entries, whose whole texts are compared without regard to case.
  virtual Counted<CSMIndexI> GetIndex(std::u16string_view text) const = 0;
};

class CSMStoredQueryImpl final : public CSMStoredQueryI {
 public:
  enum class Likeness { kSameTokens, kSameNames, kDifferent };

  CSMStoredQueryImpl(std::u16string_view formula, QFormulaParser::TokenizedFormula tokens,
                     uint32_t id);

  std::u16string_view GetFormula() const override { return formula_; }
  uint32_t GetId() const override { return id_; }
  uint32_t GetParameterCount() const override;
  std::optional<std::u16string_view> GetParameterName(uint32_t parameter) const override;

  Likeness Match(const QFormulaParser::TokenizedFormula& query) const;

 private:
  std::u16string formula_;
  QFormulaParser::TokenizedFormula tokens_;
  uint32_t id_;
};

// Filled while a table's indexes open. The indexes and calculators are borrowed from the index
// collection, and are handed out on the count of `table`.
class CSMStoredQueriesImpl final : public CSMStoredQueriesI {
 public:
  explicit CSMStoredQueriesImpl(const CountedObject& table) : table_(table) {}

  // False for a formula that does not tokenize. `key_calc` may be null.
  bool Add(std::u16string_view formula, CSMIndexKeyCalcI* key_calc, CSMIndexI& index);
  void AddIndexOnly(std::u16string_view formula, CSMIndexI& index);

  uint32_t GetCount() const override { return static_cast<uint32_t>(entries_.size()); }
  Counted<const CSMStoredQueryI> GetAt(uint32_t number) const override;
  Counted<CSMIndexKeyCalcI> GetKeyCalc(std::u16string_view text) const override;
  Counted<CSMIndexI> GetIndex(std::u16string_view text) const override;

 private:
  struct Entry {
    CSMStoredQueryImpl query;
    CSMIndexKeyCalcI* key_calc;
    CSMIndexI* index;
  };
  struct IndexOnlyEntry {
    std::u16string formula;
    CSMIndexI* index;
  };

  const Entry* Find(std::u16string_view text) const;

  const CountedObject& table_;
  std::vector<Entry> entries_;
  std::vector<IndexOnlyEntry> index_only_entries_;
};

}  // namespace jvx
