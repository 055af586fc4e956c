// The formats of numbers that are stored as text. Of a text, as many characters count as the field
// is wide; without the white space around it, it must be one number, or the value is null.

#pragma once

#include <optional>
#include <string_view>

#include "storage/field/field_format.h"
#include "storage/field/format_params.h"
#include "storage/field/stored_text.h"

namespace jvx {

// A decimal integer, which stops at the ends of the 32-bit range. Serves both formats.
class CFFormatSTR2INT final : public CFieldFormat {
 public:
  CFFormatSTR2INT(const IntegerParams& params, uint32_t code_page)
      : params_(params), reader_(code_page) {}

  bool FillUInt32(FieldBytes bytes, CUINT32TypeImpl& holder) override;
  bool FillInt32(FieldBytes bytes, CINT32TypeImpl& holder) override;

 private:
  template <typename Holder>
  bool Fill(FieldBytes bytes, Holder& holder);

  IntegerParams params_;
  StoredTextReader reader_;
};

class CFFormatSTR2FLOAT : public CFieldFormat {
 public:
  CFFormatSTR2FLOAT(const FloatParams& params, uint32_t code_page)
      : params_(params), reader_(code_page) {}

  bool FillFixedPt(FieldBytes bytes, CFixedPtTypeImpl& holder) override;
  bool FillFloat64(FieldBytes bytes, CFLOAT64TypeImpl& holder) override;

 private:
  FloatParams params_;
  StoredTextReader reader_;
};

// Format 2 also marks null with the single byte 1, whatever the code page. Like its field type,
// it reads a number with negative decimals as a whole one.
class CFFormatSTR2FLOAT2 final : public CFFormatSTR2FLOAT {
 public:
  CFFormatSTR2FLOAT2(const FloatParams& params, uint32_t code_page)
      : CFFormatSTR2FLOAT({params.null_value, params.width, params.NonNegativeDecimals()},
                          code_page) {}

  bool FillFixedPt(FieldBytes bytes, CFixedPtTypeImpl& holder) override;
  bool FillFloat64(FieldBytes bytes, CFLOAT64TypeImpl& holder) override;
};

}  // namespace jvx
