// The computed fields of a network level's table. To read some of them:
//
//   CBindFieldsImpl sources;
//   for (auto& field : fields) field->CollectFields(sources);
//   ... read source records that hold the fields sources.positions().ids(), in that order ...
//   field->BindFields(sources.positions());
//   Counted<CRDataType> value = field->GetValue(record);

#pragma once

#include <cstdint>
#include <optional>

#include "base/counted.h"
#include "query/condition/fields.h"
#include "values/field_type.h"
#include "values/holders.h"
#include "values/record.h"

namespace jvx {
namespace QFormulaParser {

// The ids of the source fields that computed fields read: each once, in the order of first use.
class CBindFieldsImpl {
 public:
  void AddField(uint32_t id) { positions_.Add(id); }
  uint32_t GetFieldCount() const { return static_cast<uint32_t>(positions_.ids().size()); }
  // `index` must be below the count.
  uint32_t GetFieldAt(uint32_t index) const { return positions_.ids()[index]; }

  // The map of records that hold just these fields.
  const CID2PosImpl& positions() const { return positions_; }

 private:
  CID2PosImpl positions_;
};

}  // namespace QFormulaParser

// Where a record keeps a computed value while it shows it, so that the value outlives later calls
// of the object that computed it without holding one of that object's pooled holders.
struct ComputedValue {
  CFLOAT64TypeImpl number;
  CStringTypeImpl text;
  Counted<CRDataType> held;  // a value of any other kind
};

// Computes a value from a source record. One object may serve several fields, of several levels and
// in several requests, on one thread at a time.
class CFormulaFieldI {
 public:
  virtual ~CFormulaFieldI() = default;

  virtual void CollectFields(QFormulaParser::CBindFieldsImpl& fields) = 0;
  // Call it before each value, since another user may have bound the object in between. That is
  // cheap when none has. `positions` is not kept.
  virtual void BindFields(const CID2PosI& positions) = 0;

  // Empty when the record has no such value; throws when data cannot be read. The value does not
  // change while it is held, and its holder is used again afterwards.
  virtual Counted<CRDataType> GetValue(IM::CSTRecordI& record) = 0;
  // The same without counting or copying. Valid only until the record moves on or this object is
  // next called, by any of its users.
  virtual const CRDataType* BorrowValue(IM::CSTRecordI& record) = 0;
  // The value that GetValue gives, kept in `slot` until the slot's next use.
  virtual const CRDataType* CopyValue(IM::CSTRecordI& record, ComputedValue& slot) {
    slot.held = GetValue(record);
    return slot.held.get();
  }
  // The id of the source field when the formula is that field alone and gives a number: then
  // CopyPlainValue makes of the field's value what CopyValue gives, without this object.
  virtual std::optional<uint32_t> GetPlainFieldId() const { return std::nullopt; }

  // Forgets results, and releases what is kept of source records and other tables.
  virtual void ClearCache() = 0;
};

// For a formula of which GetPlainFieldId has an answer: its value, in `slot`, from that of its
// source field, which is empty when the record has none.
const CRDataType* CopyPlainValue(const CRDataType* field_value, ComputedValue& slot);

// A computed field, as its table is given it.
struct FormulaField {
  Counted<CFormulaFieldI> evaluator;
  Counted<CDFieldType> type;
  std::optional<uint32_t> source_field = {};  // the number of the field that a shape field converts
};

}  // namespace jvx
