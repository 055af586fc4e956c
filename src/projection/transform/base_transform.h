#pragma once

#include "projection/transform/transform.h"

namespace jvx {

struct SWktRecord;

// What all transforms share: their row of the method table.
class CBasePrjTransform : public CountedObject, public CPrjTransformIEx {
 public:
  MethodCode GetMethodCode() const final { return method_.code; }

 protected:
  explicit CBasePrjTransform(MethodCode method) : method_(MethodByCode(method)) {}

 private:
  Names GetNames() const final { return NamesOfRow(method_); }

  const SPrjMethodDef& method_;
};

}  // namespace jvx
