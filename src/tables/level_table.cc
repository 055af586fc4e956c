/*
 * Presents one network level as a table whose fields are computed from the records of an engine
 * table. AddField turns a formula into an evaluator, stored at the new field's number. MakePlan
 * gathers the evaluators of the requested fields into a FormulaPlan, which works out the engine
 * fields to load and computes each value from the loaded record. Plans share the evaluators with
 * the table. A change reported through link_ clears the caches and is then passed on.
 */
#include "tables/level_table.h"

#include <optional>
#include <utility>
#include <vector>

#include "base/exception.h"
#include "tables/engine/engine_backed_table.h"
#include "tables/formula_fields/converted_field.h"

namespace jvx {
namespace {

using QFormulaParser::CEvaluatorFactoryI;
using QFormulaParser::CFieldsInfo;

// Throws for an unknown id, so a formula must have been built from these same fields.
uint32_t FindFieldById(const CFieldsInfo& fields, uint32_t id) {
  for (uint32_t field = 0; field < fields.GetCount(); ++field) {
    if (fields.GetField(field).GetId() == id) return field;
  }
  ThrowException();
}

// Reads just the engine fields that the formulas use, each once.
class FormulaPlan : public ReadPlan {
 public:
  FormulaPlan(std::vector<Counted<CFormulaFieldI>> evaluators, const CFieldsInfo& engine_fields)
      : evaluators_(std::move(evaluators)) {
    unchanged.assign(evaluators_.size(), false);
    for (const auto& evaluator : evaluators_) evaluator->CollectFields(used_);
    // source_fields follows the order of the collected ids, since a position in used_ serves as an
    // index into the source record. If the formulas use ids 12 and 5 in that order, id 5 has
    // position 1 and source_fields[1] is its field number.
    for (const uint32_t id : used_.positions().ids()) {
      source_fields.push_back(FindFieldById(engine_fields, id));
    }
    // Runs after all formulas have been collected, when the positions are complete. An entry stays
    // empty for a real formula, which sends ComputeInto to the evaluator.
    for (const auto& evaluator : evaluators_) {
      const std::optional<uint32_t> id = evaluator->GetPlainFieldId();
      plain_positions_.push_back(id ? used_.positions().Find(*id) : std::nullopt);
    }
  }

  Counted<CRDataType> Compute(IM::CSTRecordI& source, uint32_t index) override {
    CFormulaFieldI& evaluator = *evaluators_[index];
    // Another plan may have bound the shared evaluator to other positions since the last call, so
    // it is bound anew each time.
    evaluator.BindFields(used_.positions());
    return evaluator.GetValue(source);
  }

  const CRDataType* ComputeInto(IM::CSTRecordI& source, uint32_t index,
                                ComputedValue& slot) override {
    // A plain reference needs no binding and no evaluation: the source value is copied straight
    // into the slot.
    if (const std::optional<uint32_t> position = plain_positions_[index]) {
      return CopyPlainValue(source.BorrowValue(*position), slot);
    }
    CFormulaFieldI& evaluator = *evaluators_[index];
    evaluator.BindFields(used_.positions());
    return evaluator.CopyValue(source, slot);
  }

 private:
  std::vector<Counted<CFormulaFieldI>> evaluators_;
  QFormulaParser::CBindFieldsImpl used_;
  // By requested field, where its formula is a plain field reference: that field in the source.
  std::vector<std::optional<uint32_t>> plain_positions_;
};

class CNetLevelCommonDB : public EngineBackedTable, private CCmnDBMsgI {
 public:
  // The table pointer is copied to the base, not moved, because engine_fields_ is still read from
  // it afterwards.
  CNetLevelCommonDB(LevelSource source, const CCommonDBNamedCollI& tables,
                    Counted<CEvaluatorFactoryI> chain, Counted<CFormulaFieldFactory> factory)
      : EngineBackedTable(source.table, std::move(source.blocks), BlockReuse::kAlways),
        level_(source.level),
        name_(std::move(source.name)),
        engine_fields_(CFieldsInfo::Of(*source.table)),
        chain_(std::move(chain)),
        factory_(std::move(factory)) {
    // There is only one link, and each Connect may take it from the table before.
    for (uint32_t i = 0; i < tables.GetCount(); ++i) tables.GetAt(i)->Connect(link_);
  }

  void Connect(ConnectLink<CCmnDBMsgI>& link) override { messages_.Connect(link); }

  // The formula is tried before anything is stored, so a failure changes nothing. The evaluator
  // and the field are appended together to keep their numbers equal; the count before appending
  // serves as the id, so the first field gets 0.
  bool AddField(std::u16string_view name, FormulaMode mode, std::u16string_view formula) override {
    const std::optional<FormulaField> field = MakeField(mode, formula);
    if (!field) return false;
    evaluators_.push_back(field->evaluator);
    AppendField(MakeCounted<CAttFieldImpl>(name, GetFieldCount(), field->type),
                field->source_field);
    return true;
  }

  void ClearCache() override {
    EngineBackedTable::ClearCache();
    for (const Counted<CFormulaFieldI>& evaluator : evaluators_) evaluator->ClearCache();
  }

 private:
  // Caches go first, since a sink may read the table again while it is being told.
  void OnDataChanged() override {
    ClearCache();
    messages_.OnDataChanged();
  }

  std::optional<FormulaField> MakeField(FormulaMode mode, std::u16string_view formula) {
    if (mode == FormulaMode::kGeometry) return MakeConvFormulaField(name_, engine_fields_, formula);
    // Must come before MakeField, which receives the level number but neither the table name nor
    // its fields.
    factory_->PrepareEntry(level_, name_, engine_fields_);
    return factory_->MakeField(level_, mode, formula, *chain_);
  }

  // Indexes in the plan follow the request, not the table: for fields 4 and 1, index 0 computes
  // field 4. Each number must be below the field count, as it is not tested here.
  Counted<ReadPlan> MakePlan(std::span<const uint32_t> fields) override {
    std::vector<Counted<CFormulaFieldI>> evaluators;
    for (const uint32_t field : fields) evaluators.push_back(evaluators_[field]);
    return MakeCounted<FormulaPlan>(std::move(evaluators), engine_fields_);
  }

  uint32_t level_;
  std::u16string name_;
  CFieldsInfo engine_fields_;
  Counted<CEvaluatorFactoryI> chain_;
  Counted<CFormulaFieldFactory> factory_;
  std::vector<Counted<CFormulaFieldI>> evaluators_;  // by field
  CCmnDBMsgSrcIm messages_;
  ConnectLink<CCmnDBMsgI> link_{this};
};

}  // namespace

Counted<CCommonDatabaseI> CreateNetLevelCommonDatabase(LevelSource source,
                                                       const CCommonDBNamedCollI& tables,
                                                       Counted<CEvaluatorFactoryI> chain,
                                                       Counted<CFormulaFieldFactory> factory) {
  return MakeCounted<CNetLevelCommonDB>(std::move(source), tables, std::move(chain),
                                        std::move(factory));
}

}  // namespace jvx
