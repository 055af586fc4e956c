#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace kit {

// A path as the library sees it: "/tmp/a" is "Z:\tmp\a".
std::u16string WindowsPath(const std::filesystem::path& path);

// Both throw when they fail. WriteFile makes missing folders.
void WriteFile(const std::filesystem::path& path, std::string_view bytes);
std::string ReadFile(const std::filesystem::path& path);

// A new, empty folder that is removed with all it holds when the object ends.
class TempFolder {
 public:
  TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  ~TempFolder();

  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::filesystem::path& name) const { return path_ / name; }

  // Writes a file into the folder and returns its Windows path.
  std::u16string Write(const std::filesystem::path& name, std::string_view bytes) const;

 private:
  std::filesystem::path path_;
};

}  // namespace kit
