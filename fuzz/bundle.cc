/*
 * Turns a folder into one fuzz input and an input back into files on disk. ReadFolder and Pack
 * make the input; Unpack takes any bytes as a bundle, and ScratchFolder writes the files where the
 * library can open them by path. Fill joins names to its folder as they are: the check on them is
 * in Unpack.
 */
#include "bundle.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <memory>
#include <random>
#include <stdexcept>

namespace fuzz {
namespace {

// Fill counts up from here, one second for each file written, so its stamps start a year before
// the process did.
const std::filesystem::file_time_type kFirstWrite =
    std::filesystem::file_time_type::clock::now() - std::chrono::hours(24 * 365);

// Two dots in a row are refused anywhere, in "a..b" as well as in "../a"; a slash is refused only
// in front.
bool IsPlainName(std::string_view name) {
  if (name.empty() || name.front() == '/' || name.find("..") != std::string_view::npos) {
    return false;
  }
  return std::all_of(name.begin(), name.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
           c == '.' || c == '-' || c == '/';
  });
}

// Through stdio rather than a file stream: a stream's locale looks its facets up by dynamic casts,
// whose comparisons of type names libFuzzer traces, at a cost several times that of the write.
bool WriteWhole(const std::filesystem::path& path, const std::string& content) {
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "wb"), std::fclose);
  if (!file || std::fwrite(content.data(), 1, content.size(), file.get()) != content.size()) {
    return false;
  }
  // Closed by hand because buffered bytes may reach the file only now, and a failure then shows
  // only in this result. The release keeps the pointer from closing the file a second time.
  return std::fclose(file.release()) == 0;
}

}  // namespace

std::string Pack(const std::vector<BundledFile>& files) {
  std::string packed;
  for (const BundledFile& file : files) {
    // The length has to fit the single byte written next.
    if (file.name.size() > 255) throw std::invalid_argument("name too long: " + file.name);
    packed += static_cast<char>(file.name.size());
    packed += file.name;
    const auto size = static_cast<uint32_t>(file.content.size());
    // Low byte first: a content of 300 bytes gets the length bytes 44, 1, 0, 0.
    for (int shift = 0; shift < 32; shift += 8) packed += static_cast<char>(size >> shift);
    packed += file.content;
  }
  return packed;
}

std::vector<BundledFile> ReadFolder(const std::filesystem::path& folder) {
  std::vector<BundledFile> files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
    if (!entry.is_regular_file()) continue;
    std::ifstream stream(entry.path(), std::ios::binary);
    files.push_back({entry.path().lexically_relative(folder).generic_string(),
                     {std::istreambuf_iterator<char>(stream), {}}});
  }
  // The directory iterator promises no order, and the targets give the first file a role of its
  // own.
  std::sort(files.begin(), files.end(),
            [](const BundledFile& a, const BundledFile& b) { return a.name < b.name; });
  return files;
}

std::vector<BundledFile> Unpack(std::span<const uint8_t> input) {
  std::vector<BundledFile> files;
  size_t at = 0;
  const auto take = [&](size_t count) {
    // `at` never passes the end, so the subtraction cannot wrap; with nothing left, take returns
    // an empty string.
    count = std::min(count, input.size() - at);
    std::string bytes(reinterpret_cast<const char*>(input.data() + at), count);
    at += count;
    return bytes;
  };
  while (at < input.size()) {
    // `at` has moved past the length byte before take runs. That byte is used up in every round,
    // so the loop ends on any input.
    std::string name = take(input[at++]);
    uint32_t size = 0;
    const std::string length = take(4);
    for (size_t i = 0; i < length.size(); ++i) {
      // The cast to uint8_t comes first, as a negative char would otherwise set all the higher
      // bits. Length bytes cut off by the end of the input count as zero.
      size |= static_cast<uint32_t>(static_cast<uint8_t>(length[i])) << (8 * i);
    }
    std::string content = take(size);
    // Tested only after the content is taken, so that a dropped file still leaves `at` at the
    // start of the next one.
    if (IsPlainName(name)) files.push_back({std::move(name), std::move(content)});
  }
  return files;
}

ScratchFolder::ScratchFolder(std::string_view target)
    : path_(std::filesystem::path("/dev/shm") /
            ("jvx-fuzz-" + std::string(target) + "-" + std::to_string(std::random_device()()))) {
  std::filesystem::remove_all(path_);
  std::filesystem::create_directories(path_);
}

ScratchFolder::~ScratchFolder() {
  std::error_code ignored;
  // The error code keeps a file system error from being thrown out of the destructor.
  std::filesystem::remove_all(path_, ignored);
}

void ScratchFolder::Fill(const std::vector<BundledFile>& files) {
  for (const auto& entry : std::filesystem::directory_iterator(path_)) {
    std::filesystem::remove_all(entry.path());
  }
  for (const BundledFile& file : files) {
    const std::filesystem::path target = path_ / file.name;
    std::error_code failed;
    std::filesystem::create_directories(target.parent_path(), failed);
    if (failed) continue;  // a name that is also a folder, or the other way round
    if (!WriteWhole(target, file.content)) continue;
    // A time of its own for each file written, as a cache that keys on the last-write time must
    // see a new input even within one second.
    std::filesystem::last_write_time(target, kFirstWrite + std::chrono::seconds(++writes_), failed);
  }
}

std::string WindowsPath(const std::filesystem::path& path) {
  std::string windows = "Z:" + std::filesystem::absolute(path).generic_string();
  std::replace(windows.begin(), windows.end(), '/', '\\');
  return windows;
}

void ReplaceAll(std::string& text, std::string_view from, std::string_view to) {
  // The search goes on behind the inserted text, so a `to` that contains `from` is not replaced
  // again. `from` must not be empty.
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
}

std::u16string ScratchFolder::WindowsPath(std::string_view name) const {
  const std::string windows = fuzz::WindowsPath(path_ / name);
  // Widens char by char, which is right for ASCII only.
  return {windows.begin(), windows.end()};
}

void ScratchFolder::PlaceFolder(std::string& text) const {
  ReplaceAll(text, kFolderMark, fuzz::WindowsPath(path_));
}

}  // namespace fuzz
