/*
 * Lets a turn source read whole numbers from the engine table behind a host table, by object id
 * and field index. MakeHostTurnsTable gets the engine objects from the host table and wraps them
 * in one database object, which the adapter keeps for as long as it lives. A caller first turns a
 * name into a field index with FindField, then reads rows with that index.
 */
#include "netdataset/host_turns_table.h"

#include <cmath>
#include <optional>

#include "platform/com/com_ptr.h"
#include "plugin/dataset_interfaces.h"
#include "tables/engine/open.h"
#include "tables/formula_fields/value_to_double.h"
#include "tables/table.h"
#include "turns/turn_source.h"
#include "values/named_field.h"

namespace jvx {
namespace {

class HostTurnsTable final : public CTurnsTableI, public CountedObject {
 public:
  explicit HostTurnsTable(Counted<CCommonDatabaseI> table) : table_(std::move(table)) {}

  std::optional<uint32_t> FindField(std::u16string_view name) const override {
    for (uint32_t field = 0; field < table_->GetFieldCount(); ++field) {
      if (table_->GetField(field)->GetNamePtr() == name) return field;
    }
    return std::nullopt;
  }

  // Reads through a double: 12.0 gives 12, while 12.5, NaN, infinity and a missing value give
  // nothing. The limit of 9.0e15 lies below 2^53, up to which a double holds whole numbers
  // exactly, so the cast loses nothing.
  std::optional<int64_t> GetIntegerValue(uint32_t object_id, uint32_t field) override {
    const Counted<CRDataType> value = ReadFieldValue(*table_, object_id, field);
    const std::optional<double> number =
        value ? QFormulaParser::ValueToDouble(*value) : std::nullopt;
    // Only whole numbers that fit are rows.
    if (!number || *number != std::trunc(*number) || std::abs(*number) > 9.0e15) {
      return std::nullopt;
    }
    return static_cast<int64_t>(*number);
  }

 private:
  Counted<CCommonDatabaseI> table_;
};

}  // namespace

Counted<CTurnsTableI> MakeHostTurnsTable(ITable* table) {
  if (!table) return nullptr;
  const auto access = ComPtr(table).TryAs<ILowLevelJVXAccess>();
  Counted<CSMLLDatabaseI> engine_table;
  Counted<CSMBlockSetI> blocks;
  if (!access || FAILED(access->GetEngineObjects(&engine_table, &blocks)) || !engine_table ||
      !blocks) {
    return nullptr;
  }
  return MakeCounted<HostTurnsTable>(
      CreateSMCommonDatabase(std::move(engine_table), std::move(blocks)));
}

}  // namespace jvx
