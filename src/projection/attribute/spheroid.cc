/*
 * Makes spheroids that are either bound to a table row or free with a shape of their own. The
 * record path leads into the description path, which prefers a row of the same name to the given
 * shape. Getters read one stored shape in both cases, and both setters go through SetShape.
 */
#include "projection/attribute/spheroid.h"

#include <utility>

#include "base/exception.h"
#include "projection/text/wkt_record.h"

namespace jvx {
namespace {

// A flattening of 0, a sphere, is possible. NaN fails either comparison and is refused.
bool IsPossible(SpheroidShape shape) { return shape.semi_major_axis > 0 && shape.flattening >= 0; }

class CSpheroidIm : public CSpheroidI {
 public:
  // Only the shape is copied from the row; the texts stay empty because GetNames takes them from
  // the row.
  explicit CSpheroidIm(const SSpheroidDef& row) : row_(&row), own_{row.shape, {}} {}
  explicit CSpheroidIm(SSpheroidDesc description) : own_(std::move(description)) {}

  std::optional<SpheroidCode> GetCode() const override {
    return row_ ? std::optional(row_->code) : std::nullopt;
  }

  double GetSemiMajorAxis() const override { return own_.shape.semi_major_axis; }
  double GetFlattening() const override { return own_.shape.flattening; }
  bool SetSemiMajorAxis(double meters) override { return SetShape({meters, GetFlattening()}); }
  bool SetFlattening(double flattening) override {
    return SetShape({GetSemiMajorAxis(), flattening});
  }

  bool IsEqual(const CSpheroidI& other) const override {
    // Two free spheroids both have an empty code, so their names and shape decide.
    return GetCode() == other.GetCode() && HasSameNames(other) &&
           own_.shape == SpheroidShape{other.GetSemiMajorAxis(), other.GetFlattening()};
  }
  Counted<CSpheroidI> Clone() const override { return MakeCounted<CSpheroidIm>(*this); }

 private:
  Names GetNames() const override {
    if (row_) return NamesOfRow(*row_);
    return {.display = {own_.display[0], own_.display[1], own_.display[2], own_.display[3]},
            .name = own_.wkt_name};
  }

  bool SetShape(SpheroidShape shape) {
    // The answer comes from comparing afterwards: a bound spheroid gives true for the value it
    // already has, and false, unchanged, for another.
    if (!row_ && IsPossible(shape)) own_.shape = shape;
    return own_.shape == shape;
  }

  const SSpheroidDef* row_ = nullptr;  // null when free
  SSpheroidDesc own_;
};

}  // namespace

Counted<CSpheroidI> CreateSpheroidFromCode(SpheroidCode code) {
  return MakeCounted<CSpheroidIm>(SpheroidByCode(code));
}

Counted<CSpheroidI> CreateSpheroidFromDesc(const SSpheroidDesc& description) {
  // The name is looked up before the shape is tested, so a known name succeeds even with an
  // impossible shape.
  if (const auto* row = SpheroidByName(description.wkt_name)) return MakeCounted<CSpheroidIm>(*row);
  if (!IsPossible(description.shape)) ThrowIMException(ErrorCode::kBadValue);
  return MakeCounted<CSpheroidIm>(description);
}

Counted<CSpheroidI> CreateSpheroidFromWktRecord(const SWktRecord& record) {
  // Tested before the name lookup, so such a record is refused even when the table knows its
  // spheroid.
  if (record.semi_major_axis == 0 || record.flattening == SWktRecord::kNoFlattening) {
    ThrowIMException(ErrorCode::kBadValue);
  }
  return CreateSpheroidFromDesc({.shape = {record.semi_major_axis, record.flattening},
                                 .wkt_name = record.spheroid_name,
                                 .display = {record.spheroid_name}});
}

}  // namespace jvx
