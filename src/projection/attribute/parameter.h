#pragma once

#include "base/connect_source.h"
#include "base/counted.h"
#include "projection/attribute/attribute.h"
#include "projection/reference/methods.h"

namespace jvx {

enum class Editable : bool { kNo, kYes };

// One value of a projection.
class CPrjParamI : public CPrjAttrI {
 public:
  virtual ParamCode GetCode() const = 0;
  virtual bool IsEditable() const = 0;

  virtual double GetValue() const = 0;
  // False when the parameter is not editable, or its owner refuses the value.
  virtual bool SetValue(double value) = 0;

  bool IsEqual(const CPrjParamI& other) const {
    return GetCode() == other.GetCode() && GetValue() == other.GetValue();
  }
  // The copy has no owner.
  virtual Counted<CPrjParamI> Clone() const = 0;
};

// The owner of parameters: asked before one of them changes, and told afterwards. A parameter that
// outlives its owner simply has none.
class CPrjParamCBI {
 public:
  virtual bool CanChangeParam(ParamCode code, double value) const = 0;
  virtual void ParamChanged(ParamCode code, double value) = 0;

  void Adopt(ConnectLink<CPrjParamCBI>& parameter) { parameters_.Connect(parameter); }

 protected:
  ~CPrjParamCBI() = default;

 private:
  CConnectSource<CPrjParamCBI> parameters_;
};

// Throws ErrorCode::kBadValue for an unknown code.
Counted<CPrjParamI> CreateFloat64Param(ParamCode code, Editable editable, double value,
                                       CPrjParamCBI* owner = nullptr);

}  // namespace jvx
