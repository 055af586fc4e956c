// How a condition finds its fields: by name while it is parsed, and by position while it is tested.

#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "values/field_type.h"

namespace jvx {

// The fields that a condition may name. An answer is empty for an index out of range.
class CQFieldsI {
 public:
  virtual ~CQFieldsI() = default;

  virtual uint32_t FieldCount() const = 0;
  virtual std::optional<std::u16string> FieldName(uint32_t index) const = 0;
  virtual std::optional<uint32_t> FieldId(uint32_t index) const = 0;
  virtual std::optional<QueryClass> FieldQueryClass(uint32_t index) const = 0;

  // The index of the first field with that id.
  std::optional<uint32_t> FindFieldById(uint32_t id) const;
};

// Fields that are listed one by one.
class QueryFieldList : public CQFieldsI {
 public:
  void Add(std::u16string name, uint32_t id, const CDFieldType& type);

  uint32_t FieldCount() const final { return static_cast<uint32_t>(fields_.size()); }
  std::optional<std::u16string> FieldName(uint32_t index) const final;
  std::optional<uint32_t> FieldId(uint32_t index) const final;
  std::optional<QueryClass> FieldQueryClass(uint32_t index) const final;

 private:
  struct Field {
    std::u16string name;
    uint32_t id;
    QueryClass query_class;
  };

  std::vector<Field> fields_;
};

// No record has a value here.
inline constexpr uint32_t kUnboundPosition = UINT32_MAX;

// Says where the records to come hold each field.
class CID2PosI {
 public:
  virtual ~CID2PosI() = default;

  virtual std::optional<uint32_t> Find(uint32_t id) const = 0;
  // Maps with the same stamp give the same answers, so whoever is bound to one need not bind again.
  virtual uint64_t GetStamp() const = 0;
};

// Field ids in the order of the records' values, each once.
class CID2PosImpl : public CID2PosI {
 public:
  // Does nothing for an id that is already there.
  void Add(uint32_t id);
  std::span<const uint32_t> ids() const { return ids_; }

  std::optional<uint32_t> Find(uint32_t id) const final;
  uint64_t GetStamp() const final { return stamp_; }

 private:
  std::vector<uint32_t> ids_;
  uint64_t stamp_ = 0;
};

}  // namespace jvx
