// The yardstick of jvxbench's table commands: the same questions of the same rows in SQLite, with
// prepared statements, on one thread, the clock started after the open. Prints what jvxbench
// prints.
//
//   sqlitebench DATABASE scan | fetch N | window N [XMIN YMIN XMAX YMAX] | where TEXT | keys FIELD
//   N
//               [--check]
//
// The boxes of a window lie in the extent that is given, by default that of the shapes. Give the
// JVX table's, which may be wider, to ask what jvxbench asks.

#include <algorithm>
#include <chrono>
#include <cstring>
#include <iostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/sqlite.h"
#include "bench/street_store.h"
#include "tools/jvxbench/workload.h"

namespace bench {
namespace {

using Clock = std::chrono::steady_clock;

// Reads every column of a row, and the shape's vertices out of their blob.
class RowReader {
 public:
  explicit RowReader(bool check) : check_(check) {}

  // False when a box was given and the shape's envelope misses it.
  bool Read(sqlite3_stmt* row, const jvxbench::Box* box = nullptr) {
    // The last column is taken as the shape, so a SELECT passed here must end with it; the columns
    // before it are the attributes.
    const int columns = sqlite3_column_count(row);
    const int shape = columns - 1;
    const auto* bytes = static_cast<const uint8_t*>(sqlite3_column_blob(row, shape));
    points_.resize(static_cast<size_t>(sqlite3_column_bytes(row, shape)) / sizeof(double));
    // The blob is copied because SQLite does not promise alignment for doubles, and an empty one
    // may come as a null pointer. Two vertices take 32 bytes, which give four doubles: x, y, x, y.
    if (!points_.empty()) std::memcpy(points_.data(), bytes, points_.size() * sizeof(double));
    // The box is tested before anything is counted or digested, so a missed shape leaves no trace
    // in the results.
    if (box && !Meets(*box)) return false;

    ++rows_;
    if (!check_) {
      for (int column = 0; column < shape; ++column) {
        // The type is asked before the value is read, since a conversion by a sqlite3_column_*
        // call would leave it undefined. NULL matches no case here and adds nothing.
        switch (sqlite3_column_type(row, column)) {
          case SQLITE_INTEGER:
            touched_ += static_cast<uint64_t>(sqlite3_column_int64(row, column));
            break;
          case SQLITE_FLOAT:
            touched_ += static_cast<uint64_t>(sqlite3_column_double(row, column));
            break;
          case SQLITE_TEXT:
            touched_ += static_cast<uint64_t>(sqlite3_column_bytes(row, column)) +
                        sqlite3_column_text(row, column)[0];
            break;
        }
      }
      return true;
    }
    for (int column = 0; column < shape; ++column) {
      switch (sqlite3_column_type(row, column)) {
        case SQLITE_INTEGER:
        // Integers and reals enter the digest alike as doubles, so 5 and 5.0 count as the same
        // value.
        case SQLITE_FLOAT:
          digest_.AddNumber(sqlite3_column_double(row, column));
          break;
        case SQLITE_TEXT:
          // Braces evaluate from left to right, so the text is fetched before its length, which is
          // then the length of that UTF-8 form.
          digest_.AddText({reinterpret_cast<const char*>(sqlite3_column_text(row, column)),
                           static_cast<size_t>(sqlite3_column_bytes(row, column))});
          break;
        default:
          digest_.AddNull();
      }
    }
    // Vertices follow the attributes, and EndRow closes the row after both; the digest depends on
    // this sequence of calls.
    for (size_t i = 0; i + 1 < points_.size(); i += 2) digest_.AddPoint(points_[i], points_[i + 1]);
    digest_.EndRow();
    return true;
  }

  uint64_t rows() const { return rows_; }
  std::string digest() const { return digest_.Text(); }

 private:
  bool Meets(const jvxbench::Box& box) const {
    // A shape without a single vertex has no envelope and meets no box.
    if (points_.size() < 2) return false;
    double xmin = points_[0], xmax = points_[0], ymin = points_[1], ymax = points_[1];
    for (size_t i = 2; i + 1 < points_.size(); i += 2) {
      xmin = std::min(xmin, points_[i]);
      xmax = std::max(xmax, points_[i]);
      ymin = std::min(ymin, points_[i + 1]);
      ymax = std::max(ymax, points_[i + 1]);
    }
    // The bounds are inclusive, so touching is meeting: a shape over x 2 to 5 meets a box over 5
    // to 9, as 2 <= 9 and 5 >= 5, but not one over 6 to 9.
    return xmin <= box.xmax && xmax >= box.xmin && ymin <= box.ymax && ymax >= box.ymin;
  }

  bool check_;
  uint64_t rows_ = 0;
  uint64_t touched_ = 0;  // keeps the reads from being left out
  // Coordinates of the row last read, kept as a member so that its storage is reused from row to
  // row.
  std::vector<double> points_;
  jvxbench::Digest digest_;
};

std::string Select() { return "SELECT " + StreetColumns() + " FROM " + kStreetsTable; }

// A column's name, which goes into the statement's text as it stands.
const std::string& ColumnName(const std::string& text) {
  // A name cannot be bound as a parameter, so only ASCII letters, digits and underscores pass. The
  // result refers to the caller's string, which must outlive it.
  const bool plain = !text.empty() && std::all_of(text.begin(), text.end(), [](char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
  });
  if (!plain) throw std::invalid_argument("not a column: " + text);
  return text;
}

uint32_t ParseCount(const std::string& text) {
  size_t end = 0;
  const unsigned long count = std::stoul(text, &end);
  // stoul stops at the first character that is no digit: "12x" ends at 2 of 3 and is refused. Text
  // without a number makes stoul itself throw.
  if (end != text.size() || count == 0 || count > UINT32_MAX) {
    throw std::invalid_argument("not a count: " + text);
  }
  return static_cast<uint32_t>(count);
}

// The arguments still hold the database path at 0, so the command is at 1 and its own arguments
// start at 2. Each branch prepares its statements and draws its random input before it sets the
// clock.
void Run(const std::string& path, const std::vector<std::string>& arguments, bool check) {
  const std::string& command = arguments.at(1);
  const std::string argument = arguments.size() > 2 ? arguments[2] : "";
  Database db(path);
  RowReader reader(check);
  Clock::time_point start;

  if (command == "scan" || command == "where") {
    Statement statement =
        db.Prepare(command == "scan" ? Select() : Select() + " WHERE " + argument);
    start = Clock::now();
    while (statement.Step()) reader.Read(statement.get());
  } else if (command == "fetch") {
    Statement count = db.Prepare(std::string("SELECT count(*) FROM ") + kStreetsTable);
    count.Step();
    const auto rows = static_cast<uint32_t>(sqlite3_column_int64(count.get(), 0));
    // Without this check rows - 1 would wrap to 4294967295. WriteStreetStore numbers oids from 0
    // without gaps, so for 1000 rows the bounds are 0 and 999.
    if (rows == 0) throw std::runtime_error("the table has no rows");
    const std::vector<uint32_t> ids = jvxbench::RandomIds(ParseCount(argument), 0, rows - 1);
    Statement fetch = db.Prepare(Select() + " WHERE oid = ?");
    start = Clock::now();
    for (const uint32_t id : ids) {
      sqlite3_bind_int64(fetch.get(), 1, id);
      while (fetch.Step()) reader.Read(fetch.get());
      // A statement must be reset before it can be bound again; the next id then replaces the old
      // one without a new prepare.
      fetch.Reset();
    }
  } else if (command == "keys") {
    const std::string& column = ColumnName(argument);
    Statement range =
        db.Prepare("SELECT min(" + column + "), max(" + column + ") FROM " + kStreetsTable);
    range.Step();
    // min and max give one row even when there is nothing to compare, with NULL in it, which would
    // otherwise be read as the key 0.
    if (sqlite3_column_type(range.get(), 0) == SQLITE_NULL) {
      throw std::runtime_error("the column " + column + " has no values");
    }
    // The count is the fourth argument here, since the third names the column. Keys are drawn from
    // the column's range rather than from its rows, so a key can match no row, one or several.
    const std::vector<int64_t> keys =
        jvxbench::RandomKeys(ParseCount(arguments.at(3)), sqlite3_column_int64(range.get(), 0),
                             sqlite3_column_int64(range.get(), 1));
    Statement query = db.Prepare(Select() + " WHERE " + column + " = ?");
    start = Clock::now();
    for (const int64_t key : keys) {
      sqlite3_bind_int64(query.get(), 1, key);
      while (query.Step()) reader.Read(query.get());
      query.Reset();
    }
  } else if (command == "window") {
    // The R-tree keeps 32-bit coordinates rounded outwards, so this extent can be slightly wider
    // than the shapes.
    Statement bounds = db.Prepare(
        std::string("SELECT min(xmin), min(ymin), max(xmax), max(ymax) FROM ") + kStreetBoxes);
    bounds.Step();
    jvxbench::Box extent = {
        sqlite3_column_double(bounds.get(), 0), sqlite3_column_double(bounds.get(), 1),
        sqlite3_column_double(bounds.get(), 2), sqlite3_column_double(bounds.get(), 3)};
    if (arguments.size() == 7) {
      extent = {std::stod(arguments[3]), std::stod(arguments[4]), std::stod(arguments[5]),
                std::stod(arguments[6])};
    }
    const std::vector<jvxbench::Box> boxes = jvxbench::RandomBoxes(ParseCount(argument), extent);
    // The R-tree picks candidates by the same inclusive overlap as Meets, and the join fetches
    // their rows by oid. As its stored boxes are rounded outwards, a candidate may still miss the
    // window, so Read gets the box and judges the exact vertices.
    Statement window = db.Prepare("SELECT " + StreetColumns("s.") + " FROM " + kStreetBoxes +
                                  " b JOIN " + kStreetsTable +
                                  " s ON s.oid = b.id WHERE b.xmax >= ?1 AND b.xmin <= ?3 AND "
                                  "b.ymax >= ?2 AND b.ymin <= ?4");
    start = Clock::now();
    for (const jvxbench::Box& box : boxes) {
      sqlite3_stmt* statement = window.get();
      sqlite3_bind_double(statement, 1, box.xmin);
      sqlite3_bind_double(statement, 2, box.ymin);
      sqlite3_bind_double(statement, 3, box.xmax);
      sqlite3_bind_double(statement, 4, box.ymax);
      while (window.Step()) reader.Read(statement, &box);
      window.Reset();
    }
  } else {
    throw std::invalid_argument("unknown command " + command);
  }

  // The clock stops before any output is made. With --check the time includes feeding the digest,
  // so it does not compare with a run without it.
  const std::chrono::duration<double> seconds = Clock::now() - start;
  std::cout << jvxbench::ResultLine(reader.rows(), seconds.count()) << '\n';
  if (check) std::cout << "digest=" << reader.digest() << '\n';
}

}  // namespace
}  // namespace bench

int main(int argc, char** argv) {
  std::vector<std::string> arguments(argv + 1, argv + argc);
  const bool check = !arguments.empty() && arguments.back() == "--check";
  // The flag is taken off first so that the counts below see only the database, the command and
  // its arguments.
  if (check) arguments.pop_back();
  const bool needs_argument = arguments.size() >= 2 && arguments[1] != "scan";
  const bool has_extent = arguments.size() == 7 && arguments[1] == "window";
  const bool keys = arguments.size() >= 2 && arguments[1] == "keys";
  // scan takes 2 words, keys 4, window 3 or 7 and the rest 3. An unknown command with 3 words
  // passes here and is refused in Run, with status 1 instead of 2.
  if (!has_extent && arguments.size() != (keys ? 4u : needs_argument ? 3u : 2u)) {
    std::cerr << "usage: sqlitebench DATABASE scan | fetch N | window N [XMIN YMIN XMAX YMAX] | "
                 "where TEXT | keys FIELD N   [--check]\n";
    return 2;
  }
  try {
    bench::Run(arguments[0], arguments, check);
  } catch (const std::exception& error) {
    std::cerr << "sqlitebench: " << error.what() << '\n';
    return 1;
  }
  return 0;
}
