// The ".idi" file of a format-1 table: a profile whose section "Index" has lines such as
//
//   Field3Path=FLDG:/SMDG:streets.ind
//   Field3Encoder=44
//   Field3Separated=1
//   CITY=FLDG:/SMDG:cities.ind

#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace jvx {

struct CFldIndexDesc {
  std::u16string path;  // a moniker
  uint32_t encoder_code = 0;
  uint32_t field = 0;
  bool separated = false;  // each word of a text has a key
};

// An index that answers the stored query whose text is its name.
struct CKeyIndexDesc {
  std::u16string name;
  std::u16string path;  // a moniker
};

// Both in the order of the file.
struct IndexDescriptions {
  std::vector<CFldIndexDesc> field_indexes;
  std::vector<CKeyIndexDesc> named_indexes;
};

// A missing file or section describes no indexes. Throws CNotSupportedException when an index lacks
// its path or encoder.
IndexDescriptions ReadIndexDescriptions(std::u16string_view path);

}  // namespace jvx
