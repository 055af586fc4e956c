/*
 * Builds the lookups for many keys and for a prior selection out of the virtual Find and FindAny,
 * so an index that implements Find alone gets all of them.
 */
#include "query/index/index.h"

#include <utility>
#include <vector>

#include "query/browse/logical_browsers.h"

namespace jvx {
namespace {

// A null `found` stands for an absent key and stays null, so Intersect never receives it.
Counted<CSMBlockIDBrowserI> Restrict(Counted<CSMBlockIDBrowserI> found,
                                     Counted<CSMBlockIDBrowserI> prior) {
  return found ? Intersect(std::move(found), std::move(prior)) : nullptr;
}

}  // namespace

Counted<CSMBlockIDBrowserI> CSMIndexI::FindAny(CIndObjIDBrowserI& keys) {
  std::vector<Counted<CSMBlockIDBrowserI>> answers;
  // A list that was just filled stands at its end, and Reset is what sorts it.
  keys.Reset();
  while (const std::optional<uint64_t> key = keys.Next()) {
    if (Counted<CSMBlockIDBrowserI> found = Find(*key)) answers.push_back(std::move(found));
  }
  return UniteAll(answers);
}

Counted<CSMBlockIDBrowserI> CSMIndexI::FindWithin(uint64_t key, Counted<CSMBlockIDBrowserI> prior) {
  return Restrict(Find(key), std::move(prior));
}

Counted<CSMBlockIDBrowserI> CSMIndexI::FindAnyWithin(CIndObjIDBrowserI& keys,
                                                     Counted<CSMBlockIDBrowserI> prior) {
  return Restrict(FindAny(keys), std::move(prior));
}

}  // namespace jvx
