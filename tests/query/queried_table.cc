/*
 * Writes a table to disk, opens it when it is first used, and turns the answers to queries into
 * plain lists of block ids or row numbers that tests can compare. Conditions and rectangles go to
 * the one opened table, and the selections that come back are walked block by block.
 */
#include "query/queried_table.h"

#include "base/text/conversion.h"
#include "query/spatial/shape_info.h"
#include "query/table_factory.h"

namespace jvx {

Counted<CSMLLDatabaseI> OpenQueriedTable(std::u16string_view path) {
  const Counted<CSMDatabaseAccessI> access = CreateTableFactory()->OpenDatabase(path);
  access->SetOidFieldName(u"ObjectID");
  return access->OpenLLDatabase();
}

Numbers BlocksOf(CSMBlockIDBrowserI& selection) {
  Numbers blocks;
  for (selection.Reset(); !selection.IsEnd();) blocks.push_back(selection.Next()->GetBlockID());
  return blocks;
}

Numbers RowsOf(CSMLLDatabaseI& table, CSMBlockIDBrowserI& selection) {
  const Counted<CSMDirectAccessI> access = table.CreateDirectAccess();
  const Counted<CSMIDCrackerI> cracker = table.GetIdCracker();
  Numbers rows;
  selection.Reset();
  while (const Counted<CSMBrowsedBlockI> block = selection.Next()) {
    const auto add = [&](uint32_t position) {
      const uint32_t id = cracker->Join({block->GetBlockID(), position}).value();
      rows.push_back(access->IdToRecordNumber(id).value());
    };
    // A full block stands for each position below its record count; for another block only the
    // positions that its browser lists are taken.
    if (block->IsFullBlock()) {
      const uint32_t count = access->GetBlockRecordCount(block->GetBlockID()).value();
      for (uint32_t position = 0; position < count; ++position) add(position);
    } else {
      const Counted<CObjInBlockBrowserI> positions = block->GetObjBrowser();
      for (positions->Reset(); !positions->IsEnd();) add(positions->Next().value());
    }
  }
  return rows;
}

// Leaves table_ empty. As table_ is declared after folder_, the table is released before the
// folder object is destroyed.
QueriedTable::QueriedTable(const kit::Table& table, const std::vector<kit::Index>& indexes) {
  kit::WriteTable(File(".jvx"), table);
  if (!indexes.empty()) index_files_ = kit::WriteIndexes(File(".jvx"), table, indexes);
}

std::filesystem::path QueriedTable::File(std::string_view extension) const {
  return (folder_ / "table").concat(extension);
}

CSMLLDatabaseI& QueriedTable::operator*() {
  if (!table_) table_ = OpenQueriedTable(kit::WindowsPath(File(".jvx")));
  return *table_;
}

Selection QueriedTable::Query(std::string_view condition, Scanning scanning) {
  return (*this)->GetQueryProcessor()->Query(FromUtf8(condition), scanning);
}

Selection QueriedTable::Window(int32_t x_min, int32_t y_min, int32_t x_end, int32_t y_end,
                               std::optional<uint32_t> field) {
  Counted<CSMShapeInfoI> shapes = (*this)->GetShapeInfo(field.value_or(0));
  // Goes on from field to field until one has shape information, so the table must have such a
  // field, and that field a spatial index.
  for (uint32_t next = 1; !shapes; ++next) shapes = (*this)->GetShapeInfo(next);
  return shapes->GetSpatialIndex()->FindInRect({x_min, y_min, x_end, y_end});
}

}  // namespace jvx
