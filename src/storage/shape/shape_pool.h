#pragma once

#include <array>
#include <cstddef>
#include <utility>

#include "base/counted.h"

namespace jvx {

// Hands out shape objects without allocating while at most kSize are held. A Shape is a
// CountedObject made from a parent and a residence.
template <typename Shape, size_t kSize>
class ShapePool {
 public:
  explicit ShapePool(CUnkParentI* owner) : ShapePool(owner, std::make_index_sequence<kSize>()) {}

  // A shape that nobody else holds, and that keeps the owner alive.
  Counted<Shape> Take() {
    for (Shape& shape : shapes_) {
      if (shape.GetRefCount() == 0) return shape.Share(&shape);
    }
    return MakeCounted<Shape>(owner_, Residence::kHeap);
  }

 private:
  template <size_t... kIndexes>
  ShapePool(CUnkParentI* owner, std::index_sequence<kIndexes...>)
      : owner_(owner), shapes_{Shape((void(kIndexes), owner), Residence::kEmbedded)...} {}

  CUnkParentI* owner_;
  std::array<Shape, kSize> shapes_;
};

}  // namespace jvx
