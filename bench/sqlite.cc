/*
 * Turns failed SQLite calls into exceptions through Fail, which reads the message from the
 * connection, so a Statement needs its Database to stay alive and in place.
 */
#include "bench/sqlite.h"

#include <stdexcept>

namespace bench {

Database::Database(const std::string& path) {
  sqlite3* db = nullptr;
  const int status = sqlite3_open(path.c_str(), &db);
  // A failed open can still hand back a connection; owning it first lets Fail read its message and
  // then closes it.
  db_.reset(db);
  if (status != SQLITE_OK) Fail("cannot open " + path);
}

void Database::Execute(const std::string& sql) {
  if (sqlite3_exec(db_.get(), sql.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) {
    Fail("cannot run " + sql);
  }
}

Statement Database::Prepare(const std::string& sql) {
  sqlite3_stmt* statement = nullptr;
  if (sqlite3_prepare_v2(db_.get(), sql.c_str(), -1, &statement, nullptr) != SQLITE_OK) {
    Fail("cannot prepare " + sql);
  }
  return Statement(*this, statement);
}

void Database::Fail(const std::string& doing) const {
  throw std::runtime_error(doing + ": " + (db_ ? sqlite3_errmsg(db_.get()) : "out of memory"));
}

bool Statement::Step() {
  const int status = sqlite3_step(statement_.get());
  if (status == SQLITE_ROW) return true;
  if (status != SQLITE_DONE) db_->Fail("cannot step");
  return false;
}

}  // namespace bench
