// The records of one level of a network, as a CommonDB table that starts without fields. AddField
// gives it those of the network description: shape fields of the level's engine table, and formulas
// over its records. Of the queries it offers GetBlocksInRect.

#pragma once

#include <cstdint>
#include <string>

#include "base/counted.h"
#include "storage/table.h"
#include "tables/collections.h"
#include "tables/formula_fields/field_factory.h"

namespace jvx {

struct LevelSource {
  uint32_t level = 0;        // from 0
  std::u16string name = {};  // by which formulas call the table
  Counted<CSMLLDatabaseI> table = {};
  Counted<CSMBlockSetI> blocks = {};
};

// `chain` and `factory` are shared by all levels. The new table listens to the last of `tables`
// that sends messages at all: when that one changes, it clears its caches and tells its own sinks.
Counted<CCommonDatabaseI> CreateNetLevelCommonDatabase(
    LevelSource source, const CCommonDBNamedCollI& tables,
    Counted<QFormulaParser::CEvaluatorFactoryI> chain, Counted<CFormulaFieldFactory> factory);

}  // namespace jvx
