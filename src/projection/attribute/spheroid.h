#pragma once

#include <array>
#include <optional>
#include <string>

#include "base/counted.h"
#include "projection/attribute/attribute.h"
#include "projection/reference/earth.h"

namespace jvx {

struct SWktRecord;

// Either bound to a row of the table, and then fixed, or free.
class CSpheroidI : public CPrjAttrI {
 public:
  // Empty for a free spheroid.
  virtual std::optional<SpheroidCode> GetCode() const = 0;
  bool IsCode(SpheroidCode code) const { return GetCode() == code; }

  virtual double GetSemiMajorAxis() const = 0;
  virtual double GetFlattening() const = 0;
  // These answer whether the spheroid has the value afterwards. A free one takes an axis above 0
  // and a flattening of 0 or more.
  virtual bool SetSemiMajorAxis(double meters) = 0;
  virtual bool SetFlattening(double flattening) = 0;

  virtual bool IsEqual(const CSpheroidI& other) const = 0;
  virtual Counted<CSpheroidI> Clone() const = 0;
};

struct SSpheroidDesc {
  SpheroidShape shape;
  std::u16string wkt_name;
  std::array<std::u16string, 4> display = {};
};

// These throw ErrorCode::kBadValue for an unknown code or an impossible shape. A name that the
// table knows binds the spheroid to that row, whatever shape comes with it.
Counted<CSpheroidI> CreateSpheroidFromCode(SpheroidCode code);
Counted<CSpheroidI> CreateSpheroidFromDesc(const SSpheroidDesc& description);
Counted<CSpheroidI> CreateSpheroidFromWktRecord(const SWktRecord& record);

}  // namespace jvx
