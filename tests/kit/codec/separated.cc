#include "kit/codec/separated.h"

namespace kit {
namespace {

// `boxed` holds the shapes whose boxes go into the table, or is null.
void Write(BitWriter& out, Format format, Encoder& encoder, const std::vector<Shape>* boxed) {
  const size_t count = encoder.size();
  // Format 1 has one more entry, for the end of the last value.
  const size_t entries = format == Format::k1 ? count + 1 : count;
  const size_t table_size = 4 + entries * (boxed ? 20 : 4);

  out.Align();
  out.Bits(count, 32);
  BitWriter values;
  encoder.WriteHeader(values);
  for (size_t i = 0; i < entries; ++i) {
    out.Bits(table_size + values.Align(), 32);
    Box box;
    if (i < count) {
      encoder.WriteNext(values);
      if (boxed) box.Add((*boxed)[i]);
    }
    if (boxed) WriteBox(out, format, box);
  }
  out.Bytes(values.bytes());
}

}  // namespace

void WriteSeparated(BitWriter& out, Format format, Encoder& encoder) {
  Write(out, format, encoder, nullptr);
}

void WriteSeparatedShapes(BitWriter& out, Format format, ShapeCodec codec,
                          const std::vector<Shape>& shapes, Boxes boxes, ShapeRule rule) {
  Require(codec != ShapeCodec::kPoint, "points have no separated layout");
  rule.keep_origin = true;
  Write(out, format, *MakeShapeEncoder(format, codec, shapes, rule),
        boxes == Boxes::kStored ? &shapes : nullptr);
}

}  // namespace kit
