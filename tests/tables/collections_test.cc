/*
 * Checks table lookups, the field view used by conditions, and two table collections against a
 * small in-memory table. Towns() builds a new table on each call, so the tests share no state, and
 * the collection tests tell tables with equal contents apart by pointer.
 */
#include "tables/collections.h"

#include <gtest/gtest.h>

#include "tables/memory_table.h"
#include "tables/query_fields.h"

namespace jvx {
namespace {

Counted<MemoryTable> Towns() {
  // Three rows in blocks of two leave the second block half full, which the row ids read below
  // depend on.
  return MakeCounted<MemoryTable>(MemoryTable::Fields{TextField(u"Name"), Int32Field(u"People")},
                                  MemoryTable::Rows{{TextValue(u"Ash"), Int32Value(310)},
                                                    {TextValue(u"Elm"), Int32Value(42)},
                                                    {TextValue(u"Oak"), Int32Value(7)}},
                                  /*block_size=*/2);
}

TEST(CommonTable, FindsAFieldByNameAndAValueById) {
  const auto towns = Towns();
  // Case is ignored, but the whole name must match.
  EXPECT_EQ(FindTableFieldByName(*towns, u"PEOPLE"), 1u);
  EXPECT_FALSE(FindTableFieldByName(*towns, u"Peopl"));

  EXPECT_EQ(ReadFieldValue(*towns, 2, 1)->As<CRINT32Type>().GetValue(), 7);
  // Row 3 would fall in the half-filled block, row 4 just past it; both must come back empty.
  EXPECT_FALSE(ReadFieldValue(*towns, 3, 1));
  EXPECT_FALSE(ReadFieldValue(*towns, 4, 1));
  EXPECT_FALSE(ReadFieldValue(*towns, 0, 2));
}

TEST(CommonTable, OffersItsFieldsToConditions) {
  const CCommonDbQFields fields(Towns());
  EXPECT_EQ(fields.FieldName(1), u"People");
  EXPECT_EQ(fields.FieldId(1), 1u);
  EXPECT_EQ(fields.FieldQueryClass(0), QueryClass::kText);
  EXPECT_FALSE(fields.FieldName(2) || fields.FieldId(2) || fields.FieldQueryClass(2));
}

TEST(LevelCollection, KeepsItsOrderAndClearsEveryCache) {
  const auto first = Towns();
  const auto second = Towns();
  CCommonDBCollectionImpl levels;
  levels.Append(first);
  levels.Append(second);

  EXPECT_EQ(levels.GetAt(1).get(), second.get());
  EXPECT_FALSE(levels.GetAt(2));
  levels.ClearCaches();
  EXPECT_EQ(first->cache_clears, 1);
  EXPECT_EQ(second->cache_clears, 1);
}

TEST(NamedCollection, KeepsRepeatedNamesAndFindsTheFirst) {
  const auto first = Towns();
  QCommonDB::CCommonDBNamedColl tables;
  tables.Add(u"towns", first);
  tables.Add(u"TOWNS", Towns());

  EXPECT_EQ(tables.GetName(1), u"TOWNS");
  // The first entry wins even though the second matches the spelling exactly.
  EXPECT_EQ(tables.Find(u"TOWNS").get(), first.get());
  EXPECT_FALSE(tables.Find(u"roads"));
  EXPECT_FALSE(tables.GetName(2));
  EXPECT_FALSE(tables.GetAt(2));
}

}  // namespace
}  // namespace jvx
