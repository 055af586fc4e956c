#include "base/moniker/converter.h"

#include "base/moniker/moniker.h"

namespace jvx {

std::optional<std::u16string> CPath2MonkIm::PathToMonikerInContext(const CFMoniCntxI& context,
                                                                   std::u16string_view path,
                                                                   size_t size) const {
  if (const auto folder = context.Lookup(MonikerBase::kFileFolder)) {
    auto moniker =
        EncodePathAsMoniker(path, *folder, u"FLDG:", {.below = true, .one_step_up = true}, size);
    if (moniker) return moniker;
  }
  return EncodeAppRelativePath(path, {.below = true, .one_step_up = true, .absolute = true}, size);
}

std::optional<std::u16string> CPath2MonkIm::MonikerToPathInContext(const CFMoniCntxI& context,
                                                                   std::u16string_view moniker,
                                                                   size_t size) const {
  return ResolvePrefixedPath(context, moniker, size);
}

Counted<CPath2MonkI> CPath2MonkIm::Clone() const {
  return MakeCounted<CPath2MonkIm>(context_->Clone());
}

}  // namespace jvx
