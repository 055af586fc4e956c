// AND, OR and difference of selections, merged as they are walked. A combination takes over its
// operands: nobody else may walk them meanwhile. It is at its end until it is reset.

#pragma once

#include <span>

#include "base/counted.h"
#include "storage/browser/browser.h"
#include "storage/direct_access.h"

namespace jvx {

// Costs about as many steps as the smaller operand has blocks.
Counted<CSMBlockIDBrowserI> Intersect(Counted<CSMBlockIDBrowserI> left,
                                      Counted<CSMBlockIDBrowserI> right);

// `left` without `right`.
Counted<CSMBlockIDBrowserI> Subtract(Counted<CSMDirectAccessI> table,
                                     Counted<CSMBlockIDBrowserI> left,
                                     Counted<CSMBlockIDBrowserI> right);

// These make balanced trees, so a list may be of any length. Empty for an empty list.
Counted<CSMBlockIDBrowserI> IntersectAll(std::span<const Counted<CSMBlockIDBrowserI>> operands);
Counted<CSMBlockIDBrowserI> UniteAll(std::span<const Counted<CSMBlockIDBrowserI>> operands);
Counted<CBlockIDBrowserI> UniteAll(std::span<const Counted<CBlockIDBrowserI>> operands);

}  // namespace jvx
