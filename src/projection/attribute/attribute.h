#pragma once

#include <string_view>

#include "base/text/compare.h"
#include "projection/reference/name_record.h"

namespace jvx {

// What has names in a coordinate system: the system itself, its transform, datum, spheroid and
// parameters. The texts are valid as long as the object.
class CPrjAttrI {
 public:
  virtual ~CPrjAttrI() = default;

  std::u16string_view GetCommonName() const { return GetNames().display[0]; }
  std::u16string_view GetAttrText1() const { return GetNames().display[1]; }
  std::u16string_view GetAttrText2() const { return GetNames().display[2]; }
  std::u16string_view GetAttrText3() const { return GetNames().display[3]; }
  std::u16string_view GetName() const { return GetNames().name; }
  // The two names of the object's table row; empty when it has no row.
  std::u16string_view GetTableName() const { return GetNames().table_name; }
  std::u16string_view GetWktName() const { return GetNames().wkt_name; }

 protected:
  struct Names {
    SPrjNameRecord display = {};
    std::u16string_view name = {};
    std::u16string_view table_name = {};
    std::u16string_view wkt_name = {};
  };

  template <typename Row>
  static Names NamesOfRow(const Row& row) {
    return {row.display, row.wkt_name, row.name, row.wkt_name};
  }

  // Display texts and case do not count.
  bool HasSameNames(const CPrjAttrI& other) const {
    return EqualsNoCase(GetWktName(), other.GetWktName()) &&
           EqualsNoCase(GetTableName(), other.GetTableName()) &&
           EqualsNoCase(GetName(), other.GetName());
  }

 private:
  virtual Names GetNames() const = 0;
};

}  // namespace jvx
