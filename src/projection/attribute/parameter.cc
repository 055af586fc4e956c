/*
 * Implements a parameter that holds one double and lets an owner refuse or follow its changes. The
 * constructor hands the link to the owner's Adopt; SetValue then asks through that link, stores
 * the value and reports it, in this order.
 */
#include "projection/attribute/parameter.h"

namespace jvx {
namespace {

class CPrjParamFloat64Im : public CPrjParamI {
 public:
  CPrjParamFloat64Im(ParamCode code, Editable editable, double value, CPrjParamCBI* owner)
      : row_(ParamByCode(code)), editable_(editable), owner_(owner), value_(value) {
    if (owner) owner->Adopt(owner_);
  }

  ParamCode GetCode() const override { return row_.code; }
  bool IsEditable() const override { return editable_ == Editable::kYes; }
  double GetValue() const override { return value_; }

  bool SetValue(double value) override {
    if (!IsEditable()) return false;
    // Without a connected owner nobody is asked, and an editable parameter takes the value.
    if (owner_.IsConnected() && !owner_.sink().CanChangeParam(row_.code, value)) return false;
    value_ = value;
    // Told after the store, so that an owner that reads the parameter back gets the new value.
    if (owner_.IsConnected()) owner_.sink().ParamChanged(row_.code, value);
    return true;
  }

  Counted<CPrjParamI> Clone() const override {
    return CreateFloat64Param(row_.code, editable_, value_);
  }

 private:
  Names GetNames() const override { return NamesOfRow(row_); }

  const SPrjParamDef& row_;
  Editable editable_;
  ConnectLink<CPrjParamCBI> owner_;
  double value_;
};

}  // namespace

Counted<CPrjParamI> CreateFloat64Param(ParamCode code, Editable editable, double value,
                                       CPrjParamCBI* owner) {
  return MakeCounted<CPrjParamFloat64Im>(code, editable, value, owner);
}

}  // namespace jvx
