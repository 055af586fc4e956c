/*
 * Builds the SQLite database that the table benchmark queries, from the rows that StreetRow makes.
 * Attributes and shapes go into one table and envelopes into an R-tree, joined by the record
 * number. StreetColumns fixes the column order that the inserts here and the benchmark's SELECTs
 * share.
 */
#include "bench/street_store.h"

#include <filesystem>
#include <vector>

#include "bench/sqlite.h"
#include "bench/street_table.h"

namespace bench {

// The qualifier goes before each name: "s." gives "s.oid, s." and so on, for joins.
std::string StreetColumns(const std::string& qualifier) {
  std::string columns = qualifier + "oid";
  for (const kit::Field& field : StreetFields()) columns += ", " + qualifier + field.name;
  return columns;
}

void WriteStreetStore(const std::string& path, uint32_t records) {
  // An old file would make CREATE TABLE fail; a missing one is no error.
  std::filesystem::remove(path);
  Database db(path);
  db.Execute("PRAGMA journal_mode = OFF; PRAGMA synchronous = OFF;");

  std::string create = std::string("CREATE TABLE ") + kStreetsTable + " (oid INTEGER PRIMARY KEY";
  std::string values = "?";
  for (const kit::Field& field : StreetFields()) {
    const char* type = field.type == kit::FieldType::kText      ? "TEXT"
                       : field.type == kit::FieldType::kInteger ? "INTEGER"
                       : field.type == kit::FieldType::kReal    ? "REAL"
                                                                : "BLOB";
    create += ", " + field.name + " " + type;
    values += ", ?";
  }
  db.Execute(create + ")");
  db.Execute(std::string("CREATE VIRTUAL TABLE ") + kStreetBoxes +
             " USING rtree(id, xmin, xmax, ymin, ymax)");

  // One transaction spans all the inserts, which would otherwise each commit alone.
  db.Execute("BEGIN");
  Statement insert = db.Prepare(std::string("INSERT INTO ") + kStreetsTable + " (" +
                                StreetColumns() + ") VALUES (" + values + ")");
  Statement insert_box =
      db.Prepare(std::string("INSERT INTO ") + kStreetBoxes + " VALUES (?, ?, ?, ?, ?)");
  std::vector<double> blob;
  for (uint32_t record = 0; record < records; ++record) {
    const kit::Row row = StreetRow(record, records);
    sqlite3_stmt* statement = insert.get();
    sqlite3_bind_int64(statement, 1, record);
    for (size_t i = 0; i < row.size(); ++i) {
      // Parameters count from 1 and the first is the oid, so field 0 binds to 2.
      const int column = static_cast<int>(i) + 2;
      if (const auto* text = row[i].As<std::string>()) {
        sqlite3_bind_text(statement, column, text->data(), static_cast<int>(text->size()),
                          SQLITE_TRANSIENT);
      } else if (const auto* integer = row[i].As<int64_t>()) {
        sqlite3_bind_int64(statement, column, *integer);
      } else if (const auto* real = row[i].As<double>()) {
        sqlite3_bind_double(statement, column, *real);
      } else if (const auto* shape = row[i].As<kit::Shape>()) {
        kit::Box box;
        box.Add(*shape);
        blob.clear();
        // Only the first part is stored, and at throws if there is none.
        for (const kit::Point point : shape->parts.at(0)) {
          blob.push_back(point.x);
          blob.push_back(point.y);
        }
        // SQLite copies the bytes, as blob is refilled for the next record.
        sqlite3_bind_blob(statement, column, blob.data(),
                          static_cast<int>(blob.size() * sizeof(double)), SQLITE_TRANSIENT);
        sqlite3_stmt* box_statement = insert_box.get();
        sqlite3_bind_int64(box_statement, 1, record);
        // The R-tree wants each axis as a pair: xmin, xmax, ymin, ymax.
        sqlite3_bind_double(box_statement, 2, box.min.x);
        sqlite3_bind_double(box_statement, 3, box.max.x);
        sqlite3_bind_double(box_statement, 4, box.min.y);
        sqlite3_bind_double(box_statement, 5, box.max.y);
        insert_box.Step();
        insert_box.Reset();
      } else {
        // A row without a shape gets no envelope either, so windows never find it.
        sqlite3_bind_null(statement, column);
      }
    }
    insert.Step();
    insert.Reset();
  }
  db.Execute("COMMIT");
  // Indexing after the load builds each index once instead of updating it per row.
  for (const kit::Index& index : StreetIndexes()) {
    db.Execute("CREATE INDEX " + index.field + "_index ON " + kStreetsTable + " (" + index.field +
               ")");
  }
  // Gathers planner statistics, so it follows the indexes.
  db.Execute("ANALYZE");
}

}  // namespace bench
