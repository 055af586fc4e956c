#pragma once

#include <string_view>

#include "storage/header_info.h"

namespace jvx {

class CCompStream;

// The schema of a format-1 table.
class CCfHeaderInfo final : public CCfHeaderI {
 public:
  // Reads from the stream's position. The scale of shapes is divided by `unit_factor`. Unless
  // `oid_name` is empty or the name of a stored field, an object-id field is added.
  CCfHeaderInfo(CCompStream& stream, double unit_factor, std::u16string_view oid_name);

 private:
  void ReadGroups(CCompStream& stream);
  static Field ReadField(CCompStream& stream, double unit_factor);
  void MeasureSpans();
};

}  // namespace jvx
