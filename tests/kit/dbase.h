#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

// Writes dBASE files:
//
//   const std::u16string path = kit::WriteDbf(folder / "speeds.dbf", {
//       .fields = {{"NAME", 'C', 20}, {"SPEED", 'N', 6, 1}},
//       .rows = {{"Highway", "65.0"}, {"Lane", ""}}});

namespace kit {

struct DbfField {
  std::string name;
  char type = 'C';
  uint8_t width = 10;
  uint8_t decimals = 0;
};

struct DbfTable {
  std::vector<DbfField> fields = {};
  // The bytes to store. They are padded with blanks: numbers on the left, all others on the right.
  std::vector<std::vector<std::string>> rows = {};
  std::vector<size_t> deleted = {};   // row numbers
  uint16_t surplus_header_bytes = 0;  // between the field descriptors and the records
};

// Both throw std::invalid_argument for a name or a cell that does not fit. WriteDbf returns the
// file's Windows path.
std::string EncodeDbf(const DbfTable& table);
std::u16string WriteDbf(const std::filesystem::path& path, const DbfTable& table);

}  // namespace kit
