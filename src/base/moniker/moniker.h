// A moniker names a file from a place that is only known at run time. It is a chain of steps joined
// by '/', each a tag, a colon and an argument: "FLDG:/SMDG:..\idx\streets.jvi".
//
// Every result is shorter than `size`, or there is none. Any thread may call these functions.

#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "base/moniker/context.h"
#include "platform/path.h"

namespace jvx {

// The path that a moniker names. Nothing when a step fails; a plain path is no moniker.
std::optional<std::u16string> ResolvePrefixedPath(const CFMoniCntxI& context,
                                                  std::u16string_view moniker,
                                                  size_t size = MAX_PATH);

// The forms that a moniker may take for a file that does not lie in the base folder itself.
struct MonikerForms {
  bool below = false;
  bool one_step_up = false;
  bool absolute = false;
};

// `prefix` is the first step, which stands for `base_folder`.
std::optional<std::u16string> EncodePathAsMoniker(std::u16string_view path,
                                                  std::u16string_view base_folder,
                                                  std::u16string_view prefix, MonikerForms forms,
                                                  size_t size = MAX_PATH);
// The same from the folder of the host's program.
std::optional<std::u16string> EncodeAppRelativePath(std::u16string_view path, MonikerForms forms,
                                                    size_t size = MAX_PATH);

// The rest of `path` when it begins with `base`, without regard to case.
std::optional<std::u16string_view> RelativePathUnder(std::u16string_view path,
                                                     std::u16string_view base);

}  // namespace jvx
