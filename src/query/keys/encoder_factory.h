#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "base/counted.h"
#include "platform/guid.h"
#include "query/keys/formula_encoder.h"

namespace jvx {

class CCompStream;
class CSMLLDatabaseI;

// The fields of an open table, which must outlive it.
class CFldBinder : public CFieldIDBindI {
 public:
  explicit CFldBinder(CSMLLDatabaseI& table) : table_(table) {}

  std::optional<uint32_t> BindField(std::u16string_view name) const override;
  std::optional<uint32_t> FindFieldByGuid(const GUID& id) const override;

 private:
  CSMLLDatabaseI& table_;
};

// The key width code of a format-2 index file.
enum class KeyWidth : uint32_t {
  k16Bits = 0,
  k32Bits = 1,
  k64Bits = 2,
  // Cannot be stored raw. Its directory holds 64-bit keys, and its Soundex keys have 32 bits.
  kCodedOnly = 3,
};

// What the header of a format-2 index file says about its encoder.
struct EncoderHeader {
  GUID encoder;
  KeyWidth key_width = KeyWidth::k16Bits;
  uint32_t code_page = 0;  // of the index's texts
};

class CEncFactory {
 public:
  // Reads the encoder's parameters, which lie next in `stream`. Throws CNotSupportedException for
  // an unknown encoder (without reading), a field that the table lacks, and a formula that does not
  // load; the stream's failures pass through.
  static Counted<CEncFormula> CreateEncoder(const EncoderHeader& header, CCompStream& stream,
                                            const CFieldIDBindI& fields);
};

}  // namespace jvx
