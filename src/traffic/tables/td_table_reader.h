// Time-dependent tables (".rdc"): JVX tables of rule records, found through an index on "EID".
//
//   EID    the element: an edge without its direction bit, a junction or a turn row
//   Level  the hierarchy level
//   Start  the start rule code
//   Stop   the stop rule code
//   the value, in a field named like the attribute or in "Value"

#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "base/counted.h"
#include "traffic/intervals/time_lookup.h"

namespace jvx {

class CCommonDatabaseI;
class CCommonDBFieldIndexI;

class CTimeDomainReaderI {
 public:
  virtual ~CTimeDomainReaderI() = default;

  virtual std::optional<uint32_t> FindValueField(std::u16string_view attribute) = 0;
  // Empty when the element has no records at that level.
  virtual Counted<CTDBrowserI> CreateBrowser(uint32_t key, uint32_t level,
                                             uint32_t value_field) = 0;
};

class CTDTableReader : public CTimeDomainReaderI {
 public:
  // Throws what the storage engine throws for a file that does not open, CArchiveException when a
  // field is missing, and kCheckFailed without the index.
  static Counted<CTDTableReader> Open(std::u16string_view path);

  explicit CTDTableReader(Counted<CCommonDatabaseI> table);

  std::optional<uint32_t> FindValueField(std::u16string_view attribute) override;
  Counted<CTDBrowserI> CreateBrowser(uint32_t key, uint32_t level, uint32_t value_field) override;

 private:
  Counted<CCommonDatabaseI> table_;
  Counted<CCommonDBFieldIndexI> index_;
  uint32_t eid_ = 0;
  uint32_t level_ = 0;
  uint32_t start_ = 0;
  uint32_t stop_ = 0;
};

// Serves every attribute from the field "Value".
class CTDSimpleTableReader : public CTimeDomainReaderI {
 public:
  explicit CTDSimpleTableReader(Counted<CTimeDomainReaderI> reader) : reader_(std::move(reader)) {}

  std::optional<uint32_t> FindValueField(std::u16string_view) override {
    return reader_->FindValueField(u"Value");
  }
  Counted<CTDBrowserI> CreateBrowser(uint32_t key, uint32_t level, uint32_t value_field) override {
    return reader_->CreateBrowser(key, level, value_field);
  }

 private:
  Counted<CTimeDomainReaderI> reader_;
};

}  // namespace jvx
