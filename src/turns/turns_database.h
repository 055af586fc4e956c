// Opening a network's turns file, with the turn index of each of its levels.

#pragma once

#include <string_view>

#include "base/counted.h"
#include "network/extensions.h"

namespace jvx {

// The turns file beside `path`: its folder and base name with ".tur". Empty when there is no such
// file or it cannot be read, whatever the reason, but for memory running out: that throws
// std::bad_alloc.
Counted<CTurnsDatabaseI> OpenTurnsDatabase(std::u16string_view path);

// For the network's open: it tries "<base>2.tur", then "<base>.tur".
inline NetworkExtensions WithTurns(NetworkExtensions extensions) {
  extensions.open_turns = &OpenTurnsDatabase;
  return extensions;
}

}  // namespace jvx
