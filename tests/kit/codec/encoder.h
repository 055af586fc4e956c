#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include "kit/codec/bit_writer.h"

namespace kit {

// The generation of a file, and of the codecs in it.
enum class Format { k1 = 1, k2 = 2 };

// Codes one run of values, all of which it is given when it is made. Where a file interleaves
// several runs, write the headers in the file's order, and then call WriteNext() on each in turn.
class Encoder {
 public:
  virtual ~Encoder() = default;

  // The rule, the tree and the tables.
  virtual void WriteHeader(BitWriter& out) const = 0;

  void WriteNext(BitWriter& out) {
    Require(next_ < size_, "the encoder has no value left");
    WriteValue(out, next_++);
  }

  // The header, then every value.
  void WriteAll(BitWriter& out) {
    WriteHeader(out);
    while (next_ < size_) WriteNext(out);
  }

  size_t size() const { return size_; }

 protected:
  explicit Encoder(size_t size) : size_(size) {}

 private:
  // Called once for each index, in order.
  virtual void WriteValue(BitWriter& out, size_t index) = 0;

  size_t size_;
  size_t next_ = 0;
};

// A flag, and behind a set flag a varint(5).
inline void WriteOptional(BitWriter& out, std::optional<uint64_t> value) {
  out.Bit(value.has_value());
  if (value) out.Varint(5, *value);
}

}  // namespace kit
