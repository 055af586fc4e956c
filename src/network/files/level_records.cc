/*
 * Ties the edges of a level to the records of its table, in both directions, and keeps the list of
 * fields in step with the table. An edge number serves as a record position, which the table turns
 * into a record id and the id into a block and a place within it. Because that path is long,
 * AskTableFor notes what it learns in known_runs_, which LocateEdge consults first.
 */
#include "network/files/level_records.h"

#include <utility>

#include "base/exception.h"
#include "base/text/compare.h"
#include "tables/table.h"

namespace jvx {
namespace {

// From positions to record ids.
class RecordIdMap : public CNumberMapI {
 public:
  explicit RecordIdMap(const Counted<CCommonDatabaseI>& table)
      : access_(table, &table->GetDirectAccess()) {}

  uint32_t GetCount() const override { return access_->GetRecordCount(); }
  std::optional<uint32_t> MapForward(uint32_t position) const override {
    return access_->GetIDAtPosition(position);
  }
  std::optional<uint32_t> MapBackward(uint32_t id) const override {
    return access_->GetPositionOfID(id);
  }

 private:
  Counted<CCommonDBDirectAccessI> access_;
};

}  // namespace

LevelRecords::LevelRecords(Counted<CCommonDatabaseI> table, uint32_t edge_count)
    : table_(std::move(table)),
      fields_(MakeCounted<CSMBlockDataFieldsIm>()),
      edge_count_(edge_count),
      known_runs_(kKnownRuns) {
  // Fields are listed under the table's own numbers, so a field that cannot be got is an error and
  // not skipped.
  for (uint32_t number = 0; number < table_->GetFieldCount(); ++number) {
    const Counted<CAttFieldI> field = table_->GetField(number);
    if (!field) ThrowException();
    fields_->Add(number, field->GetName());
  }
  record_ids_.SetMap(MakeCounted<RecordIdMap>(table_));
}

bool LevelRecords::BindField(std::u16string_view name, FormulaMode mode,
                             std::u16string_view formula) {
  if (mode > FormulaMode::kBoolean || !table_->AddField(name, mode, formula)) return false;
  // The new field is taken to be the last one. Its name is compared, ignoring case, before the
  // number is listed.
  const uint32_t number = table_->GetFieldCount() - 1;
  const Counted<CAttFieldI> field = table_->GetField(number);
  if (!field || !EqualsNoCase(field->GetName(), name)) return false;
  fields_->Add(number, name);
  return true;
}

std::optional<uint32_t> LevelRecords::GetRecordOfEdge(EdgeId edge) {
  const uint32_t id = record_ids_.MapForward(edge);
  return id != CSHMap2::kAbsent ? std::optional(id) : std::nullopt;
}

std::optional<EdgeId> LevelRecords::GetEdgeOfRecord(uint32_t record_id) {
  const EdgeId edge = record_ids_.MapBackward(record_id);
  // The table may hold more records than the level has edges; those beyond the last edge belong to
  // none.
  return edge < edge_count_ ? std::optional(edge) : std::nullopt;
}

std::optional<RecordPosition> LevelRecords::AskTableFor(EdgeId edge) {
  const std::optional<uint32_t> id = GetRecordOfEdge(edge);
  const std::optional<RecordPosition> place =
      id ? table_->GetIDCracker().SplitID(*id) : std::nullopt;
  if (place) {
    // If edge 1000 is at position 40 of block 7, the run starts at edge 960 with length 41, so 960
    // to 1000 need no further question. Edges 262144 apart share a place, and the later answer
    // replaces the earlier. Edges without a record are not noted and are asked about again.
    known_runs_[PlaceOf(edge)] = {edge - place->position, place->position + 1, place->block};
  }
  return place;
}

}  // namespace jvx
