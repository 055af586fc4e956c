/*
 * Lets a caller choose a transform class at run time and make an object of it through one virtual
 * interface. The caller first asks a Matches or Accepts method and then calls a Create method. The
 * template holds no state: it forwards to the static members and constructors of its Transform,
 * which must therefore supply kClassName, AcceptsRow and the three constructors used below.
 */
#pragma once

#include "projection/text/wkt_record.h"
#include "projection/transform/transform.h"

namespace jvx {

// Makes the transforms of one class, for a caller that does not know which.
class CPrjTransformClass {
 public:
  virtual ~CPrjTransformClass() = default;

  virtual std::u16string_view GetClassName() const = 0;
  bool MatchesClassName(std::u16string_view name) const { return name == GetClassName(); }

  virtual bool AcceptsRow(MethodCode method) const = 0;
  bool AcceptsTransform(const CPrjTransformI& transform) const {
    return AcceptsRow(transform.GetMethodCode());
  }
  bool AcceptsWkt(const SWktRecord& record) const {
    // A record that yields no method is refused here and is not passed on as the unknown method.
    const auto method = record.GetMethod();
    return method && AcceptsRow(*method);
  }

  virtual Counted<CPrjTransformIEx> CreateDefault(Editable editable) const = 0;
  virtual Counted<CPrjTransformIEx> CreateFromWkt(const SWktRecord& record,
                                                  Editable editable) const = 0;
  // Takes the other's parameters, but neither its unit nor its spheroid.
  virtual Counted<CPrjTransformIEx> CreateFromTransform(const CPrjTransformI& other,
                                                        Editable editable) const = 0;
};

template <typename Transform>
class CPrjTransClassImpl final : public CPrjTransformClass {
 public:
  std::u16string_view GetClassName() const override { return Transform::kClassName; }
  bool AcceptsRow(MethodCode method) const override { return Transform::AcceptsRow(method); }

  Counted<CPrjTransformIEx> CreateDefault(Editable editable) const override {
    return MakeCounted<Transform>(editable);
  }
  Counted<CPrjTransformIEx> CreateFromWkt(const SWktRecord& record,
                                          Editable editable) const override {
    // The Create methods do not ask AcceptsRow themselves. A source that does not fit is left to
    // the constructor, which in CUnknownPTIm throws.
    return MakeCounted<Transform>(record, editable);
  }
  Counted<CPrjTransformIEx> CreateFromTransform(const CPrjTransformI& other,
                                                Editable editable) const override {
    return MakeCounted<Transform>(other, editable);
  }
};

}  // namespace jvx
