// Copies of values. A short text is copied into an ordinary string holder.

#pragma once

#include <memory>

#include "base/counted.h"
#include "values/holders.h"

namespace jvx {

// An in-memory copy with every coordinate multiplied by `factor`. Empty when the shape cannot be
// read, has no points, or has a part without any.
Counted<CShapeF64I> CopyShape(const CShapeF64I& shape, double factor = 1);
// Empty when the shape cannot be read or has a part without points.
Counted<CShape32I> CopyShape(const CShape32I& shape);

namespace QHelperVisitors {

// Makes a counted holder that owes nothing to the original; shapes are copied too.
class CCopyRDataType {
 public:
  // A null integer or double gives the number that it has stored, no longer null. A null
  // fixed-point number, date or time gives no copy, and neither does an unreadable shape.
  static Counted<CRDataType> Copy(const CRDataType& value);
};

// Makes a holder to be embedded in `owner`. It shares a shape or object with the original.
class CCopyRDTypeImpl {
 public:
  // A null number, date or time gives what it has stored, no longer null. A null shape or Void
  // value gives no copy.
  static std::unique_ptr<CRDTypeImplI> Copy(const CRDataType& value, CMyUnknownI* owner);
  // A null value of any kind gives a null holder.
  static std::unique_ptr<CRDTypeImplI> CopyKeepingNull(const CRDataType& value, CMyUnknownI* owner);
};

}  // namespace QHelperVisitors
}  // namespace jvx
