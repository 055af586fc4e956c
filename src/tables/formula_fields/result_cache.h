#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>

#include "tables/formula_fields/formula_field.h"
#include "values/holders.h"

namespace jvx::QFormulaParser {

// The results of a formula whose only source field repeats its values, as a road class does. It
// switches itself off for good when there are other fields, when the field holds neither texts,
// signed integers nor doubles, or when repeats prove rare.
class ResultCache {
 public:
  bool enabled() const { return enabled_; }

  // `fields` holds at least those that the formula reads.
  void ChooseKey(const CBindFieldsImpl& fields);
  void BindKey(const CID2PosI& positions);

  // The result for the record's key, or else a null pointer. Valid until the next Store or Clear.
  const CRDataType* Find(IM::CSTRecordI& record);
  // Notes the result for which the last Find looked in vain.
  void Store(const CRDataType& result);

  void Clear();

 private:
  using Result = std::unique_ptr<CRDTypeImplI>;
  enum class KeyKind { kNone, kNumber, kText };

  template <typename Key>
  const CRDataType* Lookup(const std::unordered_map<Key, Result>& results, const Key& key);
  void SwitchOff();

  bool enabled_ = true;
  uint32_t key_id_ = UINT32_MAX;
  uint32_t key_position_ = kUnboundPosition;
  // The key of the last Find. A number is known by the bits of its double.
  KeyKind key_kind_ = KeyKind::kNone;
  uint64_t number_key_ = 0;
  std::u16string text_key_;
  uint64_t lookups_ = 0;
  uint64_t hits_ = 0;
  uint64_t computations_ = 0;
  std::unordered_map<uint64_t, Result> by_number_;
  std::unordered_map<std::u16string, Result> by_text_;
};

}  // namespace jvx::QFormulaParser
