/*
 * Writes and reads whole files, and provides a folder that lives as long as its object.
 * TempFolder::Write goes through WriteFile and WindowsPath, so its result can be handed to the
 * library as it is. The streams are told to throw before they are opened, so that a failed open is
 * reported too.
 */
#include "kit/temp_folder.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <system_error>

namespace kit {

namespace fs = std::filesystem;

std::u16string WindowsPath(const fs::path& path) {
  std::u16string text = u"Z:" + fs::absolute(path).u16string();
  std::replace(text.begin(), text.end(), u'/', u'\\');
  return text;
}

void WriteFile(const fs::path& path, std::string_view bytes) {
  fs::create_directories(fs::absolute(path).parent_path());
  std::ofstream file;
  file.exceptions(std::ios::failbit | std::ios::badbit);
  file.open(path, std::ios::binary);
  file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // Closed by hand because the destructor would swallow an error in the last flush.
  file.close();
}

std::string ReadFile(const fs::path& path) {
  std::string bytes(fs::file_size(path), '\0');
  std::ifstream file;
  file.exceptions(std::ios::failbit | std::ios::badbit);
  file.open(path, std::ios::binary);
  file.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return bytes;
}

TempFolder::TempFolder() {
  // mkdtemp writes the real name over the six X's, so it needs a string that it can change.
  std::string name = fs::temp_directory_path() / "jvx-XXXXXX";
  if (mkdtemp(name.data()) == nullptr) {
    throw std::system_error(errno, std::generic_category(), name);
  }
  path_ = name;
}

TempFolder::~TempFolder() {
  std::error_code ignored;
  fs::remove_all(path_, ignored);
}

std::u16string TempFolder::Write(const fs::path& name, std::string_view bytes) const {
  WriteFile(path_ / name, bytes);
  return WindowsPath(path_ / name);
}

}  // namespace kit
