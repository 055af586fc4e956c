#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "kit/index/index_file.h"
#include "kit/index/keys.h"
#include "kit/index/low_level_index.h"
#include "kit/table/table.h"

// Indexes a table of either format:
//
//   kit::WriteIndexes(folder / "towns.jvx", table, {{"NAME"}, {"PEOPLE"}});
//
// Nulls are not indexed. Keys come from the values as given, before any case mapping or padding.

namespace kit {

// The id of a table's n-th format-2 index.
constexpr Guid IndexId(size_t index) { return {static_cast<uint32_t>(index), 0x1DE0, 0x4100}; }

// Both encoders are by default the character code for a text field, else the integer itself.

struct Format1Index {
  std::optional<uint32_t> encoder_code = {};
  bool separated = false;  // each word has a key
  LowLevelLayout layout = {};
};

struct Format2Index {
  std::optional<KeyEncoder> encoder = {};
  IndexLayout layout = {};
  std::optional<bool> exact = {};          // by default when it lists the records of each integer
  std::optional<CodePage> code_page = {};  // by default none is stated
  std::optional<Guid> table_id = {};       // by default the table's
  Guid table_version = kNoGuid;
};

struct Index {
  std::string field = {};  // empty for an index that only answers stored queries
  Format1Index format1 = {};
  Format2Index format2 = {};

  // In place of the kit's own keys: that of a value or word, or all those of a row.
  std::function<uint64_t(const Value&)> key = {};
  std::function<std::vector<uint64_t>(const Row&)> row_keys = {};

  // The stored queries that it answers. In format 1 they cannot hold a blank or "=".
  std::vector<std::string> queries = {};

  std::string name = {};  // of its file; by default the field's, "_" and the index's number
  bool missing = false;   // it is listed, but its file is not written
};

// Writes the .idi file beside a table, and the index files into a folder <table>.idx. Returns the
// paths of the index files.
std::vector<std::filesystem::path> WriteIndexes(const std::filesystem::path& table_path,
                                                const Table& table,
                                                const std::vector<Index>& indexes);

// The table and its indexes. Returns the table's Windows path.
std::u16string WriteTable(const std::filesystem::path& path, const Table& table,
                          const std::vector<Index>& indexes);

// The .idi file of a format-2 table.
struct IndexDescriptor {
  struct Query {
    std::string formula;
    Guid index;
  };
  struct Lookup {
    std::string path;
    std::string id;
  };

  std::vector<std::string> paths = {};
  std::vector<Query> queries = {};
  std::vector<Lookup> lookups = {};

  std::string Xml() const;
};

}  // namespace kit
