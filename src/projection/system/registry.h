// The classes of coordinate systems, and the two ways to choose one. Safe for any thread.

#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "projection/system/coordinate_system.h"

namespace jvx {

enum class SystemKind : uint32_t { kKnown = 0, kUnknown = 2 };

// Makes the systems of one class. Its name is theirs.
class CProjectionClass : public CPrjAttrI {
 public:
  virtual std::u16string_view GetClassName() const = 0;
  SystemKind GetKind() const {
    return AcceptsRow(MethodCode::kUnknown) ? SystemKind::kUnknown : SystemKind::kKnown;
  }

  // The current or the older name, spelled exactly.
  virtual bool MatchesClassName(std::u16string_view name) const = 0;
  virtual bool AcceptsRow(MethodCode method) const = 0;
  virtual bool AcceptsWkt(const SWktRecord& record) const = 0;

  virtual Counted<CProjectionIEx> CreateDefault() const = 0;
  // For the unknown class, these two throw CNotSupportedException. The extent is in degrees.
  virtual Counted<CProjectionIEx> CreateForExtent(const RectF64& extent, DatumCode datum) const = 0;
  virtual Counted<CProjectionIEx> CreateFromWkt(const SWktRecord& record) const = 0;
};

std::span<const CProjectionClass* const> ProjectionClasses();

// These throw CArchiveException when no class fits, and otherwise what the class throws.
Counted<CProjectionIEx> CreateCSFromWktRecord(const SWktRecord& record);
// Reads a class name and the body that follows it.
Counted<CProjectionIEx> LoadCSFromArchive(IM::CCoreLoadArcI& archive);

}  // namespace jvx
