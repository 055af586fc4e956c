// What a table knows about a shape field besides the shapes: their grid and where they lie. All
// coordinates here are those of the grid.

#pragma once

#include <cstdint>
#include <optional>

#include "base/counted.h"
#include "query/browse/selection.h"
#include "query/index/index.h"
#include "values/geometry/primitives.h"

namespace jvx {

enum class ExtentState : uint8_t {
  kEmpty = 0,      // no rectangle selects it
  kUnbounded = 1,  // every rectangle does
  kKnown = 2,
};

struct BlockExtent {
  ExtentState state = ExtentState::kEmpty;
  Extent32 box = {};  // when it is known
};

// Reads its file at the first search or request for an extent. A failure to do so is thrown, and
// the next call tries again.
class CSMSpIndexI {
 public:
  virtual ~CSMSpIndexI() = default;

  // Empty in format 1.
  virtual std::optional<CSMIndexIDIm> GetIndexId() const = 0;
  // The blocks whose boxes meet `rect`, so never exact. The ends of both count as inside.
  virtual Selection FindInRect(const Extent32& rect) = 0;
  // Empty for a block that the table does not have.
  virtual std::optional<BlockExtent> GetBlockExtent(uint32_t block) = 0;
};

// It and its index keep the table open.
class CSMShapeInfoI {
 public:
  virtual ~CSMShapeInfoI() = default;

  // Empty when the field has none. Throws when the table's data cannot be opened.
  virtual Counted<CSMSpIndexI> GetSpatialIndex() = 0;
  // The real units of one step of the grid, and the real coordinates of its point 0, 0.
  virtual double GetCoordinateScale() const = 0;
  virtual PointF64 GetCoordinateOrigin() const = 0;
  // Of all shapes of the field.
  virtual Extent32 GetExtent() const = 0;
};

}  // namespace jvx
