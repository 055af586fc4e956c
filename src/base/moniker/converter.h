#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "base/counted.h"
#include "base/moniker/context.h"
#include "platform/path.h"

namespace jvx {

// Converts between paths and monikers. Every result is shorter than `size`, or there is none.
class CPath2MonkI {
 public:
  virtual ~CPath2MonkI() = default;

  virtual std::optional<std::u16string> PathToMonikerInContext(const CFMoniCntxI& context,
                                                               std::u16string_view path,
                                                               size_t size) const = 0;
  virtual std::optional<std::u16string> MonikerToPathInContext(const CFMoniCntxI& context,
                                                               std::u16string_view moniker,
                                                               size_t size) const = 0;
  virtual const CFMoniCntxI& GetContext() const = 0;
  // The copy has a context of its own.
  virtual Counted<CPath2MonkI> Clone() const = 0;

  std::optional<std::u16string> PathToMoniker(std::u16string_view path,
                                              size_t size = MAX_PATH) const {
    return PathToMonikerInContext(GetContext(), path, size);
  }
  std::optional<std::u16string> MonikerToPath(std::u16string_view moniker,
                                              size_t size = MAX_PATH) const {
    return MonikerToPathInContext(GetContext(), moniker, size);
  }
};

// Writes a path from the describing file's folder where it can, else from the folder of the host's
// program, else in full.
class CPath2MonkIm : public CPath2MonkI {
 public:
  explicit CPath2MonkIm(Counted<CFMoniCntxI> context) : context_(std::move(context)) {}

  static constexpr std::u16string_view GetInterfaceName() { return u"VD::CPath2MonkVI"; }

  std::optional<std::u16string> PathToMonikerInContext(const CFMoniCntxI& context,
                                                       std::u16string_view path,
                                                       size_t size) const override;
  std::optional<std::u16string> MonikerToPathInContext(const CFMoniCntxI& context,
                                                       std::u16string_view moniker,
                                                       size_t size) const override;
  const CFMoniCntxI& GetContext() const override { return *context_; }
  Counted<CPath2MonkI> Clone() const override;

 private:
  Counted<CFMoniCntxI> context_;
};

}  // namespace jvx
