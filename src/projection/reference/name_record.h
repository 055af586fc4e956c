#pragma once

#include <array>
#include <string_view>

namespace jvx {

// The display texts of a table row: its common name, a short name, and two that no row uses.
using SPrjNameRecord = std::array<std::u16string_view, 4>;

}  // namespace jvx
