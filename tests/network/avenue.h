#pragma once

#include "kit/network/model.h"

namespace jvx {

// A street with a side street, on three levels:
//
//   A---B--C--D---------E
//       |
//       F
//
// The upper edge AD has the parts 0-40, 40-70 and 70-100; the top edge ABCDE is twice as long.
// The shape of BC runs from C to B.
kit::NetworkModel Avenue();

}  // namespace jvx
