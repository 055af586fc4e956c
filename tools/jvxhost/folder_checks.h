// What the program checks of a folder before the library reads it. A table's path holds at most
// MAX_PATH - 1 units, as Windows paths do, and a table whose file lies past that limit cannot be
// opened: the library leaves it out of a listing, as it leaves out any file that does not open, and
// a read of it fails without saying why. Nor does a listing of a folder that cannot be read tell an
// empty folder from one that is closed, nor a table that the user may not read from a folder
// without it. These are said here instead.

#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "host/core/file_system_path.h"
#include "platform/com/com_error.h"
#include "platform/path.h"

namespace jvxhost {

// The most units that a path of the host may hold, its terminator aside.
inline constexpr size_t kLongestPath = MAX_PATH - 1;
// The extension of a table's file.
inline constexpr std::u16string_view kTableExtension = u".jvx";

// Throws ComError when the Windows path is past the limit, naming it and its length.
void CheckLength(const FileSystemPath& path);

// The names in the folder that a table's file would have (".jvx"), folders and links to nothing
// among them, as the host spells them.
std::vector<std::u16string> TableFiles(std::u16string_view folder);

// Throws ComError when the folder cannot be read, or when one of its tables (".jvx") cannot, or
// its Windows path is past the limit.
void CheckFolderListing(std::u16string_view folder);

// Throws ComError when the table file by which the folder may hold the dataset (the name itself,
// or with ".jvx") exists and cannot be read, or its Windows path is past the limit.
void CheckDatasetPath(std::u16string_view folder, std::u16string_view dataset);

// For a folder that did not open: throws ComError when the user may not read it, or a folder
// above it, which the host takes for a folder that is not there.
void CheckFolderOpen(std::u16string_view folder);

// What a read asked of the dataset, as far as it tells why the read failed.
struct ReadAsked {
  bool box = false;  // the rows whose shapes meet a box, which the spatial index finds
};

// For a read of the dataset that failed with `failure`, whose description it holds: the error to
// say. Throws ComError for a cause that the library does not say: the Windows path of the dataset's
// file past the limit (a network's description, else the table file, whether or not it exists: the
// host cannot even look for a file past the limit), and for a network one of the tables beside it
// that cannot be read or lies past the limit. Otherwise `failure`, with the path of a table that
// the folder lacks shown whole, and for a table that does not open without its spatial index, or a
// box that fails without a word, that index when it is a folder, missing or cannot be read.
ComError ExplainFailedRead(std::u16string_view folder, std::u16string_view dataset,
                           const ComError& failure, const ReadAsked& read);

}  // namespace jvxhost
