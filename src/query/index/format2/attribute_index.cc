/*
 * Answers lookups in one attribute index, by ready keys or by the values of a clause. Values are
 * bound to the encoder of the file, which calculates their keys; each key is split into a high
 * part that selects a block and a low part that is looked up in it. The ids found for all keys are
 * gathered in one list before a browser is made of them. The encoder keeps the bound values, so
 * binding, calculating and fetching keys must follow each other without another binding between.
 */
#include "query/index/format2/attribute_index.h"

#include <utility>

#include "query/browse/id_list_browser.h"
#include "storage/table_services.h"

namespace jvx {

Counted<CSMBlockIDBrowserI> CSMIndexImpl2::Find(uint64_t key) {
  std::vector<uint32_t> ids;
  AddIds(key, ids);
  return ids.empty() ? nullptr : Browse(std::move(ids));
}

Counted<CSMBlockIDBrowserI> CSMIndexImpl2::FindAny(CIndObjIDBrowserI& keys) {
  std::vector<uint32_t> ids;
  keys.Reset();
  while (const std::optional<uint64_t> key = keys.Next()) AddIds(*key, ids);
  return Browse(std::move(ids));
}

uint32_t CSMIndexImpl2::GetInputCount() const {
  return static_cast<uint32_t>(file_.encoder().GetParamCount());
}

std::optional<std::u16string_view> CSMIndexImpl2::GetInputName(uint32_t input) const {
  return file_.encoder().GetParamName(input);
}

Counted<CIndObjIDBrowserI> CSMIndexImpl2::CalcKeys(const CSMQueryParamsI& params) {
  const auto keys = MakeCounted<CIndObjIDBrowserImpl>();
  return file_.encoder().BindParams(params) && AddKeys(*keys) ? keys : nullptr;
}

Counted<CIndObjIDBrowserI> CSMIndexImpl2::CalcKeysForValue(const CRDataType& value) {
  const auto keys = MakeCounted<CIndObjIDBrowserImpl>();
  return file_.encoder().BindInput(value) && AddKeys(*keys) ? keys : nullptr;
}

std::optional<Selection> CSMIndexImpl2::FindByClause(ClauseKind kind, ClauseValues values) {
  if (GetInputCount() != 1) return std::nullopt;
  // The selection is marked as inexact, since blocks without a match are in it too.
  if (kind != ClauseKind::kEqual) return Selection{table_.table().CreateBlockIdBrowser(), false};

  CIndObjIDBrowserImpl keys;
  for (const CRDataType* value : values) {
    // One value without keys gives up the whole clause; leaving it out would lose its matches from
    // the selection.
    if (!file_.encoder().BindInput(*value) || !AddKeys(keys)) return std::nullopt;
  }
  if (!HasRoomFor(keys)) return std::nullopt;
  return Selection{FindAny(keys), IsExact()};
}

bool CSMIndexImpl2::AddKeys(CIndObjIDBrowserImpl& keys) {
  // Keys are added to those already present, which lets FindByClause collect several values in one
  // browser.
  if (!file_.encoder().Calculate()) return false;
  while (const std::optional<uint64_t> key = file_.encoder().GetNextKey64()) keys.AddKey(*key);
  return true;
}

// The key of a negative number has all its upper bits set. A file of narrower keys cannot have
// recorded it, so its absence there proves nothing.
bool CSMIndexImpl2::HasRoomFor(CIndObjIDBrowserI& keys) const {
  if (file_.flags().holds_64_bit_keys()) return true;
  keys.Reset();
  while (const std::optional<uint64_t> key = keys.Next()) {
    // A high part of 0xFFFFFFFF still fits, while 0x100000000 does not and makes the answer false.
    if (!std::in_range<uint32_t>(file_.GetIdCracker().Split(*key).high)) return false;
  }
  return true;
}

void CSMIndexImpl2::AddIds(uint64_t key, std::vector<uint32_t>& ids) {
  const KeyParts parts = file_.GetIdCracker().Split(key);
  if (const Counted<CSMLLIndexBlockImpl2> block = file_.GetBlock(parts.high)) {
    const std::span<const uint32_t> found = block->FindKey(parts.low);
    // The ids are copied because the span points into the block, which is released at the end of
    // this scope.
    ids.insert(ids.end(), found.begin(), found.end());
  }
}

Counted<CSMBlockIDBrowserI> CSMIndexImpl2::Browse(std::vector<uint32_t> ids) {
  // The file lists either block ids or record ids; the latter need the table's id cracker to be
  // browsed as blocks.
  if (!file_.flags().lists_record_ids()) return BrowseBlockIds(std::move(ids));
  return BrowseRecordIds(std::move(ids), table_.id_cracker());
}

}  // namespace jvx
