// The spellings of names in folders, looked up without regard to case. Not for use outside
// platform/.
//
// A folder's listing is kept, for a few folders at a time, while the folder's own status shows it
// unchanged, so that looking up many names in one large folder lists it once rather than for each
// name. A listing is kept only once the folder's last change lies far enough in the past that a
// change within the same tick of its clock cannot go unseen. Thread-safe.

#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace platform_internal {

// The lowest of the names in `folder` (a POSIX path that ends in '/') whose CaselessName is
// `wanted`; none when there is none, or when the folder cannot be listed.
std::optional<std::string> CaselessSpelling(const std::string& folder, std::u16string_view wanted);

}  // namespace platform_internal
