#pragma once

#include <string_view>

#include "kit/codec/bit_writer.h"
#include "kit/temp_folder.h"
#include "storage/stream/comp_stream.h"

namespace jvx {

// An open stream over a temporary file with the given content. Its buffer is small by default, so
// that reads keep crossing from one load to the next.
class StreamOf : public CCompFileStream {
 public:
  explicit StreamOf(std::string_view bytes, uint32_t buffer_words = 8) {
    Open(folder_.Write("stream", bytes), buffer_words);
  }
  explicit StreamOf(const kit::BitWriter& bits) : StreamOf(bits.bytes()) {}

 private:
  kit::TempFolder folder_;
};

}  // namespace jvx
