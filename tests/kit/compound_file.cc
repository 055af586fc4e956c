/*
 * Builds the container in one pass: a directory of fixed-size entries and, behind it, the
 * contents.
 */
#include "kit/compound_file.h"

namespace kit {
namespace {

void Append(std::string& bytes, uint64_t number, int size) {
  for (int i = 0; i < size; ++i) bytes += static_cast<char>(number >> (8 * i));
}

}  // namespace

std::string CompoundFile(const std::vector<SubFile>& sub_files) {
  std::string directory = "CFIL";
  Append(directory, sub_files.size(), 4);
  std::string data;
  for (const SubFile& sub_file : sub_files) {
    std::u16string name = sub_file.name;
    name.resize(256);
    for (const char16_t unit : name) Append(directory, unit, 2);
    // Offsets count from the end of the directory: a first file of 10 bytes with 4 reserved stores
    // 0, 10 and 14.
    Append(directory, data.size(), 4);
    data += sub_file.bytes;
    Append(directory, data.size(), 4);
    data.append(sub_file.reserved, '\xEE');
    Append(directory, data.size(), 4);
  }
  return directory + data;
}

}  // namespace kit
