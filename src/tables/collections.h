// The two collections through which a network reaches its tables. Each is filled once, and then
// only read.

#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/counted.h"
#include "tables/table.h"

namespace jvx {

// One table for each level of a network, the first level first.
class CCommonDBCollectionI {
 public:
  virtual ~CCommonDBCollectionI() = default;

  virtual uint32_t GetCount() const = 0;
  // Empty for an index out of range.
  virtual Counted<CCommonDatabaseI> GetAt(uint32_t index) const = 0;
  virtual void ClearCaches() = 0;
};

class CCommonDBCollectionImpl : public CCommonDBCollectionI {
 public:
  void Append(Counted<CCommonDatabaseI> table) { tables_.push_back(std::move(table)); }

  uint32_t GetCount() const override { return static_cast<uint32_t>(tables_.size()); }
  Counted<CCommonDatabaseI> GetAt(uint32_t index) const override;
  void ClearCaches() override;

 private:
  std::vector<Counted<CCommonDatabaseI>> tables_;
};

// The source tables that a network description lists, in its order. Names may repeat.
class CCommonDBNamedCollI {
 public:
  virtual ~CCommonDBNamedCollI() = default;

  virtual uint32_t GetCount() const = 0;
  // Both are empty for an index out of range. A name lives as long as the collection.
  virtual std::optional<std::u16string_view> GetName(uint32_t index) const = 0;
  virtual Counted<CCommonDatabaseI> GetAt(uint32_t index) const = 0;

  // The first table of that name, without regard to case.
  Counted<CCommonDatabaseI> Find(std::u16string_view name) const;
};

namespace QCommonDB {

class CCommonDBNamedColl : public CCommonDBNamedCollI {
 public:
  void Add(std::u16string_view name, Counted<CCommonDatabaseI> table) {
    entries_.push_back({std::u16string(name), std::move(table)});
  }

  uint32_t GetCount() const override { return static_cast<uint32_t>(entries_.size()); }
  std::optional<std::u16string_view> GetName(uint32_t index) const override;
  Counted<CCommonDatabaseI> GetAt(uint32_t index) const override;

 private:
  struct Entry {
    std::u16string name;
    Counted<CCommonDatabaseI> table;
  };

  std::vector<Entry> entries_;
};

}  // namespace QCommonDB
}  // namespace jvx
