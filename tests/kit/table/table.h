#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "kit/table/code_page.h"
#include "kit/table/coding.h"
#include "kit/table/value.h"

// Writes tables of both formats:
//
//   using enum kit::FieldType;
//   const std::u16string path = kit::WriteTable(folder / "towns.jvx", {
//       .fields = {{"NAME", kText}, {"PEOPLE", kInteger}, {"SHAPE", kPoint}},
//       .rows = {{"Ash", 310, kit::Point{5, 7}}, {"Elm", kit::kNull, kit::Point{9, 2}}},
//       .block_size = 1});
//
// A field with a coding of its own: {"NAME", kText, {.codec = kSymbol, .text = {.repeat = true}}}.

namespace kit {

inline constexpr uint32_t kFormat1Signature = 0x4A565831;
inline constexpr Guid kTableId = ParseGuid("7AB1E000-1111-4222-8333-444455556666");

// The ids that a format-2 table gives its fields and blocks.
constexpr Guid FieldId(size_t field) { return {static_cast<uint32_t>(field), 0xF1E1, 0x4D00}; }
constexpr Guid BlockId(size_t block) { return {static_cast<uint32_t>(block), 0xB10C, 0x4B00}; }

enum class FieldType {
  kInteger,
  kInteger64,  // format 2
  kReal,
  kDate,  // format 2; an integer is stored as it is
  kText,
  kIntegerAsText,  // for these two, a text is stored as it is
  kRealAsText,
  kTextAsInteger,  // a text field in integer mode; give it integers
  kPoint,
  kPolyline,
  kPolygon,
  kMultipoint,
};

enum class LetterCase { kAsStored, kUpper, kLower, kSentence, kTitle };
enum class Padding { kNone, kRight, kLeft };

struct TextFormat {
  LetterCase letter_case = LetterCase::kAsStored;
  Padding padding = Padding::kNone;
  std::string left_pad = " ";
  std::string right_pad = " ";
  std::optional<CodePage> code_page = {};    // format 2; by default the table's
  std::optional<uint32_t> short_width = {};  // format 2; bytes of the null text and of a pad
};

// world = origin + scale * grid
struct ShapeFormat {
  double scale = 1;
  double origin_x = 0;  // format 2
  double origin_y = 0;
  bool typed = true;
  std::optional<uint32_t> max_parts = {};  // as declared; by default the true ones
  std::optional<uint32_t> max_points = {};
};

struct Field {
  std::string name;
  FieldType type = FieldType::kInteger;
  Coding coding = {};
  std::optional<uint32_t> width = {};  // by default 10 to 20 for numbers, else the longest value
  int decimals = 2;                    // of reals

  // What is stored for a null, and declared. By default the writer picks a value and declares it
  // if a null occurs. Format 1 has no null texts, and stores empty ones.
  Value null_value = kNull;

  TextFormat text = {};
  ShapeFormat shape = {};

  // Lies in the group of the field before it, which if a text is padded to its width with blanks.
  bool joins_previous = false;

  uint32_t surplus_bytes = 0;  // format 2: unread bytes at the end of the field's description
};

// The .jvi file, which is written for a table that has a shape field.
struct SpatialIndex {
  bool present = true;

  // Format 2.
  bool block_ids = true;                      // entries name their blocks; else they go by position
  std::vector<uint32_t> retired_before = {};  // blocks that follow an entry of no block
  std::vector<uint32_t> unbounded = {};       // blocks that every rectangle selects
  std::vector<std::string> without = {};      // shape fields that get no index
  std::optional<Guid> table_id = {};          // by default the table's
  Guid table_version = kNoGuid;
};

// Rows that are made on demand, so that a large table is never in memory. `make` must give the
// same row whenever it is asked for the same number.
struct GeneratedRows {
  size_t count = 0;
  std::function<Row(size_t)> make = {};
};

struct Table {
  Format format = Format::k2;
  std::vector<Field> fields = {};
  std::vector<Row> rows = {};
  GeneratedRows generated = {};  // these follow `rows`
  uint32_t block_size = 256;
  std::vector<uint32_t> blocks = {};  // the row count of each block, in place of `block_size`
  CodePage code_page = CodePage::kWindows1252;  // format 2
  std::string prj = {};                         // the text of the .prj file, if there is to be one
  SpatialIndex spatial = {};
  Guid id = kTableId;                      // format 2
  uint32_t signature = kFormat1Signature;  // format 1
};

// Writes the table and, beside it, its .jvi and .prj files. Returns the table's Windows path.
// Throws std::invalid_argument for what the format cannot store.
std::u16string WriteTable(const std::filesystem::path& path, const Table& table);

// The same files as bytes.
struct TableFiles {
  std::string jvx;
  std::optional<std::string> jvi;
};
TableFiles EncodeTable(const Table& table);

// The row count of each block.
std::vector<uint32_t> BlockSizes(const Table& table);

// Hands out the rows of each block in turn.
void ForEachBlock(const Table& table, const std::function<void(std::span<const Row>)>& visit);

}  // namespace kit
