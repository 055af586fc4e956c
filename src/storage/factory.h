// The storage engine's front door. The factory and the database access are short-lived openers;
// the table that they make lives on without them. Every failure is thrown.

#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "base/counted.h"
#include "platform/guid.h"
#include "storage/key_decoder.h"
#include "storage/table.h"
#include "storage/table_services.h"

namespace jvx {

class CMyURLI;

// The first word of a format-1 table file.
inline constexpr uint32_t kFormat1Signature = 0x4A565831;

// How a format-2 table keeps the addresses of its miniblocks. With any other value a table opens,
// but its data does not.
enum class PositionCacheMode : uint32_t {
  kWhole = 0,  // all in memory
  kPaged = 1,  // within a budget, read again when needed
};

// A table file whose kind is known, and the settings with which its table is to be opened.
class CSMDatabaseAccessI {
 public:
  virtual ~CSMDatabaseAccessI() = default;

  // The table id of a format-2 file that has one.
  virtual std::optional<GUID> GetIds() const = 0;
  // Format 2: whether a shape field names its shape type. Format 1: whether the table opens and has
  // a shape field.
  virtual bool HasTypedShapeField() const = 0;

  // Format 1 divides the stored scale of its shapes by this; 1 by default.
  virtual void SetUnitFactor(double factor) = 0;
  // Names for the path decoder. By default the companion files lie beside the table.
  virtual void SetJviName(std::u16string_view name) = 0;
  virtual void SetIdiName(std::u16string_view name) = 0;
  // Adds a last field that holds the record id, unless a stored field has this name.
  virtual void SetOidFieldName(std::u16string_view name) = 0;

  // Opens the file anew at each call. Throws kNotSupported for an unknown version, a wrong format-1
  // signature, and a format-1 table with shapes but no ".jvi" file.
  virtual Counted<CSMLLDatabaseI> OpenLLDatabase() const = 0;
};

class CSMFactoryI {
 public:
  virtual ~CSMFactoryI() = default;

  // The defaults are kFormat1Signature, kPaged, 1 and a COne2OneKeyDecoder.
  virtual void SetExpectedSignature(uint32_t signature) = 0;
  virtual void SetPositionCacheMode(PositionCacheMode mode) = 0;
  virtual void SetUnitFactor(double factor) = 0;
  virtual void SetPathDecoder(Counted<CKeyDecoderI> decoder) = 0;

  // Reads the head of the file and closes it again. Throws kNotSupported for a name that cannot be
  // decoded and for a format-2 file with a wrong magic number.
  virtual Counted<CSMDatabaseAccessI> OpenDatabase(std::u16string_view name) const = 0;

  Counted<CSMLLDatabaseI> OpenTable(std::u16string_view name) const {
    return OpenDatabase(name)->OpenLLDatabase();
  }
};

// With null for `services`, tables give their records but have no shape information, indexes or
// query processor.
Counted<CSMFactoryI> CreateStorageFactory(TableServicesFactory services);

// The entries of the property map that ConfigureStorageFactory reads.
enum StorageProperty : uint32_t {
  kTableNameProperty = 1,
  kJviNameProperty = 2,
  kIdiNameProperty = 3,
  kSignatureProperty = 5,
  kUnitFactorProperty = 7,
};

// Opens the table that the properties describe; `decoder` may be empty. Throws kBadValue when the
// table name is missing or the unit factor is no number.
Counted<CSMLLDatabaseI> ConfigureStorageFactory(const CMyURLI& properties,
                                                Counted<CKeyDecoderI> decoder,
                                                TableServicesFactory services);

}  // namespace jvx
