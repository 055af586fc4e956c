#pragma once

#include <string_view>

#include "storage/format2/file_header.h"
#include "storage/format2/format_bodies.h"
#include "storage/header_info.h"

namespace jvx {

// The schema of a format-2 table.
class CCfHeaderInfo2 final : public CCfHeaderI, public CDataEncXI {
 public:
  // Unless `oid_name` is empty, an object-id field is added. It stays hidden when a stored field
  // has that name, or there is none at all.
  //
  // Throws CNotSupportedException for a field without a name or a group, and CArchiveException for
  // an unknown or overlong field format.
  CCfHeaderInfo2(CCompStream& stream, const FileHeader2& file, std::u16string_view oid_name);

  uint32_t GetTableCodePage() const override { return *GetCodePage(); }
  std::optional<uint32_t> GetFieldCodePage(uint32_t field) const override;

 private:
  void ReadGroups(CCompStream& stream);
  Field ReadField(CCompStream& stream) const;
  void ReadFormat(CCompStream& stream, FormatKind kind, Field& field) const;
  void ReadIntegerFormat(CCompStream& stream, FormatKind kind, Field& field) const;
  template <typename Params>
  Params BindFieldToGroup(Field& field, const format2::Body<Params>& body) const;
};

// Whether a shape field names its shape type, found without building the schema. False also when
// the field records cannot be read.
bool ScanForTypedShapeField(CCompStream& stream, const FileHeader2& file);

}  // namespace jvx
