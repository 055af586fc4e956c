/*
 * Rows enter through Add, which holds them until the hundredth arrives or Finish is called; Settle
 * then fixes the widths and prints the headings and the held rows. Later rows go straight to Print
 * with those widths.
 */
#include "tools/jvxhost/text_table.h"

#include <algorithm>
#include <cassert>

#include "tools/jvxhost/formatting.h"

namespace jvxhost {
namespace {

constexpr size_t kGap = 2;

}  // namespace

TextTable::TextTable(std::ostream& out, std::vector<Column> columns, std::string indent)
    : out_(out), columns_(std::move(columns)), indent_(std::move(indent)) {
  for (const Column& column : columns_) widths_.push_back(DisplayWidth(column.heading));
}

void TextTable::Add(const std::vector<std::string>& cells) {
  assert(cells.size() == columns_.size());
  if (settled_) return Print(cells);
  held_.push_back(cells);
  if (held_.size() == kRowsHeldBack) Settle();
}

void TextTable::Finish() {
  if (!settled_) Settle();
  out_.flush();
}

void TextTable::Settle() {
  for (const auto& row : held_) {
    for (size_t i = 0; i < row.size(); ++i) widths_[i] = std::max(widths_[i], DisplayWidth(row[i]));
  }
  settled_ = true;
  const auto has_heading = [](const Column& column) { return !column.heading.empty(); };
  if (std::any_of(columns_.begin(), columns_.end(), has_heading)) {
    std::vector<std::string> headings;
    for (const Column& column : columns_) headings.push_back(column.heading);
    Print(headings);
  }
  for (const auto& row : held_) Print(row);
  held_ = {};
  out_.flush();
}

void TextTable::Print(const std::vector<std::string>& cells) {
  line_ = indent_;
  // Blanks that are owed to the line, written only when something follows them.
  size_t owed = 0;
  for (size_t i = 0; i < cells.size(); ++i) {
    const size_t width = DisplayWidth(cells[i]);
    // A cell wider than its column gets no padding; the unsigned subtraction would wrap.
    const size_t padding = width < widths_[i] ? widths_[i] - width : 0;
    if (columns_[i].alignment == kRight) owed += padding;
    if (!cells[i].empty()) {
      line_.append(owed, ' ').append(cells[i]);
      owed = 0;
    }
    // With widths 5 and 3, a left-aligned "ab" owes 3 blanks plus the gap of 2; a right-aligned
    // "72" adds 1, so 6 blanks separate them. What the last cell owes is dropped.
    if (columns_[i].alignment == kLeft) owed += padding;
    owed += kGap;
  }
  out_ << line_ << '\n';
}

}  // namespace jvxhost
