// The projection text file beside a dataset.

#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "base/file/path.h"

namespace jvx {

// The dataset's path with another extension; empty when no such file exists, as for a path of
// MAX_PATH units or more: ".jvx.prj" beside a table near the limit is no reason to fail.
std::optional<std::u16string> FindFileBeside(std::u16string_view dataset_path,
                                             std::u16string_view extension);

// The file with the extension ".jvx.prj", else the one with ".prj". Throws CException when the
// path found has `size` units or more.
std::optional<std::u16string> FindPrjFilePath(std::u16string_view dataset_path,
                                              size_t size = kPathBufferSize);

// Reads in the thread's code page; zero bytes become blanks. Throws CFileException, and
// CArchiveException for a file of 11 KiB or more.
std::u16string ReadPrjFileText(std::u16string_view path);

}  // namespace jvx
