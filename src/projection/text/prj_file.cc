/*
 * Finds the projection text that belongs to a dataset and reads it whole, up to a fixed size. A
 * missing file is an ordinary empty result of the search, while a failure to open or an oversized
 * file throws.
 */
#include "projection/text/prj_file.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "base/exception.h"
#include "base/file/file.h"
#include "base/text/named_converter.h"
#include "platform/file_system.h"

namespace jvx {
namespace {

// Also the size of the read buffer: a file that fills it is refused, so 11263 bytes is the most
// that passes.
constexpr size_t kRefusedFileSize = 11 * 1024;

}  // namespace

std::optional<std::u16string> FindFileBeside(std::u16string_view dataset_path,
                                             std::u16string_view extension) {
  // The new extension brings its own dot: roads.dbf becomes roads and then roads.prj.
  dataset_path.remove_suffix(FindPathExtension(dataset_path).size());
  std::u16string path(dataset_path);
  path += extension;
  // A path that the host's buffers cannot hold names no file that it could have made.
  if (path.size() >= kPathBufferSize || !PathFileExistsW(path)) return std::nullopt;
  return path;
}

std::optional<std::u16string> FindPrjFilePath(std::u16string_view dataset_path, size_t size) {
  auto path = FindFileBeside(dataset_path, u".jvx.prj");
  if (!path) path = FindFileBeside(dataset_path, u".prj");
  // Finding nothing passes; a path of 259 units passes for a size of 260, one of 260 does not.
  ThrowExceptionIfFalse(!path || path->size() < size);
  return path;
}

std::u16string ReadPrjFileText(std::u16string_view path) {
  CFile file;
  try {
    file.Open(path, kOpenForReading);
  } catch (const CFileException&) {
    // Whatever kept the file from opening is reported as a bad path; errors from Read below keep
    // their own cause.
    ThrowFileException(FileCause::kBadPath);
  }
  std::vector<uint8_t> bytes(kRefusedFileSize);
  bytes.resize(file.Read(bytes));
  ThrowArchiveBadIndexIfFalse(bytes.size() < kRefusedFileSize);
  std::replace(bytes.begin(), bytes.end(), uint8_t{0}, uint8_t{' '});
  return GetThreadConverter().ToUChars(AsChars(bytes));
}

}  // namespace jvx
