/*
 * Keeps a formula's results by the value of its one source field, so that a repeated value needs
 * no computation. ChooseKey and BindKey come first; then each record goes through Find and, after
 * a miss, Store. Find leaves its key in members for Store, so no other Find may come between them.
 * Once switched off, the cache stays off.
 */
#include "tables/formula_fields/result_cache.h"

#include <bit>
#include <utility>

#include "tables/formula_fields/value_to_double.h"
#include "values/convert/copy.h"

namespace jvx::QFormulaParser {
namespace {

// A double holds every 32-bit integer exactly, so different numbers never share a key.
bool CanBeKey(ValueKind kind) {
  return kind == ValueKind::kString || kind == ValueKind::kInt32 || kind == ValueKind::kFloat64;
}

// The more lookups there have been, the more of them must have hit.
bool PaysOff(uint64_t lookups, uint64_t hits, uint64_t computations) {
  constexpr uint64_t kMaxResults = 127;
  // With 60 lookups, 5 hits and 55 computations the cache ends, as 55 > 50. From 100 lookups on,
  // 40 hits carry at most 80 computations.
  return computations <= kMaxResults && (lookups < 50 || computations <= 10 * hits) &&
         (lookups < 100 || computations <= 2 * hits);
}

}  // namespace

void ResultCache::ChooseKey(const CBindFieldsImpl& fields) {
  if (fields.GetFieldCount() != 1) return SwitchOff();
  key_id_ = fields.GetFieldAt(0);
}

void ResultCache::BindKey(const CID2PosI& positions) {
  key_position_ = positions.Find(key_id_).value_or(kUnboundPosition);
  if (key_position_ == kUnboundPosition) SwitchOff();
}

const CRDataType* ResultCache::Find(IM::CSTRecordI& record) {
  // Every early return below thus leaves Store with nothing to do.
  key_kind_ = KeyKind::kNone;
  const CRDataType* value = record.BorrowValue(key_position_);
  if (!value || !CanBeKey(value->GetType())) {
    SwitchOff();
    return nullptr;
  }
  // A null still holds a number, but need not give that number's result.
  if (value->IsNull()) return nullptr;

  if (const auto* string = value->AsIf<CRStringType>()) {
    key_kind_ = KeyKind::kText;
    text_key_ = string->text();
    return Lookup(by_text_, text_key_);
  }
  key_kind_ = KeyKind::kNumber;
  // Comparing bits lets a NaN find its own entry, and keeps 0.0 and -0.0 apart, which division can
  // tell apart too.
  number_key_ = std::bit_cast<uint64_t>(*ValueToDouble(*value));
  return Lookup(by_number_, number_key_);
}

template <typename Key>
const CRDataType* ResultCache::Lookup(const std::unordered_map<Key, Result>& results,
                                      const Key& key) {
  ++lookups_;
  const auto found = results.find(key);
  if (found == results.end()) return nullptr;
  ++hits_;
  return &found->second->GetDataType();
}

void ResultCache::Store(const CRDataType& result) {
  if (key_kind_ == KeyKind::kNone) return;
  // Null results count as computations too, though they are not kept.
  if (!PaysOff(lookups_, hits_, ++computations_)) return SwitchOff();
  // A copy of a null would lose the number that arithmetic goes on with.
  if (result.IsNull()) return;
  Result copy = QHelperVisitors::CCopyRDTypeImpl::Copy(result, /*owner=*/nullptr);
  (key_kind_ == KeyKind::kText ? by_text_[text_key_] : by_number_[number_key_]) = std::move(copy);
}

void ResultCache::Clear() {
  by_number_.clear();
  by_text_.clear();
  // The counters restart with the maps, so the limit on computations also bounds the stored
  // results.
  lookups_ = hits_ = computations_ = 0;
}

void ResultCache::SwitchOff() {
  Clear();
  enabled_ = false;
}

}  // namespace jvx::QFormulaParser
