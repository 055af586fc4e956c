/*
 * Looks up keys in a low-level index file and answers with browsers over table block ids. A single
 * key takes the same path as many: each is split, its high part selects an index block through the
 * cache, and its low part an entry there.
 */
#include "query/index/format1/attribute_index.h"

#include <utility>
#include <vector>

#include "query/browse/basic_browsers.h"
#include "query/browse/logical_browsers.h"
#include "storage/table_services.h"

namespace jvx {
namespace {

LowLevelSource OpenSource(TableContextI& table, std::u16string_view path) {
  const auto stream = MakeCounted<CCompFileStream>();
  stream->Open(path);
  return {stream, table.direct_access().GetBlockCount()};
}

}  // namespace

CSMIndexImpl::CSMIndexImpl(TableContextI& table, std::u16string_view path)
    : table_(table), file_(OpenSource(table, path), 0) {}

Counted<CSMBlockIDBrowserI> CSMIndexImpl::Find(uint64_t key) {
  CIndObjIDBrowserImpl keys(key);
  return FindAny(keys);
}

Counted<CSMBlockIDBrowserI> CSMIndexImpl::FindAny(CIndObjIDBrowserI& keys) {
  std::vector<Counted<CBlockIDBrowserI>> entries;
  // The caller may have walked the browser already.
  keys.Reset();
  while (const std::optional<uint64_t> key = keys.Next()) {
    const KeyParts parts = file_.GetIdCracker().Split(*key);
    // All blocks include whatever the other keys select, so the entries found so far can be
    // dropped.
    if (!std::in_range<uint32_t>(parts.high)) return table_.table().CreateBlockIdBrowser();
    if (Counted<CBlockIDBrowserI> entry = FindEntry(parts)) entries.push_back(std::move(entry));
  }
  if (entries.empty()) return nullptr;
  return MakeCounted<CSMBlockIDBrWrap>(UniteAll(entries));
}

Counted<CBlockIDBrowserI> CSMIndexImpl::FindEntry(KeyParts key) {
  const auto block = cache_.Get(key.high, [&] { return file_.GetBlock(key.high); });
  return block ? block->FindKey(key.low) : nullptr;
}

}  // namespace jvx
