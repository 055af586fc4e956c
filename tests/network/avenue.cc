/*
 * Draws the network as text in which the spacing counts: AD spans ten columns, so B, four columns
 * after A, ends its part 0-40.
 */
#include "network/avenue.h"

#include "kit/network/drawing.h"

namespace jvx {

kit::NetworkModel Avenue() {
  return kit::DrawNetwork(R"(
      A---B--C--D---------E
          |
          F                  )",
                          {.upper_levels = {{"ABCD", "DE"}, {"ABCDE"}}, .reversed_shapes = {"BC"}});
}

}  // namespace jvx
