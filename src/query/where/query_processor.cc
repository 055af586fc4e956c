/*
 * Answers a condition in two stages: the indexes give a selection of blocks, then Refine wraps it
 * in a record filter if it is not exact and scanning is allowed. Free conditions reach the indexes
 * through a CQueryCalculator, stored queries through keys calculated from their parameters. A
 * prior selection narrows the blocks before the filter is made.
 */
#include "query/where/query_processor.h"

#include <utility>

#include "base/exception.h"
#include "query/browse/basic_browsers.h"
#include "query/browse/logical_browsers.h"
#include "query/index/stored_queries.h"
#include "query/where/filtered_scan.h"
#include "query/where/query_calculator.h"
#include "storage/table_services.h"

namespace jvx {
namespace {

using QFormulaParser::LetterCase;

LetterCase LetterCaseOf(const TableContextI& table) {
  // The calculator and the record filter both get this value, so they treat letter case alike.
  return table.case_sensitive() ? LetterCase::kRespected : LetterCase::kIgnored;
}

}  // namespace

Selection CSMQueryProcessorImpl::Query(std::u16string_view condition, Scanning scanning) {
  return Refine(AskIndexes(condition), condition, scanning);
}

Selection CSMQueryProcessorImpl::QueryWithin(std::u16string_view condition, Scanning scanning,
                                             Counted<CSMBlockIDBrowserI> prior) {
  Selection answer;
  try {
    answer = AskIndexes(condition);
  } catch (const CException&) {
    // Starts from all blocks, marked inexact, so that Refine puts the condition to the records. If
    // scanning is refused, the caller gets the prior blocks, still marked inexact.
    answer = {table_.table().CreateBlockIdBrowser(), false};
  }
  // Intersecting before Refine keeps the filter to blocks of `prior`. An exact answer stays exact,
  // since `prior` counts as exact.
  answer.browser = Intersect(std::move(answer.browser), std::move(prior));
  return Refine(std::move(answer), condition, scanning);
}

std::optional<Selection> CSMQueryProcessorImpl::QueryStored(uint32_t id, Scanning scanning,
                                                            const CSMQueryParamsI& params) {
  return QueryStoredWithin(id, scanning, params, nullptr);
}

std::optional<Selection> CSMQueryProcessorImpl::QueryStoredWithin(
    uint32_t id, Scanning scanning, const CSMQueryParamsI& params,
    Counted<CSMBlockIDBrowserI> prior) {
  const Counted<CSMStoredQueriesI> queries = table_.table().GetStoredQueries();
  const Counted<const CSMStoredQueryI> query = queries ? queries->GetAt(id) : nullptr;
  if (!query) return std::nullopt;

  // Only a view of the text, so `query` is held until Refine has returned.
  const std::u16string_view formula = query->GetFormula();
  const Counted<CSMIndexKeyCalcI> key_calc = queries->GetKeyCalc(formula);
  const Counted<CIndObjIDBrowserI> keys = key_calc ? key_calc->CalcKeys(params) : nullptr;
  if (!keys) return std::nullopt;

  const Counted<CSMIndexI> index = queries->GetIndex(formula);
  Counted<CSMBlockIDBrowserI> found =
      prior ? index->FindAnyWithin(*keys, std::move(prior)) : index->FindAny(*keys);
  // No browser means that the keys match nothing. That is an answer with no blocks, unlike the
  // empty optional above for a query that cannot be asked.
  if (!found) found = MakeCounted<CSMBlockIDBrowserNULL>();
  return Refine({std::move(found), index->IsExact()}, formula, scanning, &params);
}

Selection CSMQueryProcessorImpl::AskIndexes(std::u16string_view condition) {
  const Counted<CSMIndexesI> indexes = table_.table().GetIndexes();
  if (!indexes) ThrowNotSupportedException();
  // The calculator keeps answers and flags from its run, so each condition gets a new one.
  return CQueryCalculator(table_.table(), *indexes, LetterCaseOf(table_)).Calculate(condition);
}

Selection CSMQueryProcessorImpl::Refine(Selection answer, std::u16string_view condition,
                                        Scanning scanning, const CSMQueryParamsI* params) {
  // With scanning refused, an inexact answer goes back as it is, and its flag tells the caller
  // that it may hold too many blocks.
  if (answer.exact || scanning == Scanning::kRefused) return answer;
  return {MakeFilteredBrowser(std::move(answer.browser), table_.table(), condition,
                              LetterCaseOf(table_), params),
          true};
}

}  // namespace jvx
