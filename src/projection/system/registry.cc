/*
 * Holds the table of coordinate system classes and picks from it, by a parsed projection text or
 * by the class name in an archive. Each entry is an object without changing state, made from one
 * template that takes names from the system's identity and leaves matching of methods and texts to
 * the transform's class. Both searches run from the front and stop at the first match, so the
 * table's order decides between classes that accept the same input.
 */
#include "projection/system/registry.h"

#include "projection/archive_fields.h"
#include "projection/system/projected_system.h"
#include "projection/system/unknown_system.h"
#include "projection/transform/transform_class.h"

namespace jvx {
namespace {

// System must offer kIdentity, Transform and constructors for no arguments, for an extent with a
// datum, and for a record. The overrides are virtual, so all three constructors must compile even
// where they just throw.
template <typename System>
class CPrjClassImpl final : public CProjectionClass {
 public:
  std::u16string_view GetClassName() const override { return System::kIdentity.class_name; }

  bool MatchesClassName(std::u16string_view name) const override {
    // Both u"CAlbersCS" and u"CAlbersEACProjection" lead to CAlbersCS.
    return name == GetClassName() || name == System::kIdentity.older_class_name;
  }
  bool AcceptsRow(MethodCode method) const override { return transform_class_.AcceptsRow(method); }
  bool AcceptsWkt(const SWktRecord& record) const override {
    return transform_class_.AcceptsWkt(record);
  }

  Counted<CProjectionIEx> CreateDefault() const override { return MakeCounted<System>(); }
  Counted<CProjectionIEx> CreateForExtent(const RectF64& extent, DatumCode datum) const override {
    return MakeCounted<System>(extent, datum);
  }
  Counted<CProjectionIEx> CreateFromWkt(const SWktRecord& record) const override {
    return MakeCounted<System>(record);
  }

 private:
  Names GetNames() const override { return {.name = System::kIdentity.method_name}; }

  CPrjTransClassImpl<typename System::Transform> transform_class_;
};

template <typename System>
const CPrjClassImpl<System> kClassOf{};

constexpr const CProjectionClass* kClasses[] = {&kClassOf<CRobinsonCS>, &kClassOf<CAlbersCS>,
                                                &kClassOf<CEqDistCylCS>, &kClassOf<CUnknownCS>,
                                                &kClassOf<CGeographicCS>};

}  // namespace

std::span<const CProjectionClass* const> ProjectionClasses() { return kClasses; }

Counted<CProjectionIEx> CreateCSFromWktRecord(const SWktRecord& record) {
  for (const CProjectionClass* candidate : kClasses) {
    // Acceptance is final: if the creation throws, no later class is tried.
    if (candidate->AcceptsWkt(record)) return candidate->CreateFromWkt(record);
  }
  ThrowArchiveException();
}

Counted<CProjectionIEx> LoadCSFromArchive(IM::CCoreLoadArcI& archive) {
  const std::u16string name = ReadArchiveString(archive);
  for (const CProjectionClass* candidate : kClasses) {
    if (!candidate->MatchesClassName(name)) continue;
    auto system = candidate->CreateDefault();
    // The name has already been taken out of the archive, so Load must be told it.
    system->Load(name, archive);
    return system;
  }
  ThrowArchiveException();
}

}  // namespace jvx
