#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/guid.h"

namespace jvx {

// Paths are as the file has them, but with backslashes.
struct CSMIndexDesc {
  std::u16string name;  // of the file, without folder and extension
  std::u16string path;
};

struct CSMSQDesc {
  std::u16string formula;
  GUID index;  // the id of the attribute index that answers it
};

struct CSMLookupIndexDesc {
  std::u16string path;
  std::u16string id;
};

// The ".idi" file of a format-2 table, an XML document.
struct CIDIDesc {
  // A document with another root element describes nothing. Throws for a file that cannot be read,
  // a missing element or attribute, and a malformed id.
  static CIDIDesc Load(std::u16string_view path);

  std::vector<CSMIndexDesc> attribute_indexes;
  std::vector<CSMSQDesc> stored_queries;
  std::vector<CSMLookupIndexDesc> lookup_indexes;
};

}  // namespace jvx
