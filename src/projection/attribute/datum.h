#pragma once

#include <string>

#include "base/counted.h"
#include "projection/attribute/spheroid.h"

namespace jvx {

// Always bound to a row of the table, and so is its spheroid. Immutable.
class CDatumI : public CPrjAttrI {
 public:
  virtual DatumCode GetCode() const = 0;
  bool IsCode(DatumCode code) const { return GetCode() == code; }

  virtual Counted<CSpheroidI> GetSpheroid() const = 0;
  // Changes nothing, and answers whether the datum has that spheroid.
  virtual bool SetSpheroid(const CSpheroidI& spheroid) = 0;

  virtual bool IsEqual(const CDatumI& other) const = 0;
  virtual Counted<CDatumI> Clone() const = 0;
};

struct SDatumDesc {
  std::u16string wkt_name;
  Counted<CSpheroidI> spheroid;
};

// These throw ErrorCode::kBadValue unless the table has the datum, and has it on that spheroid.
Counted<CDatumI> CreateDatumFromCode(DatumCode code);
Counted<CDatumI> CreateDatumFromDesc(const SDatumDesc& description);
Counted<CDatumI> CreateDatumFromWktRecord(const SWktRecord& record);

}  // namespace jvx
