// A thin hold on SQLite: a connection and prepared statements that close themselves, and throw
// std::runtime_error with SQLite's own message when a call fails.

#pragma once

#include <sqlite3.h>

#include <memory>
#include <string>

namespace bench {

class Statement;

class Database {
 public:
  explicit Database(const std::string& path);

  void Execute(const std::string& sql);
  Statement Prepare(const std::string& sql);
  [[noreturn]] void Fail(const std::string& doing) const;

 private:
  struct Close {
    void operator()(sqlite3* db) const { sqlite3_close(db); }
  };
  std::unique_ptr<sqlite3, Close> db_;
};

class Statement {
 public:
  Statement(Database& db, sqlite3_stmt* statement) : db_(&db), statement_(statement) {}

  sqlite3_stmt* get() const { return statement_.get(); }
  // True while there is a row; then the columns are read with sqlite3_column_*.
  bool Step();
  void Reset() { sqlite3_reset(statement_.get()); }

 private:
  struct Finalize {
    void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
  };
  Database* db_;
  std::unique_ptr<sqlite3_stmt, Finalize> statement_;
};

}  // namespace bench
