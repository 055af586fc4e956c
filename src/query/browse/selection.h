#pragma once

#include "base/counted.h"
#include "storage/browser/browser.h"

namespace jvx {

// The answer to a condition or a rectangle.
struct Selection {
  Counted<CSMBlockIDBrowserI> browser;  // never empty
  // Whether it selects just the matching records. Otherwise it selects more, and each record has
  // still to be tested.
  bool exact = false;
};

}  // namespace jvx
