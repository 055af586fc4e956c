/*
 * Gives out junctions by index through one interface, with an implementation that keeps them in
 * memory and a cursor that walks a collection using its count and index calls alone.
 */
#pragma once

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "base/counted.h"
#include "base/exception.h"
#include "network/junctions/macro_junction.h"

namespace jvx {

class CJVXJunctionCollI {
 public:
  virtual ~CJVXJunctionCollI() = default;

  virtual uint32_t GetCount() const = 0;
  // Throws kBadValue for an index not below the count.
  virtual MacroJunction GetAt(uint32_t index) const = 0;
};

class CJunctionCollection : public CJVXJunctionCollI {
 public:
  void Add(const MacroJunction& junction) { junctions_.push_back(junction); }

  uint32_t GetCount() const override { return static_cast<uint32_t>(junctions_.size()); }
  MacroJunction GetAt(uint32_t index) const override {
    if (index >= junctions_.size()) ThrowIMException(ErrorCode::kBadValue);
    return junctions_[index];
  }

 private:
  std::vector<MacroJunction> junctions_;
};

class CJunctionEnum {
 public:
  explicit CJunctionEnum(Counted<CJVXJunctionCollI> junctions) : junctions_(std::move(junctions)) {}

  void Reset() { position_ = 0; }
  // Empty at the end.
  std::optional<MacroJunction> Next() {
    // The count is asked again on each call, so a junction added during the walk, or even after an
    // empty answer, is still reached.
    if (position_ >= junctions_->GetCount()) return std::nullopt;
    // The position moves on before the read, so when `GetAt` throws, the next call goes on with
    // the following index.
    return junctions_->GetAt(position_++);
  }

 private:
  Counted<CJVXJunctionCollI> junctions_;
  uint32_t position_ = 0;
};

}  // namespace jvx
