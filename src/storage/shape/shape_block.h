#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>

#include "base/counted.h"
#include "storage/codec/rule_ids.h"
#include "values/geometry/primitives.h"

namespace jvx {

class CCompStream;
class CShape32I;
class ShapeDecoderSpares;
enum class ShapeType : uint32_t;

// The shapes of one shape field of one block. Every shape that it hands out keeps the block's owner
// alive, and the owner in turn keeps the block, uncleared. Used on the thread of its table.
class CBlockShape32I {
 public:
  virtual ~CBlockShape32I() = default;

  // `stream` stands at the field's data. A separated block goes on reading it, and moving it, as
  // its shapes are used. A load that throws leaves the block clear.
  virtual void Load(uint32_t record_count, CCompStream& stream) = 0;
  // The same, where the record at `position` is the first asked for. A block may pass over the
  // others, reading them as far as it must to fail where Load fails, and decode them from the
  // stream when they are asked for, moving it then.
  virtual void LoadFor(uint32_t record_count, CCompStream& stream, uint32_t /*position*/) {
    Load(record_count, stream);
  }
  // Lets the block take its decoders from `spares`, and give them back there, which must outlive
  // it. Without a call, it makes its own.
  virtual void ShareDecoders(ShapeDecoderSpares& /*spares*/) {}
  virtual bool IsAllNull() const = 0;
  // No answer when the block has no such record; an empty pair when the record's shape is null.
  virtual std::optional<Counted<CShape32I>> GetShape(uint32_t index) = 0;
  // The extent that GetShape's shape would give, without making the shape: for tests of many
  // records against a rectangle. Empty where GetShape gives no shape, or its shape no extent;
  // throws where GetShape would.
  virtual std::optional<Extent32> GetExtent(uint32_t index);
  // The same for the records from `first` on, one for each element of `extents` at most, as far as
  // they are known once GetExtent(first) is: answers how many, at least one where `extents` is not
  // empty. Throws only where GetExtent(first) would.
  virtual size_t GetExtents(uint32_t first, std::span<std::optional<Extent32>> extents);
  // Lets go of the shapes and of their room.
  virtual void Clear() = 0;
};

// For a shape field that has no shape data: whatever is asked for is null.
class CBlockShape32Null final : public CBlockShape32I {
 public:
  void Load(uint32_t, CCompStream&) override {}
  bool IsAllNull() const override { return true; }
  std::optional<Counted<CShape32I>> GetShape(uint32_t) override { return Counted<CShape32I>(); }
  void Clear() override {}
};

// The block, plain or separated, for a field of this coding and type. A coding that holds no shapes
// gives a block whose Load throws CNotSupportedException. `owner` may be null.
std::unique_ptr<CBlockShape32I> CreateShapeBlock(RuleKind kind, ShapeType type, CUnkParentI* owner);
std::unique_ptr<CBlockShape32I> CreateShapeBlock(const GUID& rule, ShapeType type,
                                                 CUnkParentI* owner);

}  // namespace jvx
