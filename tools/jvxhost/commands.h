// The commands of the program that read tables. Each writes to `out` and throws ComError when the
// host or the library fails; what was written before stays written. PrintRows throws OutputError
// as soon as it finds that `out` failed, rather than read on.

#pragma once

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>

#include "host/objects/cursor.h"
#include "host/objects/workspace.h"

namespace jvxhost {

// The datasets of the folder: name, kind and size in bytes. Each table file of the folder that the
// host leaves out, as it leaves out any that does not open, is named on `notes`.
void ListDatasets(const host::Workspace& workspace, std::u16string_view folder, std::ostream& out,
                  std::ostream& notes);

// For each class of the dataset, or the table itself: shape type, extent, spatial reference, row
// count, fields and indexes. For a network: its sources of elements and its attributes.
void DescribeDataset(host::Workspace& workspace, std::u16string_view dataset, std::ostream& out);

struct RowsRequest {
  std::u16string dataset;
  int32_t class_index = 0;
  host::Query query = {};
  std::optional<uint64_t> limit = std::nullopt;
  bool json = false;
};

// An aligned table, with the object id first, or one GeoJSON feature a line. The rows are written
// as they are read.
void PrintRows(host::Workspace& workspace, const RowsRequest& request, std::ostream& out);

}  // namespace jvxhost
