/*
 * Lays out a dBASE table in memory: a header, a descriptor for each field, a carriage return,
 * surplus zeros, the records and a closing 0x1A. Header() computes the sizes before those bytes
 * exist, so what EncodeDbf() appends must agree with them. WriteDbf() puts the result into a file.
 */
#include "kit/dbase.h"

#include <algorithm>
#include <stdexcept>

#include "kit/temp_folder.h"

namespace kit {
namespace {

constexpr size_t kHeaderBytes = 32;
constexpr size_t kDescriptorBytes = 32;
constexpr size_t kNameBytes = 11;

void AppendNumber(std::string& bytes, size_t number, int size) {
  for (int i = 0; i < size; ++i) bytes += static_cast<char>(number >> 8 * i);
}

std::string Padding(const std::string& text, size_t width, char pad) {
  if (text.size() > width) throw std::invalid_argument("too long for its place: " + text);
  return std::string(width - text.size(), pad);
}

std::string Header(const DbfTable& table) {
  // The 1 is the deletion mark in front of a record: fields of 20 and 6 bytes make records of 27.
  // The 1 added to the descriptors is the carriage return, so the header of these two fields takes
  // 32 + 65 = 97 bytes.
  size_t record_bytes = 1;
  for (const DbfField& field : table.fields) record_bytes += field.width;
  const size_t descriptor_bytes = kDescriptorBytes * table.fields.size() + 1;

  std::string bytes = {3, 110, 6, 15};  // the version, and the date of the last update
  AppendNumber(bytes, table.rows.size(), 4);
  AppendNumber(bytes, kHeaderBytes + descriptor_bytes + table.surplus_header_bytes, 2);
  AppendNumber(bytes, record_bytes, 2);
  bytes.resize(kHeaderBytes);
  return bytes;
}

std::string Descriptor(const DbfField& field) {
  std::string bytes = field.name + Padding(field.name, kNameBytes, '\0') + field.type;
  AppendNumber(bytes, 0, 4);
  AppendNumber(bytes, field.width, 1);
  AppendNumber(bytes, field.decimals, 1);
  // 18 bytes are filled so far; the rest become zeros.
  bytes.resize(kDescriptorBytes);
  return bytes;
}

std::string Cell(const DbfField& field, const std::string& text) {
  const std::string blanks = Padding(text, field.width, ' ');
  return field.type == 'N' || field.type == 'F' ? blanks + text : text + blanks;
}

}  // namespace

std::string EncodeDbf(const DbfTable& table) {
  std::string bytes = Header(table);
  for (const DbfField& field : table.fields) bytes += Descriptor(field);
  bytes += '\r';
  bytes.append(table.surplus_header_bytes, '\0');
  for (size_t row = 0; row < table.rows.size(); ++row) {
    bytes += std::ranges::count(table.deleted, row) > 0 ? '*' : ' ';
    for (size_t field = 0; field < table.fields.size(); ++field) {
      // at() throws std::out_of_range for a row with fewer cells than fields; surplus cells are
      // ignored.
      bytes += Cell(table.fields[field], table.rows[row].at(field));
    }
  }
  return bytes + '\x1A';
}

std::u16string WriteDbf(const std::filesystem::path& path, const DbfTable& table) {
  WriteFile(path, EncodeDbf(table));
  return WindowsPath(path);
}

}  // namespace kit
