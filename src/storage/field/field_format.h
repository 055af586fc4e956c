#pragma once

#include <cstdint>
#include <cstring>
#include <optional>
#include <span>

#include "values/holders.h"

namespace jvx {

// How a field is stored. Format-1 files hold these numbers, of which they know those below 8.
enum class FormatKind : uint32_t {
  kText = 0,
  kInteger = 1,
  kFloat = 2,
  kIntegerAsText = 3,
  kFloatAsText = 4,
  kShape = 7,
  kDate = 8,
  kInteger64 = 9,
};

using FieldBytes = std::span<const uint8_t>;

// Turns the decoded bytes of one field of one record into a value. Bytes that are no value of the
// field's kind give null. A fill answers false, and leaves the holder alone, when the format has no
// such conversion or its parameters allow none.
//
// A format has work buffers, and so serves one caller at a time. Once they have grown, a fill
// allocates nothing. This class itself is the format of fields without bytes: shapes and object
// ids.
class CFieldFormat {
 public:
  CFieldFormat() = default;
  CFieldFormat(const CFieldFormat&) = delete;
  CFieldFormat& operator=(const CFieldFormat&) = delete;
  virtual ~CFieldFormat() = default;

  virtual bool FillDate(FieldBytes, CDateTypeImpl&) { return false; }
  virtual bool FillChar64(FieldBytes, CChar64TypeImpl&) { return false; }
  virtual bool FillString(FieldBytes, CStringTypeImpl&) { return false; }
  virtual bool FillFixedPt(FieldBytes, CFixedPtTypeImpl&) { return false; }
  virtual bool FillFloat64(FieldBytes, CFLOAT64TypeImpl&) { return false; }
  virtual bool FillUInt32(FieldBytes, CUINT32TypeImpl&) { return false; }
  virtual bool FillInt32(FieldBytes, CINT32TypeImpl&) { return false; }

  // How a format whose FillInt32 only reads its bytes as one number keeps it, so that a hot loop
  // can take the number without the fill: the first four bytes, or exactly four, and the number
  // that stands for null. Empty for a format that converts.
  struct Int32Layout {
    bool exact = false;
    std::optional<uint32_t> null_value;

    // As FillInt32 would fill a holder: false for null.
    bool Read(FieldBytes bytes, int32_t& number) const {
      if (exact ? bytes.size() != sizeof(uint32_t) : bytes.size() < sizeof(uint32_t)) return false;
      uint32_t stored;
      std::memcpy(&stored, bytes.data(), sizeof stored);
      if (stored == null_value) return false;
      number = static_cast<int32_t>(stored);
      return true;
    }
  };
  virtual std::optional<Int32Layout> PlainInt32() const { return std::nullopt; }
};

}  // namespace jvx
