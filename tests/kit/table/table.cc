/*
 * Turns a table into bytes and files, and cuts its rows into blocks. WriteTable encodes everything
 * before it writes, so a table that is refused touches no file. ForEachBlock takes its block
 * lengths from BlockSizes, so both agree on where a block ends.
 */
#include "kit/table/table.h"

#include <algorithm>
#include <numeric>

#include "kit/table/formats.h"
#include "kit/temp_folder.h"

namespace kit {

std::u16string WriteTable(const std::filesystem::path& path, const Table& table) {
  const auto beside = [&](const char* extension) {
    return std::filesystem::path(path).replace_extension(extension);
  };
  const TableFiles files = EncodeTable(table);
  WriteFile(path, files.jvx);
  if (files.jvi) WriteFile(beside(".jvi"), *files.jvi);
  if (!table.prj.empty()) WriteFile(beside(".prj"), table.prj);
  return WindowsPath(path);
}

TableFiles EncodeTable(const Table& table) {
  return table.format == Format::k1 ? EncodeFormat1(table) : EncodeFormat2(table);
}

std::vector<uint32_t> BlockSizes(const Table& table) {
  size_t rows = table.rows.size() + table.generated.count;
  if (!table.blocks.empty()) {
    Require(std::accumulate(table.blocks.begin(), table.blocks.end(), size_t{0}) == rows,
            "the blocks must hold all rows");
    return table.blocks;
  }
  // A size of zero would add empty blocks below without end. With 256, 600 rows give 256, 256 and
  // 88.
  Require(table.block_size > 0, "a block size cannot be zero");
  std::vector<uint32_t> sizes;
  for (; rows > 0; rows -= sizes.back()) {
    sizes.push_back(static_cast<uint32_t>(std::min<size_t>(rows, table.block_size)));
  }
  return sizes;
}

void ForEachBlock(const Table& table, const std::function<void(std::span<const Row>)>& visit) {
  const size_t given = table.rows.size();
  size_t next = 0;
  std::vector<Row> rows;
  for (const uint32_t size : BlockSizes(table)) {
    for (rows.clear(); rows.size() < size; ++next) {
      // With 3 given rows, row 3 is make(0). The buffer is used again for the next block, so a
      // visitor must not keep its span.
      rows.push_back(next < given ? table.rows[next] : table.generated.make(next - given));
      Require(rows.back().size() == table.fields.size(), "a row needs a value for each field");
    }
    visit(rows);
  }
}

}  // namespace kit
