// Separated data: the values of another coding, each at a byte offset that a table in front gives,
// so that any record can be decoded without those before it. A shape picked by its index is read
// from the state that the first shape starts from, so that it reads alike whichever was read before
// it; the values of other codings must be independent by their rules.

#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "storage/codec/shape_dispatcher.h"
#include "storage/codec/symbol.h"

namespace jvx {

// Whether the offset table holds a bounding box for each record.
enum class StoredBoxes : bool { kNo, kYes };

// Decoding before Init or past the last record throws CException, and so does decoding in sequence
// once a record has been picked by its index.
class CSeparatedDataDecompDisp : public CDecompDispatcher {
 public:
  // Throws CNotSupportedException unless the stream stands at the start of a byte.
  void Init() final;
  void Decode(SDecodedValue& value) final;
  void Skip() final;
  // False when there was no Init.
  bool Done() final;

  uint32_t GetRecordCount() const { return static_cast<uint32_t>(offsets_.size()); }
  void DecodeAt(uint32_t index, SDecodedValue& value);
  // As it is stored. Empty when the data has no boxes or no such record.
  std::optional<Extent32> GetBoundingBox(uint32_t index) const;

 protected:
  CSeparatedDataDecompDisp(RuleGeneration generation, StoredBoxes boxes)
      : generation_(generation), stored_boxes_(boxes) {}

  void PickRecord(uint32_t index);

 private:
  virtual CDecompDispatcher& wrapped() = 0;
  void ReadOffsetTable();
  void SeekRecord(uint32_t index);
  void SeekNextRecord();

  RuleGeneration generation_;
  StoredBoxes stored_boxes_;
  bool ready_ = false;
  uint32_t start_ = 0;  // the address that the offsets count from
  std::vector<uint32_t> offsets_;
  std::vector<Extent32> boxes_;
  std::optional<uint32_t> next_;  // empty once a record has been picked
};

class SeparatedSymbolDispatcher : public CSeparatedDataDecompDisp {
 public:
  explicit SeparatedSymbolDispatcher(RuleGeneration generation)
      : CSeparatedDataDecompDisp(generation, StoredBoxes::kNo), texts_(generation) {}

 private:
  CDecompDispatcher& wrapped() final { return texts_; }

  ValueDispatcher<CSymbolDecompressor> texts_;
};

class CSepShapeDecompDispatcher : public CSeparatedDataDecompDisp {
 public:
  CSepShapeDecompDispatcher(PolyCoding coding, StoredBoxes boxes)
      : CSeparatedDataDecompDisp(GenerationOf(coding), boxes), shapes_(coding) {}

  // For what the header says about the shapes.
  const CShapeDecompDispatcher& shapes() const { return shapes_; }
  // Appends the shape and returns its extent. Empty for a null shape.
  std::optional<Extent32> DecodeShapeAt(uint32_t index, ShapeArrays& shapes) {
    PickRecord(index);
    shapes_.Restart();
    return shapes_.DecodeShape(shapes);
  }

 private:
  CDecompDispatcher& wrapped() final { return shapes_; }

  CShpLineDecompDisp shapes_;
};

template <PolyCoding kCoding, StoredBoxes kBoxes>
using SeparatedShapes = Configured<CSepShapeDecompDispatcher, kCoding, kBoxes>;

using CSepSymbolDecompDisp = Configured<SeparatedSymbolDispatcher, RuleGeneration::k1>;
using CSepSymbolDecompDisp2 = Configured<SeparatedSymbolDispatcher, RuleGeneration::k2>;
using CSepShpLineDecompDisp = SeparatedShapes<PolyCoding::kLine, StoredBoxes::kNo>;
using CSepShpBoundDecompDisp = SeparatedShapes<PolyCoding::kBoundary, StoredBoxes::kNo>;
using CSepShpPolyDecompDisp2 = SeparatedShapes<PolyCoding::kPoly, StoredBoxes::kNo>;
using CSepShpLineBBDecompDisp = SeparatedShapes<PolyCoding::kLine, StoredBoxes::kYes>;
using CSepShpBoundBBDecompDisp = SeparatedShapes<PolyCoding::kBoundary, StoredBoxes::kYes>;
using CSepShpPolyBBDecompDisp2 = SeparatedShapes<PolyCoding::kPoly, StoredBoxes::kYes>;

}  // namespace jvx
