/*
 * Makes datums from a code, a description or a parsed record, and binds each to a table row. The
 * record path first makes the spheroid, then goes through the description path, which finds the
 * row by name. The spheroid passed in only has to match: the datum makes its own from the row.
 */
#include "projection/attribute/datum.h"

#include "base/exception.h"
#include "projection/text/wkt_record.h"

namespace jvx {
namespace {

class CDatumIm : public CDatumI {
 public:
  explicit CDatumIm(const SDatumDef& row)
      : row_(row), spheroid_(CreateSpheroidFromCode(row.spheroid)) {}

  DatumCode GetCode() const override { return row_.code; }
  Counted<CSpheroidI> GetSpheroid() const override { return spheroid_; }
  // A free spheroid has no code, so it gives false even if its shape is the same.
  bool SetSpheroid(const CSpheroidI& spheroid) override { return spheroid.IsCode(row_.spheroid); }

  bool IsEqual(const CDatumI& other) const override {
    return HasSameNames(other) && spheroid_->IsEqual(*other.GetSpheroid());
  }
  Counted<CDatumI> Clone() const override { return MakeCounted<CDatumIm>(row_); }

 private:
  Names GetNames() const override { return NamesOfRow(row_); }

  const SDatumDef& row_;
  Counted<CSpheroidI> spheroid_;
};

}  // namespace

Counted<CDatumI> CreateDatumFromCode(DatumCode code) {
  return MakeCounted<CDatumIm>(DatumByCode(code));
}

Counted<CDatumI> CreateDatumFromDesc(const SDatumDesc& description) {
  const SDatumDef* row = DatumByName(description.wkt_name);
  // The row is tested first, since the last test reads its spheroid.
  if (!row || !description.spheroid || !description.spheroid->IsCode(row->spheroid)) {
    ThrowIMException(ErrorCode::kBadValue);
  }
  return MakeCounted<CDatumIm>(*row);
}

Counted<CDatumI> CreateDatumFromWktRecord(const SWktRecord& record) {
  if (!record.Has(SWktRecord::kDatum)) ThrowIMException(ErrorCode::kBadValue);
  return CreateDatumFromDesc({record.datum_name, CreateSpheroidFromWktRecord(record)});
}

}  // namespace jvx
