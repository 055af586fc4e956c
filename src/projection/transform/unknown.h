/*
 * Gives a system without a known method a complete transform whose conversions succeed and change
 * nothing. It adds no data of its own to the base class, so a clone is simply a new object, and
 * the stored body is a single tag.
 */
#pragma once

#include "projection/archive_fields.h"
#include "projection/transform/base_transform.h"

namespace jvx {

// The transform of a system that nothing is known about. It leaves coordinates as they are.
class CUnknownPTIm final : public CBasePrjTransform {
 public:
  static constexpr std::u16string_view kClassName = u"CUnknownPTIm";
  static bool AcceptsRow(MethodCode method) { return method == MethodCode::kUnknown; }

  explicit CUnknownPTIm(Editable = Editable::kYes) : CBasePrjTransform(MethodCode::kUnknown) {}
  // CreateFromWkt of CPrjTransClassImpl needs this signature to compile for this class, but the
  // call is refused whatever the record holds.
  CUnknownPTIm(const SWktRecord&, Editable) : CUnknownPTIm() { ThrowNotSupportedException(); }
  CUnknownPTIm(const CPrjTransformI& other, Editable) : CUnknownPTIm() {
    if (!AcceptsRow(other.GetMethodCode())) ThrowIMException(ErrorCode::kBadValue);
  }

  uint16_t GetParamCount() const override { return 0; }
  Counted<CPrjParamI> GetParam(uint16_t) const override { return nullptr; }
  std::u16string_view GetClassName() const override { return kClassName; }
  Counted<CPrjTransformIEx> Clone() const override { return MakeCounted<CUnknownPTIm>(); }

  UnitCode GetUnitCode() const override { return UnitCode::kMeter; }
  // Refuses even the meter that GetUnitCode reports.
  bool SetUnitCode(UnitCode) override { return false; }
  void SetSpheroid(SpheroidShape) override {}

  void ForwardRect(RectF64&) const override {}
  void ForwardPoints(std::span<PointF64>) const override {}
  bool InverseRect(RectF64&) const override { return true; }
  bool InversePoints(std::span<PointF64>) const override { return true; }

  std::optional<DatumCode> Load(IM::CCoreLoadArcI& archive) override {
    // The tag is the whole body, so Load and Save must change together. No datum is stored with
    // it.
    ExpectArchiveTag(archive, kTag);
    return std::nullopt;
  }
  void Save(IM::CCoreSaveArcI& archive) const override { WriteArchiveField(archive, kTag); }

 private:
  static constexpr uint32_t kTag = 0x22E54CD8;
};

}  // namespace jvx
