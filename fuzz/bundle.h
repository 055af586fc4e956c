// A set of named files packed into one fuzz input, so that a table with its indexes, or a whole
// network, mutates as one input.
//
// Each file is a byte with the length of its name, the name, four little-endian bytes with the
// length of its content, and the content. A length that runs past the end is cut to what is left.

#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace fuzz {

struct BundledFile {
  std::string name;  // relative, with '/' between folders
  std::string content;
};

std::string Pack(const std::vector<BundledFile>& files);
// Every file of a folder, below it too, sorted by name so that the first is chosen by the caller.
std::vector<BundledFile> ReadFolder(const std::filesystem::path& folder);

// Files whose names could leave the folder, or are not plain, are dropped.
std::vector<BundledFile> Unpack(std::span<const uint8_t> input);

// A profile names its files by full paths, which a seed cannot know: it writes this mark for its
// folder, and the target puts its own folder in its place.
inline constexpr std::string_view kFolderMark = "Z:\\FUZZ";

// As the library sees a path: "Z:\dev\shm\...".
std::string WindowsPath(const std::filesystem::path& path);
// Every `from` in `text` replaced by `to`.
void ReplaceAll(std::string& text, std::string_view from, std::string_view to);

// A folder of its own in memory for the process, emptied by each Fill.
class ScratchFolder {
 public:
  explicit ScratchFolder(std::string_view target);
  ~ScratchFolder();

  const std::filesystem::path& path() const { return path_; }
  void Fill(const std::vector<BundledFile>& files);
  // As the library sees it: "Z:\dev\shm\...".
  std::u16string WindowsPath(std::string_view name) const;
  // Every kFolderMark in `text` replaced by the folder's own path.
  void PlaceFolder(std::string& text) const;

 private:
  std::filesystem::path path_;
  uint64_t writes_ = 0;
};

}  // namespace fuzz
