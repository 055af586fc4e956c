/*
 * Lays out the rows of a turns file level by level, together with the indexes that lead to them.
 * For each turn that has a street on the level, AddLevel makes one row in driving order and one
 * reversed, sorts all rows by their first two edges, and notes where each one went. Index then
 * derives pairs, lists and elements from the sorted rows. Levels must be added from 0 upwards,
 * because a row refers to its counterpart on the level below.
 */
#include "kit/network/turn_rows.h"

#include <algorithm>
#include <map>
#include <tuple>

namespace kit {
namespace {

using Entries = std::vector<TurnRow::Entry>;

// Neighbouring entries on one edge, joined.
Entries RunsOf(const Entries& entries) {
  Entries runs;
  for (const TurnRow::Entry& entry : entries) {
    if (runs.empty() || runs.back().edge != entry.edge) runs.push_back(entry);
    // The minimum and maximum are needed because a reversed row meets the stretches in falling
    // order: 30 to 50 and then 0 to 30 still give 0 to 50.
    runs.back().start = std::min(runs.back().start, entry.start);
    runs.back().end = std::max(runs.back().end, entry.end);
  }
  return runs;
}

Entries EntriesOf(const Network& network, const Path& path, uint32_t level) {
  Entries entries;
  for (const uint32_t street : path) {
    // A street that the level lacks keeps its place as an entry with kNoEdge, so a turn has as
    // many entries on an upper level as on level 0.
    const EdgePart part = network.PartOnLevel(street, level).value_or(EdgePart{kNoEdge});
    entries.emplace_back(part.edge, part.start, part.end);
  }
  return entries;
}

// Rows that share their flag and their first two edges must lie together.
std::tuple<uint32_t, uint32_t, bool> SortKey(const TurnRow& row) {
  const Entries runs = RunsOf(row.entries);
  // The first run exists because a turn has at least two edges. There is no second one when the
  // whole turn lies on one edge of the level.
  return {runs[0].edge, runs.size() > 1 ? runs[1].edge : kNoEdge, row.flag};
}

void AddPair(std::vector<TurnPair>& pairs, const Entries& runs, bool flag, uint32_t row) {
  const TurnPair pair = {runs[1].edge, runs[0].edge, flag, runs.size() == 2, row};
  if (pair.key == kNoEdge) return;
  // Comparing with the last pair is enough, since the sort has put rows with equal edges and flag
  // next to each other. The pair keeps its first row and counts the others.
  if (pairs.empty() || std::tie(pairs.back().key, pairs.back().partner, pairs.back().flag) !=
                           std::tie(pair.key, pair.partner, pair.flag)) {
    return pairs.push_back(pair);
  }
  pairs.back().simple = false;
  ++pairs.back().count;
}

// Without the flag, a stretch is stored from its end to its start.
TurnElement ElementOf(const TurnRow::Entry& run, bool flag, uint32_t row) {
  // A run from 20 to 60 becomes 60 to 20 without the flag.
  return {run.edge, flag ? run.start : run.end, flag ? run.end : run.start, flag, row};
}

template <typename Record>
void SortByKey(std::vector<Record>& records) {
  // Stable, so that pairs with the same key stay in row order.
  std::stable_sort(records.begin(), records.end(),
                   [](const Record& a, const Record& b) { return a.key < b.key; });
}

void Index(TurnsLevel& level, bool upper) {
  std::map<uint32_t, std::vector<uint32_t>> lists;
  for (uint32_t row = 0; row < level.rows.size(); ++row) {
    const bool flag = level.rows[row].flag;
    const Entries runs = RunsOf(level.rows[row].entries);
    for (const TurnRow::Entry& run : runs) {
      // A turn has one row with the flag, so it enters an edge's list through that row and not
      // twice.
      if (!flag || run.edge == kNoEdge) continue;
      std::vector<uint32_t>& list = lists[run.edge];
      // An edge can come up again later in the same row; the row is still listed once.
      if (list.empty() || list.back() != row) list.push_back(row);
    }
    if (runs[0].edge == kNoEdge) continue;
    if (runs.size() > 1) AddPair(level.pairs, runs, flag, row);
    if (!upper) continue;
    // A turn that lies on a single edge of this level goes to the second group.
    auto& elements = runs.size() > 1 ? level.first_elements : level.second_elements;
    elements.push_back(ElementOf(runs[0], flag, row));
  }
  SortByKey(level.pairs);
  for (auto& [edge, rows] : lists) level.lists.push_back({edge, std::move(rows)});
}

}  // namespace

TurnRows::TurnRows(const Network& network, bool with_allowed) {
  while (levels_.size() < network.level_count()) AddLevel(network, with_allowed);
}

void TurnRows::AddLevel(const Network& network, bool with_allowed) {
  const auto level = static_cast<uint32_t>(levels_.size());
  const std::vector<Turn>& turns = network.model().turns;
  const auto is_edge = [](const TurnRow::Entry& entry) { return entry.edge != kNoEdge; };
  // A multimap keeps equal keys in the order of insertion, so such rows follow the order of the
  // turns in the model.
  std::multimap<std::tuple<uint32_t, uint32_t, bool>, std::pair<uint32_t, TurnRow>> sorted;
  for (uint32_t turn = 0; turn < turns.size(); ++turn) {
    if (!turns[turn].prohibited && !with_allowed) continue;
    Entries entries = EntriesOf(network, turns[turn].path, level);
    if (std::none_of(entries.begin(), entries.end(), is_edge)) continue;
    for (const bool flag : {false, true}) {
      // The row below exists: Network makes sure that a street on one level is on the level below
      // too. The entries are copied before they are reversed, so the flagged row starts with the
      // exit edge.
      const TurnRow row = {flag, entries, level == 0 ? 0 : Row(turn, level - 1, flag).value()};
      sorted.insert({SortKey(row), {turn, row}});
      std::reverse(entries.begin(), entries.end());
    }
  }

  TurnsLevel& own = levels_.emplace_back();
  turns_.emplace_back();
  // Turns that were skipped stay empty here.
  rows_.emplace_back(2 * turns.size());
  for (const auto& [key, placed] : sorted) {
    const auto& [turn, row] = placed;
    // The number is the count of rows before this one, so it has to be taken before push_back.
    rows_.back()[2 * turn + row.flag] = static_cast<uint32_t>(own.rows.size());
    turns_.back().push_back(turn);
    own.rows.push_back(row);
  }
  Index(own, level > 0);
}

std::optional<uint32_t> TurnRows::Row(uint32_t turn, uint32_t level, bool flag) const {
  return rows_.at(level).at(2 * turn + flag);
}

}  // namespace kit
