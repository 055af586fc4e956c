// A table for a terminal that prints as it goes.

#pragma once

#include <cstddef>
#include <ostream>
#include <string>
#include <vector>

namespace jvxhost {

// Holds the first rows back to size the columns by them and by the headings, then prints every row
// at once. A later cell that is wider shifts only the rest of its own line. Numbers are aligned to
// the right, the rest to the left; the last column is not padded.
//
//   TextTable table(std::cout, {{"NAME"}, {"KPH", TextTable::kRight}});
//   table.Add({"Row 3", "72"});
//   table.Finish();
class TextTable {
 public:
  enum Alignment { kLeft, kRight };
  struct Column {
    std::string heading;
    Alignment alignment = kLeft;
  };

  static constexpr size_t kRowsHeldBack = 100;

  // Without headings, there is no heading line.
  TextTable(std::ostream& out, std::vector<Column> columns, std::string indent = {});

  void Add(const std::vector<std::string>& cells);
  // Prints what is held back. Without rows, only the headings.
  void Finish();

 private:
  void Settle();
  void Print(const std::vector<std::string>& cells);

  std::ostream& out_;
  std::vector<Column> columns_;
  std::string indent_;
  std::vector<size_t> widths_;
  std::vector<std::vector<std::string>> held_;
  bool settled_ = false;
  std::string line_;
};

}  // namespace jvxhost
