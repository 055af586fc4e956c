/*
 * Keeps the stored queries in the order they were added and finds the one that a query text
 * matches. Formulas are tokenized when they are added, and a text that is looked up is tokenized
 * once per search, then compared by its tokens or by its names. A text that matches no stored
 * query can still reach an index through the index-only entries. What is handed out may point into
 * entries_, which a later Add can move, so adding must be finished before the first GetAt.
 */
#include "query/index/stored_queries.h"

#include <algorithm>
#include <utility>

#include "base/text/compare.h"

namespace jvx {

using namespace QFormulaParser;

namespace {

bool AreSameNames(const std::vector<std::u16string>& a, const std::vector<std::u16string>& b) {
  // The order of the names is ignored, but repeats count: {a, b, b} matches {b, a, b} and not {a,
  // a, b}. Lists of different lengths do not match.
  return std::is_permutation(a.begin(), a.end(), b.begin(), b.end());
}

}  // namespace

CSMStoredQueryImpl::CSMStoredQueryImpl(std::u16string_view formula, TokenizedFormula tokens,
                                       uint32_t id)
    : formula_(formula), tokens_(std::move(tokens)), id_(id) {}

uint32_t CSMStoredQueryImpl::GetParameterCount() const {
  return static_cast<uint32_t>(tokens_.parameter_names.size());
}

std::optional<std::u16string_view> CSMStoredQueryImpl::GetParameterName(uint32_t parameter) const {
  if (parameter >= GetParameterCount()) return std::nullopt;
  return tokens_.parameter_names[parameter];
}

CSMStoredQueryImpl::Likeness CSMStoredQueryImpl::Match(const TokenizedFormula& query) const {
  const auto same = [](const CToken& a, const CToken& b) {
    return a.code == b.code && a.text == b.text;
  };
  if (std::ranges::equal(tokens_.tokens, query.tokens, same)) return Likeness::kSameTokens;
  const bool same_names = AreSameNames(tokens_.parameter_names, query.parameter_names) &&
                          AreSameNames(tokens_.field_names, query.field_names);
  return same_names ? Likeness::kSameNames : Likeness::kDifferent;
}

bool CSMStoredQueriesImpl::Add(std::u16string_view formula, CSMIndexKeyCalcI* key_calc,
                               CSMIndexI& index) {
  std::optional<TokenizedFormula> tokens = TokenizeFormula(formula, Comparisons::kAllowed);
  if (!tokens) return false;
  // GetCount() is taken before the entry goes in, so the id equals the entry's place: the third
  // query gets 2. A formula that does not tokenize has already returned and uses up no id.
  entries_.push_back({{formula, std::move(*tokens), GetCount()}, key_calc, &index});
  return true;
}

void CSMStoredQueriesImpl::AddIndexOnly(std::u16string_view formula, CSMIndexI& index) {
  index_only_entries_.push_back({std::u16string(formula), &index});
}

Counted<const CSMStoredQueryI> CSMStoredQueriesImpl::GetAt(uint32_t number) const {
  return number < GetCount() ? table_.Share(&entries_[number].query) : nullptr;
}

Counted<CSMIndexKeyCalcI> CSMStoredQueriesImpl::GetKeyCalc(std::u16string_view text) const {
  const Entry* entry = Find(text);
  return entry && entry->key_calc ? table_.Share(entry->key_calc) : nullptr;
}

Counted<CSMIndexI> CSMStoredQueriesImpl::GetIndex(std::u16string_view text) const {
  // A text that does not tokenize also goes on to the loop below.
  if (const Entry* entry = Find(text)) return table_.Share(entry->index);
  for (const IndexOnlyEntry& entry : index_only_entries_) {
    if (EqualsNoCase(entry.formula, text)) return table_.Share(entry.index);
  }
  return nullptr;
}

const CSMStoredQueriesImpl::Entry* CSMStoredQueriesImpl::Find(std::u16string_view text) const {
  using enum CSMStoredQueryImpl::Likeness;
  const std::optional<TokenizedFormula> query = TokenizeFormula(text, Comparisons::kAllowed);
  if (!query) return nullptr;
  // Two passes, so that a later entry with the same tokens wins over an earlier one that only has
  // the same names.
  for (const auto likeness : {kSameTokens, kSameNames}) {
    for (const Entry& entry : entries_) {
      if (entry.query.Match(*query) == likeness) return &entry;
    }
  }
  return nullptr;
}

}  // namespace jvx
